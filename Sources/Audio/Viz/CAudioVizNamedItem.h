#pragma once

#include <cstdint>

namespace zul {

class CAudioVizSink;
class CString;

// A name under which producers post items and editors subscribe. The
// collector keeps one per name for its whole life, so producers look it up
// once and keep the pointer; its counters belong to the collector.
struct CAudioVizNamedItem {
    static constexpr int kGroupCount = 8;

    // The owning collector; null until the entry is first handed out.
    CAudioVizSink* collector = nullptr;
    // The collector's key for the entry.
    const CString* name = nullptr;
    // Position among the collector's named items, in order of creation.
    int32_t index = -1;
    // Own subscriptions plus subscriptions through export slots; never below 0.
    int32_t subscriberCount = 0;
    int32_t exportSubscriberCount = 0;
    int32_t exportSubscriberCounts[kGroupCount] = {};
};

} // namespace zul
