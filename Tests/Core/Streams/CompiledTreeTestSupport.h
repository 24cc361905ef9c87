#pragma once

#include "Core/CClassInfo.h"
#include "Core/CObject.h"
#include "StreamTestSupport.h"

#include <string>
#include <vector>

namespace zul::test {

inline std::string narrow(const CString& text)
{
    std::string out;
    for (int i = 0; i < text.length(); ++i)
        out += static_cast<char>(text.at(i) & 0xFF);
    return out;
}

// What the nodes did, in order ("<full name> <event>").
inline std::vector<std::string>& events()
{
    static std::vector<std::string> list;
    return list;
}

// The class of the tag "streams:node": records its life cycle and the
// handlers of "is-hidden" and "look"; "look" fails on the text "bad".
class CStreamsNode : public CObject {
public:
    static void declareMembers(CClassInfo* info)
    {
        CObject::declareMembers(info);
        ZUL_ATTR_HANDLER(info, CStreamsNode, "is-hidden", attrIsHidden);
        ZUL_ATTR_HANDLER(info, CStreamsNode, "look", attrLook);
    }
    static void registerOnce()
    {
        static bool registered = false;
        if (!registered) {
            registered = true;
            CError::logAndDelete(
                registerCreator(CString("streams:node"), &createObjectOf<CStreamsNode>, &CStreamsNode::declareMembers));
        }
    }

    CError* attrIsHidden(CAttrValue&) { return note("is-hidden"); }
    CError* attrLook(CAttrValue& value)
    {
        const CString* text = value.readString();
        if (text && *text == "bad")
            return ZUL_ERROR(fullName(), "@zulstr_CStreamsNode_attrLook_Bad Bad look.");
        return note("look");
    }
    CError* init() override
    {
        CError::logAndDelete(note("init"));
        return CObject::init();
    }
    CError* initChilds() override
    {
        CError::logAndDelete(note("initChilds"));
        return CObject::initChilds();
    }

private:
    CError* note(const char* event)
    {
        events().push_back(narrow(fullName()) + " " + event);
        return nullptr;
    }
};

// A root object that destroys its tree with the test.
class CTestRoot {
public:
    CTestRoot() : m_root(new CObject) { m_root->makeRoot(); }
    ~CTestRoot() { m_root->destroyTree(); }
    CObject& operator*() const { return *m_root; }
    CObject* operator->() const { return m_root; }

private:
    CObject* m_root;
};

inline std::string attrText(CObject& object, const char* name)
{
    return object.hasAttr(CString(name)) ? narrow(object.getAttrStringCopy(CString(name))) : "<none>";
}

} // namespace zul::test
