#include "Platform/CSystemClock.h"

#include <gtest/gtest.h>

#include <thread>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace zul {

TEST(CSystemClock, threadIdsDifferBetweenThreads)
{
    uint32_t mine = CSystemClock::currentThreadId();
    uint32_t other = 0;
    std::thread([&] { other = CSystemClock::currentThreadId(); }).join();
    EXPECT_NE(mine, other);
    EXPECT_EQ(mine, CSystemClock::currentThreadId());
}

#ifndef _WIN32
// The id is kept per thread once asked; a forked child must not inherit the parent's.
TEST(CSystemClock, aForkedChildHasAThreadIdOfItsOwn)
{
    const uint32_t parent = CSystemClock::currentThreadId();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(CSystemClock::currentThreadId() == static_cast<uint32_t>(getpid()) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(parent, CSystemClock::currentThreadId());
}
#endif

TEST(CSystemClock, tickCountDoesNotRunBackwards)
{
    uint32_t first = CSystemClock::tickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    uint32_t second = CSystemClock::tickCount();
    EXPECT_GE(static_cast<uint32_t>(second - first), 10u);
}

} // namespace zul
