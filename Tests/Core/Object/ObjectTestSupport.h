#pragma once

#include "Core/CClassInfo.h"
#include "Core/CCoreCreators.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CObjectDefinition.h"
#include "Core/TestText.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace zul {

inline std::string textOf(const CString& s)
{
    return narrowOf(s);
}

// What the test classes did, in order ("<label> <event>").
inline std::vector<std::string>& journal()
{
    static std::vector<std::string> entries;
    return entries;
}

inline std::string labelOf(const CObject& object)
{
    return object.fullName().isEmpty() ? std::string("<root>") : textOf(object.fullName());
}

// A class with attribute handlers and life-cycle hooks that write to the
// journal. A handler fails on the text "bad".
class CProbe : public CObject {
public:
    static void declareMembers(CClassInfo* info)
    {
        CObject::declareMembers(info);
        ZUL_ATTR_HANDLER(info, CProbe, "level", attrLevel);
        ZUL_ATTR_HANDLER(info, CProbe, "gain", attrGain);
        ZUL_ATTR_HANDLER(info, CProbe, "a", attrA);
        ZUL_ATTR_HANDLER(info, CProbe, "b", attrB);
    }

    virtual CError* attrLevel(CAttrValue& value) { return record("level", value); }
    CError* attrGain(CAttrValue& value) { return record("gain", value); }
    CError* attrA(CAttrValue& value) { return record("a", value); }
    CError* attrB(CAttrValue& value) { return record("b", value); }

    CError* init() override
    {
        note("init");
        return CObject::init();
    }
    CError* createChilds() override
    {
        note("createChilds");
        return CObject::createChilds();
    }
    CError* initChilds() override
    {
        note("initChilds");
        return CObject::initChilds();
    }
    void deinit() override
    {
        note("deinit");
        CObject::deinit();
    }
    ~CProbe() override { note("deleted"); }

protected:
    void note(const std::string& event) { journal().push_back(labelOf(*this) + " " + event); }

    CError* record(const char* attr, CAttrValue& value)
    {
        const CString* text = value.readString();
        std::string shown = text ? textOf(*text) : "?";
        note(std::string(attr) + "=" + shown);
        if (shown == "bad")
            return ZUL_ERROR(fullName(), "@zulstr_CProbe_attr_Bad Bad value '%1'.", CString(attr));
        return nullptr;
    }
};

class CProbeDerived : public CProbe {
public:
    static void declareMembers(CClassInfo* info)
    {
        CProbe::declareMembers(info);
        ZUL_ATTR_HANDLER(info, CProbeDerived, "level", attrDerivedLevel);
    }
    CError* attrDerivedLevel(CAttrValue& value) { return record("derived-level", value); }
};

// Another class, so that class checks have something to refuse.
class COtherObject : public CObject {};

// A node of a description written in code: what the compiled trees hold.
struct CodeNode {
    std::string tag;
    std::string name;
    std::vector<std::pair<std::string, std::string>> attrs;
    std::vector<CodeNode> children;
};

inline CError* applyCodeAttrs(CObject& target, const CodeNode& node)
{
    for (const auto& attr : node.attrs) {
        if (CError* error = target.setAttrString(CString(attr.first.c_str()), CString(attr.second.c_str()), false))
            return ZUL_ERROR_PASS(error, target.fullName());
    }
    return nullptr;
}

// A child added by tag and name, not yet initialised; an error fails the test.
inline CObject* addChildObject(CObject& parent, const char* tag, const char* name)
{
    CObject* child = nullptr;
    CError* error = parent.addChild(child, CString(tag), CString(name), false);
    EXPECT_EQ(error, nullptr) << (error ? textOf(error->line(0)) : "");
    delete error;
    return child;
}

// A child added by tag and name and taken through its whole life cycle
// (init, createChilds, initChilds, complete), as a fixture's services are.
inline CObject* addObject(CObject& parent, const char* tag, const char* name)
{
    CObject* child = addChildObject(parent, tag, name);
    if (child) {
        delete child->init();
        delete child->createChilds();
        delete child->initChilds();
        child->setState(CObject::kComplete);
    }
    return child;
}

