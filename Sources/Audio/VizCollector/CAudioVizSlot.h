#pragma once

#include "Audio/VizCollector/CAudioVizSlotEntry.h"
#include "Core/CMap.h"
#include "Core/CString.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>
#include <functional>

namespace zul {

class CAudioVizData;
class CError;

// The data side of one export slot: which instance holds it and exports into
// it, the copies it exported, and the importers' subscriptions.
class CAudioVizSlot {
public:
    using NameCounts = CMap<CString, int32_t>;

    CAudioVizSlot() = default;
    ~CAudioVizSlot();
    CAudioVizSlot(const CAudioVizSlot&) = delete;
    CAudioVizSlot& operator=(const CAudioVizSlot&) = delete;

    // Under the data lock.
    bool claim(int32_t instance);
    void release();
    void trim(double time);
    void post(const CString& name, CAudioVizData* copy, double time, int32_t expectedCount);
    // Hands the entries of name that taker has not passed on yet, newest
    // first, to pass; each entry that every expected subscription has now
    // taken goes. Stops at the first failing pass and returns its error.
    CError* passEntries(const CString& name, int32_t taker, const std::function<CError*(const CAudioVizData&)>& pass);
    // Empties the exported data; the holder stays.
    void clearData();

    // Under the subscription lock.
    void queueSubscription(const CString& name, int32_t delta);
    // The queued changes, which the caller then owns (null for none).
    NameCounts* takeQueuedSubscriptions();

    // Only the holder's audio thread (and its init) reads and writes these.
    NameCounts& subscriptionCounts() { return m_subscriptionCounts; }

    bool isFree();
    int32_t holder();

private:
    void clearDataLocked();
    static void unlink(CAudioVizSlotQueue& queue, CAudioVizSlotEntry* entry);

    CCriticalSection m_dataLock;
    bool m_free = true;
    int32_t m_holder = -1;
    CMap<CString, CAudioVizSlotQueue> m_data;
    CCriticalSection m_subscriptionLock;
    NameCounts* m_queued = nullptr;
    NameCounts m_subscriptionCounts;
};

} // namespace zul
