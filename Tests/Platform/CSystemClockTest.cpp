#include "Platform/CSystemClock.h"

#include <gtest/gtest.h>

#include <thread>

namespace zul {

TEST(CSystemClock, threadIdsDifferBetweenThreads)
{
    uint32_t mine = CSystemClock::currentThreadId();
    uint32_t other = 0;
    std::thread([&] { other = CSystemClock::currentThreadId(); }).join();
    EXPECT_NE(mine, other);
    EXPECT_EQ(mine, CSystemClock::currentThreadId());
}

TEST(CSystemClock, tickCountDoesNotRunBackwards)
{
    uint32_t first = CSystemClock::tickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    uint32_t second = CSystemClock::tickCount();
    EXPECT_GE(static_cast<uint32_t>(second - first), 10u);
}

} // namespace zul