// Builds a described child completely, as the tree builder does: attributes,
// init, createChilds, its children, initChilds, state 4.
inline CError* buildCodeNode(CObject& parent, const CodeNode& node, CObject** built = nullptr)
{
    CObject* child = nullptr;
    if (CError* error = parent.addChild(child, CString(node.tag.c_str()), CString(node.name.c_str()), false))
        return error;
    if (built)
        *built = child;
    CError* error = applyCodeAttrs(*child, node);
    if (!error)
        error = child->init();
    if (!error)
        error = child->createChilds();
    for (const CodeNode& grandchild : node.children) {
        if (!error)
            error = buildCodeNode(*child, grandchild);
    }
    if (!error)
        error = child->initChilds();
    if (!error)
        child->setState(CObject::kComplete);
    return ZUL_ERROR_PASS(error, parent.fullName());
}

class CCodeDefinition : public CObjectDefinition {
public:
    CCodeDefinition(const char* baseTag, CodeNode node) : CObjectDefinition(CString(baseTag)), m_node(std::move(node))
    {
    }
    CError* applyAttributes(CObject& target) const override { return applyCodeAttrs(target, m_node); }
    CError* buildChildren(CObject& target) const override
    {
        for (const CodeNode& child : m_node.children) {
            if (CError* error = buildCodeNode(target, child))
                return error;
        }
        return nullptr;
    }

private:
    CodeNode m_node;
};

// A run-time template under parent, as the tree builder leaves one.
inline CObject* addCodeTemplate(CObject& parent, const char* templateName, const char* baseTag, CodeNode node)
{
    CObject* templ = nullptr;
    CError* error = parent.addChild(templ, CString("template"), CString(templateName), false);
    EXPECT_EQ(error, nullptr);
    delete error;
    if (!templ)
        return nullptr;
    templ->setDefinition(new CCodeDefinition(baseTag, std::move(node)));
    delete templ->createChilds();
    delete templ->initChilds();
    templ->setState(CObject::kComplete);
    parent.addTemplate(CString(templateName), templ);
    return templ;
}

inline void registerTestClasses()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    static const CCreatorRecord testCreators[] = {
        ZUL_CREATOR("test:derived", CProbeDerived), ZUL_CREATOR("test:frame", CProbe),
        ZUL_CREATOR("test:other", COtherObject),    ZUL_CREATOR("test:probe", CProbe),
        ZUL_CREATOR("test:shadow", CProbe),         ZUL_CREATOR_TABLE_END,
    };
    EXPECT_EQ(CCreatorRegistry::registerTable(kCoreCreators), nullptr);
    EXPECT_EQ(CCreatorRegistry::registerTable(testCreators), nullptr);
}

// A shared root (so that built objects stay writable), an instance root with
// a notify server, and the log lines written meanwhile.
class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestClasses();
        journal().clear();
        m_shared = new CObject;
        m_shared->makeRoot();
        m_shared->setNotifyServer(nullptr);
        CObject::setSharedRoot(m_shared);
        m_root = new CObject;
        m_root->makeRoot();
        m_root->setNotifyServer(new CNotifyServer);
        CLog::setObserver(&ObjectTest::captureLine, this);
    }

    void TearDown() override
    {
        CLog::setObserver(nullptr, nullptr);
        if (m_root)
            m_root->destroyTree();
        if (m_shared)
            m_shared->destroyTree();
        EXPECT_EQ(CObject::sharedRoot(), nullptr);
    }

    CObject* add(CObject& parent, const char* tag, const char* name) { return addChildObject(parent, tag, name); }
    CObject* add(const char* tag, const char* name) { return add(*m_root, tag, name); }

    static void captureLine(const CString& line, void* context)
    {
        static_cast<ObjectTest*>(context)->m_log.push_back(textOf(line));
    }

    CObject* m_shared = nullptr;
    CObject* m_root = nullptr;
    std::vector<std::string> m_log;
};

// The message line of a report (and frees it); "" for no report.
inline std::string messageOf(CError* error)
{
    std::string text = error ? textOf(error->line(0)) : "";
    delete error;
    return text;
}

} // namespace zul
