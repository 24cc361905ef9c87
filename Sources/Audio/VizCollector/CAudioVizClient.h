#pragma once

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CString.h"

#include <cstdint>

namespace zul {

class CAudioVizPendingSet;

// What the collector keeps for one editor (client) of the instance: its own
// pending items, so that every editor receives the whole stream, and its
// subscriptions to other instances' export slots.
class CAudioVizClient {
public:
    struct SlotCount {
        int32_t slot;
        int32_t count;
    };
    using SlotCounts = CArray<SlotCount>;
    using ExportSubscriptions = CMap<CString, SlotCounts>;

    explicit CAudioVizClient(int32_t id);
    ~CAudioVizClient();
    CAudioVizClient(const CAudioVizClient&) = delete;
    CAudioVizClient& operator=(const CAudioVizClient&) = delete;

    // Null when memory ran out for either set.
    static CAudioVizClient* create(int32_t id);

    // Adds delta to the element of slot, appending {slot, delta} for a new
    // slot; with dropEmpty an element whose count falls below 1 goes (and a
    // new slot is appended only for a positive delta).
    static void addToSlot(SlotCounts& counts, int32_t slot, int32_t delta, bool dropEmpty);

    const int32_t id;
    // The set that posts go into (under the collector's pending lock) and
    // the one the last take emptied (only the taking thread touches it).
    CAudioVizPendingSet* active;
    CAudioVizPendingSet* spare;
    // Under the collector's export-subscription lock; null for none.
    ExportSubscriptions* queuedExportChanges = nullptr;
    // Only the taking thread.
    ExportSubscriptions exportSubscriptions;
    // Open subscriptions, own and export ones (the dispatching thread).
    int32_t subscriptionCount = 0;
};

} // namespace zul
