#include "Core/CGlobalData.h"
#include "GlobalsTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <thread>

namespace zul::globals_test {
namespace {

using GlobalStress = GlobalsTest;

const int kHostSender = 0;

// Two instances change the same mirrored setting from two host threads at
// once, as long as the time budget lasts. Each change takes its own
// instance's parameter lock and reaches the other instance's through the
// store: this must never deadlock, and once both stop every instance and the
// item agree.
TEST_F(GlobalStress, TwoInstancesChangingOneSettingOnTwoThreads)
{
    auto a = create();
    auto b = create();
    ASSERT_TRUE(a && b);
    CAudioParam* params[2] = {param(*a, "denorm-enable"), param(*b, "denorm-enable")};
    constexpr int kMaxChanges = 400;
    const auto budget = std::chrono::seconds(3);
    const auto start = std::chrono::steady_clock::now();
    auto changer = [&](int side) {
        int made = 0;
        for (; made < kMaxChanges && std::chrono::steady_clock::now() - start < budget; ++made)
            setValue(params[side], (made + side) % 2, &kHostSender);
        return made;
    };
    auto first = std::async(std::launch::async, changer, 0);
    auto second = std::async(std::launch::async, changer, 1);
    const auto limit = std::chrono::seconds(60);
    if (first.wait_for(limit) != std::future_status::ready || second.wait_for(limit) != std::future_status::ready) {
        // The threads wait for each other for good: report and stop here,
        // the process cannot end them.
        std::cerr << "deadlock: the changing threads did not finish" << std::endl;
        std::_Exit(1);
    }
    EXPECT_GT(first.get(), 0);
    EXPECT_GT(second.get(), 0);
    const CString stored = CGlobalData::instance().readStringItem(CString("denorm-enable"), CString());
    const double expected = stored == "On" ? 1.0 : 0.0;
    EXPECT_TRUE(stored == "On" || stored == "Off") << text(stored);
    EXPECT_EQ(value(params[0]), expected);
    EXPECT_EQ(value(params[1]), expected);
}

} // namespace
} // namespace zul::globals_test
