#include "Platform/CCriticalSection.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace zul {

namespace {

bool tryEnterFromOtherThread(CCriticalSection& section)
{
    bool entered = false;
    std::thread other([&] {
        entered = section.tryEnter();
        if (entered)
            section.leave();
    });
    other.join();
    return entered;
}

} // namespace

TEST(CriticalSection, ownerMayReenterAndOthersWaitForTheLastLeave)
{
    CCriticalSection section;
    section.enter();
    EXPECT_TRUE(section.tryEnter());
    section.enter();
    EXPECT_FALSE(tryEnterFromOtherThread(section));
    section.leave();
    section.leave();
    EXPECT_FALSE(tryEnterFromOtherThread(section));
    section.leave();
    EXPECT_TRUE(tryEnterFromOtherThread(section));
}

TEST(CriticalSection, scopedLockExcludesOtherThreads)
{
    CCriticalSection section;
    long counter = 0;
    auto work = [&] {
        for (int i = 0; i < 50000; ++i) {
            CCriticalSection::CLock lock(section);
            long seen = counter;
            counter = seen + 1;
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back(work);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 4 * 50000);
    EXPECT_TRUE(tryEnterFromOtherThread(section));
}

} // namespace zul
