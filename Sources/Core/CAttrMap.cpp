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

} // namespace zul
