#include "Core/CCreatorRegistry.h"

#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CPtrArray.h"

namespace zul {

namespace {

struct RegistryState {
    RegistryState() { CObject::declareMembers(&defaultClassInfo); }

    CMap<CString, CCreatorEntry> creators;
    CPtrArray<CClassInfo> classInfos;
    CClassInfo defaultClassInfo;
};

RegistryState& state()
{
    static RegistryState registry;
    return registry;
}

} // namespace

CClassInfo* CCreatorRegistry::addClassInfo()
{
    return state().classInfos.add(new CClassInfo);
}

bool CCreatorRegistry::enter(const CString& tag, const CCreatorEntry& entry)
{
    return state().creators.set(tag, entry) != nullptr;
}

CError* CCreatorRegistry::registerTable(const CCreatorRecord* table)
{
    for (const CCreatorRecord* record = table; record->create; ++record) {
        if (CError* error = CObject::registerCreator(CString(record->tag), record->create, record->declareMembers))
            return error;
    }
    return nullptr;
}

const CCreatorEntry* CCreatorRegistry::find(const CString& tag)
{
    const auto* node = state().creators.find(tag);
    return node ? &node->value : nullptr;
}

CClassInfo& CCreatorRegistry::defaultClassInfo()
{
    return state().defaultClassInfo;
}

int CCreatorRegistry::classInfoCount()
{
    return state().classInfos.count();
}

void CCreatorRegistry::clear()
{
    RegistryState& registry = state();
    registry.creators.clear();
    registry.classInfos.clear();
}

} // namespace zul
