#include "Audio/VizCollector/CAudioVizSlot.h"

#include "Audio/Viz/CAudioVizData.h"
#include "Core/CError.h"

namespace zul {

namespace {

void destroyEntry(CAudioVizSlotEntry* entry)
{
    entry->item->release();
    delete entry;
}

} // namespace

CAudioVizSlot::~CAudioVizSlot()
{
    clearDataLocked();
    delete m_queued;
}

bool CAudioVizSlot::claim(int32_t instance)
{
    CCriticalSection::CLock lock(m_dataLock);
    if (!m_free)
        return false;
    m_free = false;
    m_holder = instance;
    return true;
}

void CAudioVizSlot::release()
{
    CCriticalSection::CLock lock(m_dataLock);
    m_free = true;
    m_holder = -1;
    clearDataLocked();
}

bool CAudioVizSlot::isFree()
{
    CCriticalSection::CLock lock(m_dataLock);
    return m_free;
}

int32_t CAudioVizSlot::holder()
{
    CCriticalSection::CLock lock(m_dataLock);
    return m_holder;
}

void CAudioVizSlot::clearData()
{
    CCriticalSection::CLock lock(m_dataLock);
    clearDataLocked();
}

void CAudioVizSlot::clearDataLocked()
{
    for (auto it = m_data.begin(); it != m_data.end(); ++it) {
        CAudioVizSlotEntry* entry = it.value().oldest;
        while (entry) {
            CAudioVizSlotEntry* newer = entry->newer;
            destroyEntry(entry);
            entry = newer;
        }
    }
    m_data.clear();
}

void CAudioVizSlot::unlink(CAudioVizSlotQueue& queue, CAudioVizSlotEntry* entry)
{
    (entry->older ? entry->older->newer : queue.oldest) = entry->newer;
    (entry->newer ? entry->newer->older : queue.newest) = entry->older;
}

void CAudioVizSlot::trim(double time)
{
    CCriticalSection::CLock lock(m_dataLock);
    for (auto it = m_data.begin(); it != m_data.end(); ++it) {
        CAudioVizSlotQueue& queue = it.value();
        while (queue.oldest && queue.oldest->time < time - 0.75) {
            CAudioVizSlotEntry* entry = queue.oldest;
            unlink(queue, entry);
            destroyEntry(entry);
        }
    }
}

void CAudioVizSlot::post(const CString& name, CAudioVizData* copy, double time, int32_t expectedCount)
{
    auto* entry = new CAudioVizSlotEntry;
    if (!entry) {
        copy->release();
        return;
    }
    entry->time = time;
    entry->item = copy;
    entry->expectedCount = expectedCount;
    CCriticalSection::CLock lock(m_dataLock);
    auto* node = m_data.findOrInsert(name);
    if (!node) {
        destroyEntry(entry);
        return;
    }
    CAudioVizSlotQueue& queue = node->value;
    entry->older = queue.newest;
    (queue.newest ? queue.newest->newer : queue.oldest) = entry;
    queue.newest = entry;
}

CError* CAudioVizSlot::passEntries(const CString& name, int32_t taker,
                                   const std::function<CError*(const CAudioVizData&)>& pass)
{
    CCriticalSection::CLock lock(m_dataLock);
    auto* node = m_data.find(name);
    if (!node)
        return nullptr;
    CAudioVizSlotQueue& queue = node->value;
    CAudioVizSlotEntry* entry = queue.newest;
    while (entry && entry->takenBy.indexOf(taker) < 0) {
        CAudioVizSlotEntry* older = entry->older;
        if (CError* error = pass(*entry->item))
            return ZUL_ERROR_PASS(error, CString());
        if (entry->takenBy.count() + 1 >= entry->expectedCount) {
            unlink(queue, entry);
            destroyEntry(entry);
        } else {
            entry->takenBy.add(taker);
        }
        entry = older;
    }
    return nullptr;
}

void CAudioVizSlot::queueSubscription(const CString& name, int32_t delta)
{
    CCriticalSection::CLock lock(m_subscriptionLock);
    if (!m_queued)
        m_queued = new (std::nothrow) NameCounts;
    if (!m_queued)
        return;
    auto* node = m_queued->findOrInsert(name);
    if (!node)
        return;
    node->value += delta;
    if (node->value == 0)
        m_queued->erase(node);
}

CAudioVizSlot::NameCounts* CAudioVizSlot::takeQueuedSubscriptions()
{
    CCriticalSection::CLock lock(m_subscriptionLock);
    NameCounts* taken = m_queued;
    m_queued = nullptr;
    return taken;
}

} // namespace zul
