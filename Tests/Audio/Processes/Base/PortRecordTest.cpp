#include "Audio/Processes/CAudioProcessPort.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace zul;

// A step reads a port's first line; its channels, read when the wiring
// changes, lie outside the record, so that the ports of an instance's graph
// (each beside its process and links in the graph arena) take 8 lines each,
// not 18.
TEST(PortRecord, TheChannelsLieOutsideThePortAndStartCleared)
{
    CAudioProcessPort* port = CAudioProcessPort::make(3);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->number, 3);
    EXPECT_LE(sizeof(CAudioProcessPort), 8 * CAudioProcessLineBlock::kLine);
    const auto* record = reinterpret_cast<const char*>(port);
    const auto* channels = reinterpret_cast<const char*>(port->channels);
    EXPECT_TRUE(channels + sizeof(CAudioProcessChannel) * CAudioProcessPort::kMaxChannels <= record ||
                channels >= record + sizeof(CAudioProcessPort));
    for (int32_t i = 0; i < CAudioProcessPort::kMaxChannels; ++i) {
        EXPECT_EQ(port->channels[i].channelId, -1);
        EXPECT_EQ(port->channels[i].handle, -1);
        EXPECT_EQ(port->channels[i].sourceCount, 0);
    }
    delete port;
}
