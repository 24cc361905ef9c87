#include "Audio/Processes/CAudioProcessLink.h"
#include "Audio/Processes/CAudioProcessPlaceTable.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace zul;

// A link has no delay places until a channel needs one, so a link is the
// lines its step reads and its queue list, not 256 bytes more of places.
TEST(PlaceTable, ThePlacesAreTakenWhenAChannelFirstNeedsOne)
{
    EXPECT_LE(sizeof(CAudioProcessLink), 6 * CAudioProcessLineBlock::kLine);
    CAudioProcessPlaceTable<CAudioProcessDelayItem, 32> delays;
    EXPECT_EQ(delays.begin(), delays.end());
    CAudioProcessDelayItem** place = delays.placeOf(5);
    ASSERT_NE(place, nullptr);
    auto* marker = reinterpret_cast<CAudioProcessDelayItem*>(uintptr_t(64));
    *place = marker;
    EXPECT_EQ(delays.placeOf(5), place);
    int32_t places = 0, held = 0;
    for (CAudioProcessDelayItem* item : delays) {
        ++places;
        held += item ? 1 : 0;
    }
    EXPECT_EQ(places, 32);
    EXPECT_EQ(held, 1);
    *place = nullptr;
}
