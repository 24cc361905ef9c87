/*
 * Finds attribute values by name, inserting only on request, and wraps the cached reads of
 * CAttrValue so that callers get a plain default instead of a failure flag. The typed reads are
 * const on the map, yet the first successful conversion is cached in the node's value.
 */
#include "Core/CAttrMap.h"

namespace zul {

CAttrValue* CAttrMap::findOrInsert(const CString& name)
{
    Node* node = CMap::findOrInsert(name);
    return node ? &node->value : nullptr;
}

CAttrValue* CAttrMap::findOrInsert(const char* name)
{
    return findOrInsert(CString(name));
}

CAttrValue* CAttrMap::findValue(const CString& name) const
{
    Node* node = find(name);
    return node ? &node->value : nullptr;
}

namespace {

template <class T> T readAs(CAttrValue* value, bool (CAttrValue::*read)(T&))
{
    T result{};
    return value && (value->*read)(result) ? result : T{};
}

} // namespace

bool CAttrMap::boolAt(const char* name) const
{
    return readAs(findValue(CString(name)), &CAttrValue::readBool);
}

int32_t CAttrMap::intAt(const char* name) const
{
    return readAs(findValue(CString(name)), &CAttrValue::readInt);
}

double CAttrMap::doubleAt(const char* name) const
{
    return readAs(findValue(CString(name)), &CAttrValue::readDouble);
}

// Bypasses readAs because readString returns a pointer; the copy keeps the result independent of
// later stores.
CString CAttrMap::textAt(const char* name) const
{
    CAttrValue* value = findValue(CString(name));
    const CString* text = value ? value->readString() : nullptr;
    return text ? *text : CString();
}

} // namespace zul
