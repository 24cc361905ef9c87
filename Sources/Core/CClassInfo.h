#pragma once

#include "Core/Allocator.h"
#include "Core/CAttrValue.h"
#include "Core/CMap.h"
#include "Core/CString.h"

#include <cstdint>

namespace zul {

class CAttrMap;
class CAttrValue;
class CClassInfo;
class CError;
class CObject;

using PlainMessageHandler = CError* (*)(CObject* object);
using AttrMessageHandler = CError* (*)(CObject* object, CAttrMap& attrs);

// How a class answers one event (message): takesAttrs 1 calls withAttrs with
// the event's attribute map, 0 calls plain.
struct CMessageEntry {
    PlainMessageHandler plain = nullptr;
    AttrMessageHandler withAttrs = nullptr;
    uint8_t takesAttrs = 0;
};

using CAttrHandlerMap = CMap<CString, AttrHandler>;
using CMessageMap = CMap<CString, CMessageEntry>;

// Creates an object of a registered class: allocated, constructed and pointed
// at its class info, with no parent, name or attributes yet. Null only when
// memory ran out.
using CreateFunction = CObject* (*)(CClassInfo* info);
// Fills a class info: the base class's members first, then the class's own
// (a name entered again replaces the base's handler).
using MemberTableFunction = void (*)(CClassInfo* info);

// The per-tag record of a class's attribute handlers and message handlers,
// looked up by exact name. Filled once by the member-table function at
// registration and only read afterwards, so objects may keep pointers into it.
class CClassInfo : public CBlockAllocated {
public:
    void setAttrHandler(const char* name, AttrHandler handler) { m_attrHandlers.set(CString(name), handler); }
    void setMessageHandler(const char* name, PlainMessageHandler handler)
    {
        m_messageHandlers.set(CString(name), CMessageEntry{handler, nullptr, 0});
    }
    void setMessageHandler(const char* name, AttrMessageHandler handler)
    {
        m_messageHandlers.set(CString(name), CMessageEntry{nullptr, handler, 1});
    }

    // Null when the class has no handler for the name.
    AttrHandler findAttrHandler(const CString& name) const
    {
        const CAttrHandlerMap::Node* node = m_attrHandlers.find(name);
        return node ? node->value : nullptr;
    }
    const CMessageEntry* findMessageHandler(const CString& name) const
    {
        const CMessageMap::Node* node = m_messageHandlers.find(name);
        return node ? &node->value : nullptr;
    }

    const CAttrHandlerMap& attrHandlers() const { return m_attrHandlers; }
    const CMessageMap& messageHandlers() const { return m_messageHandlers; }

    // Adds the context line of a handler's class to an error it passes on.
    static CError* passOn(CError* error, const char* sourceFile, int line);

private:
    CAttrHandlerMap m_attrHandlers;
    CMessageMap m_messageHandlers;
};

} // namespace zul

// Member-table entries, written in the class's own .cpp so that the context
// line of a failing handler names that file:
//   ZUL_ATTR_HANDLER(info, CTimer, "fps", attrFps);
//   ZUL_MESSAGE_HANDLER(info, CTimer, "tick", onTick);             // CError* onTick()
//   ZUL_MESSAGE_ATTRS_HANDLER(info, CObject, "x", onX);            // CError* onX(CAttrMap&)
#define ZUL_ATTR_HANDLER(info, Class, name, operation)                                                                 \
    (info)->setAttrHandler(name, [](::zul::CObject* object, ::zul::CAttrValue& value) -> ::zul::CError* {              \
        return ::zul::CClassInfo::passOn(static_cast<Class*>(object)->operation(value), __FILE__, __LINE__);           \
    })
#define ZUL_MESSAGE_HANDLER(info, Class, name, operation)                                                              \
    (info)->setMessageHandler(name, ::zul::PlainMessageHandler([](::zul::CObject* object) -> ::zul::CError* {          \
                                  return ::zul::CClassInfo::passOn(static_cast<Class*>(object)->operation(), __FILE__, \
                                                                   __LINE__);                                          \
                              }))
#define ZUL_MESSAGE_ATTRS_HANDLER(info, Class, name, operation)                                                        \
    (info)->setMessageHandler(                                                                                         \
        name, ::zul::AttrMessageHandler([](::zul::CObject* object, ::zul::CAttrMap& attrs) -> ::zul::CError* {         \
            return ::zul::CClassInfo::passOn(static_cast<Class*>(object)->operation(attrs), __FILE__, __LINE__);       \
        }))
