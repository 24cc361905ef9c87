#include "Audio/VizCollector/CAudioVizSlotManager.h"

#include "Core/CError.h"
#include "Core/COutputStream.h"

#include <new>

namespace zul {

namespace {

// The process's one table; the holder deletes it when the library goes.
struct CSharedTable {
    ~CSharedTable() { delete manager; }
    CCriticalSection lock;
    CAudioVizSlotManager* manager = nullptr;
};

CSharedTable g_table;

} // namespace

CAudioVizSlotManager::CAudioVizSlotManager()
{
    for (int32_t& owner : m_nameOwners)
        owner = -1;
}

CAudioVizSlotManager* CAudioVizSlotManager::join(int32_t& instanceNumber)
{
    CCriticalSection::CLock lock(g_table.lock);
    if (!g_table.manager)
        g_table.manager = new (std::nothrow) CAudioVizSlotManager;
    if (g_table.manager)
        instanceNumber = ++g_table.manager->m_instanceCounter;
    return g_table.manager;
}

void CAudioVizSlotManager::destroyShared()
{
    CCriticalSection::CLock lock(g_table.lock);
    delete g_table.manager;
    g_table.manager = nullptr;
}

CAudioVizSlot* CAudioVizSlotManager::claimSlot(int32_t slot, int32_t instance)
{
    if (!isSlotIndex(slot))
        return nullptr;
    return m_slots[slot].claim(instance) ? &m_slots[slot] : nullptr;
}

void CAudioVizSlotManager::subscribeSlot(int32_t slot, const CString& name, int32_t delta)
{
    if (isSlotIndex(slot))
        m_slots[slot].queueSubscription(name, delta);
}

bool CAudioVizSlotManager::updateSlotNames(int32_t instance, const SlotNames& names)
{
    CCriticalSection::CLock lock(m_tableLock);
    bool changed = false;
    for (int32_t s = 0; s < kSlotCount; ++s) {
        if (m_nameOwners[s] == instance && !names.contains(s)) {
            m_nameOwners[s] = -1;
            m_names[s] = CString();
            changed = true;
        }
    }
    for (auto it = names.begin(); it != names.end(); ++it) {
        const int32_t s = it.key();
        if (!isSlotIndex(s) || (m_nameOwners[s] == instance && m_names[s] == it.value()))
            continue;
        m_nameOwners[s] = instance;
        m_names[s] = it.value();
        changed = true;
    }
    if (changed)
        ++m_revision;
    return changed;
}

CError* CAudioVizSlotManager::writeSlotNames(COutputStream& stream)
{
    CCriticalSection::CLock lock(m_tableLock);
    int32_t count = 0;
    for (const CString& name : m_names)
        count += name.isEmpty() ? 0 : 1;
    CError* error = stream.writeInt(count);
    for (int32_t s = 0; s < kSlotCount && !error; ++s) {
        if (m_names[s].isEmpty())
            continue;
        error = stream.writeInt(s);
        error = error ? error : stream.writeString(m_names[s]);
    }
    return ZUL_ERROR_PASS(error, CString());
}

int32_t CAudioVizSlotManager::revision()
{
    CCriticalSection::CLock lock(m_tableLock);
    return m_revision;
}

CString CAudioVizSlotManager::slotName(int32_t slot)
{
    CCriticalSection::CLock lock(m_tableLock);
    return isSlotIndex(slot) ? m_names[slot] : CString();
}

} // namespace zul
