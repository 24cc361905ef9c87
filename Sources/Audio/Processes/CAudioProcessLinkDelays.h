#pragma once

#include <cstdint>

namespace zul {

class CAudioProcessDelayItem;

// A link's delay items by channel index: mostly none, so the 32 places are a
// block of the framework's pools, taken when a channel first needs one, not
// 256 bytes of every link between the lines a step reads of the instance's
// records. Owns no item (the link deletes them).
class CAudioProcessLinkDelays {
public:
    static constexpr int32_t kPlaces = 32;

    CAudioProcessLinkDelays() = default;
    ~CAudioProcessLinkDelays();
    CAudioProcessLinkDelays(const CAudioProcessLinkDelays&) = delete;
    CAudioProcessLinkDelays& operator=(const CAudioProcessLinkDelays&) = delete;

    // Every place, none when no channel has had one.
    CAudioProcessDelayItem** begin() const { return m_places; }
    CAudioProcessDelayItem** end() const { return m_places ? m_places + kPlaces : nullptr; }
    // The place of channel index 0..kPlaces-1, the block taken when first
    // needed; null without memory.
    CAudioProcessDelayItem** placeOf(int32_t index);

private:
    CAudioProcessDelayItem** m_places = nullptr;
};

} // namespace zul
