#pragma once

#include <cstdint>

namespace zul {

class CVizListener;

// One listener's subscription under one visualisation name.
struct CVizListenerEntry {
    CVizListener* listener = nullptr;
    // The id the interface client gave the subscription.
    int32_t subscriptionId = -1;
    // -1: the instance's own items; 0 or more: items exported to that slot.
    int32_t exportSlot = -1;
    // -1: any group; else only own items of this group.
    int32_t groupFilter = -1;
    // -1: any channel; else only items of this channel or of none.
    int32_t channelFilter = -1;
    // Ticks since the last item handed over; they stop at the threshold.
    int32_t idleTicks = 0;
    // No clear is due: nothing came since the subscription or the last clear.
    bool cleared = true;
    // Left while the exchange walked the entries: skipped, and erased when
    // the walk is over.
    bool removed = false;
};

} // namespace zul
