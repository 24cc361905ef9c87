#pragma once

#include "Core/CAttrValue.h"
#include "Core/CMap.h"
#include "Core/CString.h"

namespace zul {

// An object's (or an event's) attributes: name to value, ordered by
// CString::compare. Values live inline in their nodes and keep their address
// for as long as the attribute exists.
class CAttrMap : public CMap<CString, CAttrValue> {
public:
    // The value slot of name; a missing name is inserted as an empty string.
    // Null only when memory ran out.
    CAttrValue* findOrInsert(const CString& name);
    // The same for the framework's fixed names ("sender", "event-name", ...);
    // the key is stored 8-bit.
    CAttrValue* findOrInsert(const char* name);
    // Lookup without insertion; null when absent.
    CAttrValue* findValue(const CString& name) const;
    // An event's attribute read in the kind asked for: a missing or
    // unreadable one is false, 0 or empty.
    bool boolAt(const char* name) const;
    int32_t intAt(const char* name) const;
    double doubleAt(const char* name) const;
    CString textAt(const char* name) const;

    // Frees every node (temporary event maps are emptied this way).
    void destroyNodes() { clear(); }
};

} // namespace zul
