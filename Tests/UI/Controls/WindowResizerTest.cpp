#include "ResizeTestSupport.h"

#include "Core/CTimer.h"
#include "UI/Layout/CViewArea.h"

#ifndef _WIN32

namespace zul::controls_test {
namespace {

using WindowResizer = ResizeTest;
using Size = std::pair<int, int>;

// The parameter's size is the window's from the start; the update timer
// ticks at the description's rate.
TEST_F(WindowResizer, StartsAtTheParameterSizeWithItsTimer)
{
    m_bridge->values[0] = 900.4;
    m_bridge->values[1] = 700.6;
    ASSERT_EQ(buildMain(), "");
    EXPECT_EQ(rootSize(), Size(900, 701));
    ASSERT_NE(m_resizer->updateTimer, nullptr);
    EXPECT_NEAR(m_resizer->updateTimer->period(), 1.0 / 15, 1e-9);
    EXPECT_FALSE(m_resizer->busy);
    // The write-back's echo is pending and finds the window's size.
    clearCalls();
    const size_t writes = m_bridge->writes.size();
    tick();
    EXPECT_EQ(windowResizes(), 0);
    EXPECT_EQ(m_bridge->writes.size(), writes);
    EXPECT_FALSE(m_resizer->pending);
}

// However many requests arrive between two ticks, the next tick applies
// the last one only, once: one layout, one window resize, one write-back.
TEST_F(WindowResizer, ManyRequestsBetweenTwoTicksGiveOneApplyOfTheLast)
{
    ASSERT_EQ(buildMain(), "");
    clearCalls();
    m_bridge->writes.clear();
    for (int i = 1; i <= 40; ++i)
        EXPECT_EQ(linesOf(m_resizer->setWindowSize(770 + 10 * i, 630 + 5 * i, false)), std::vector<std::string>{});
    EXPECT_EQ(rootSize(), Size(770, 630));
    EXPECT_EQ(windowResizes(), 0);
    tick();
    EXPECT_EQ(rootSize(), Size(1170, 830));
    EXPECT_EQ(windowResizes(), 1);
    ASSERT_EQ(m_bridge->writes.size(), 2u) << "width and height in one write";
    EXPECT_NEAR(m_bridge->writes[0].second, 1170.0, 1e-9);
    EXPECT_NEAR(m_bridge->writes[1].second, 830.0, 1e-9);
    tick();
    EXPECT_EQ(windowResizes(), 1) << "the echo of the write-back changes nothing";
    EXPECT_EQ(m_bridge->writes.size(), 2u);
}

// Requests in window pixels snap to whole unscaled units and clamp to the
// root view's limits and the parameter's range; what was applied is written
// back unrounded, and the echo settles within two ticks.
TEST_F(WindowResizer, SnapsClampsAndWritesBack)
{
    struct Row {
        const char* what;
        double scale;
        Attrs limits;
        double request;
        int applied;
        double written;
    } rows[] = {
        {"scale 1.5: 301 px is 201 units, 302 px", 1.5, {{"min-window-width", "100"}}, 301, 302, 302 / 1.5},
        {"scale 1: half a pixel rounds away", 1.0, {}, 900.5, 901, 901},
        {"below the minimum", 1.0, {}, 300, 770, 770},
        {"minimum above the maximum: the minimum", 1.0, {{"max-window-width", "600"}}, 1000, 770, 770},
        {"the root allows 9999, the parameter 3000", 1.0, {}, 5000, 3000, 3000},
        {"the parameter's 3000 units at scale 1.5", 1.5, {{"min-window-width", "100"}}, 5000, 4500, 3000},
        {"a fractional limit reaches the parameter as it is", 1.0, {{"min-window-width", "800.3"}}, 500, 800, 800.3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        ASSERT_EQ(buildMain(row.limits, true, row.scale), "");
        m_bridge->writes.clear();
        EXPECT_EQ(linesOf(m_resizer->setWindowSize(row.request, 700 * row.scale, false)), std::vector<std::string>{});
        tick();
        EXPECT_EQ(rootSize().first, row.applied);
        ASSERT_FALSE(m_bridge->writes.empty());
        EXPECT_NEAR(m_bridge->writes[0].second, row.written, 1e-9);
        tick();
        const size_t settled = m_bridge->writes.size();
        EXPECT_FALSE(m_resizer->pending) << "settled within two ticks";
        tick();
        EXPECT_EQ(m_bridge->writes.size(), settled);
        EXPECT_EQ(rootSize().first, row.applied);
    }
}

// A parameter value becomes whole unscaled units first: 200.4 at scale 1.5
// is 200 units, 300 pixels.
TEST_F(WindowResizer, ParameterValuesRoundToUnitsBeforeScaling)
{
    ASSERT_EQ(buildMain({{"min-window-width", "100"}, {"min-window-height", "100"}}, true, 1.5), "");
    m_bridge->values[0] = 200.4;
    m_bridge->values[1] = 150.5;
    m_bridge->changed(0, 2);
    EXPECT_TRUE(m_resizer->pending);
    EXPECT_EQ(rootSize(), Size(1155, 945)) << "nothing before the tick";
    tick();
    EXPECT_EQ(rootSize(), Size(300, 227));
}

// A size equal to the window's after rounding does no layout, resizes no
// window and writes nothing.
TEST_F(WindowResizer, TheCurrentSizeAfterRoundingChangesNothing)
{
    ASSERT_EQ(buildMain(), "");
    clearCalls();
    m_bridge->writes.clear();
    for (double width : {770.0, 770.4, 769.6}) {
        EXPECT_EQ(linesOf(m_resizer->setWindowSize(width, 630.2, true)), std::vector<std::string>{});
        EXPECT_EQ(windowResizes(), 0) << width;
        EXPECT_TRUE(m_bridge->writes.empty()) << width;
    }
}

// A failing window update ends the apply with its error, but leaves the
// resizer free: the next request is applied normally.
TEST_F(WindowResizer, AfterAFailedApplyTheNextOneWorks)
{
    ASSERT_EQ(buildMain(), "");
    const CString renderer = m_main->getAttrStringCopy(CString("window"));
    ASSERT_EQ(linesOf(m_main->setAttrString(CString("window"), CString("ui.global-settings"), true)),
              std::vector<std::string>{});
    EXPECT_FALSE(linesOf(m_resizer->setWindowSize(1000, 700, true)).empty());
    EXPECT_FALSE(m_resizer->busy);
    ASSERT_EQ(linesOf(m_main->setAttrString(CString("window"), renderer, true)), std::vector<std::string>{});
    clearCalls();
    EXPECT_EQ(linesOf(m_resizer->setWindowSize(1100, 800, false)), std::vector<std::string>{});
    tick();
    EXPECT_EQ(rootSize(), Size(1100, 800));
    EXPECT_EQ(windowResizes(), 1);
}

// Without an active parameter the window keeps its described size, the
// grip still resizes it and nothing is written back.
TEST_F(WindowResizer, AnInactiveParameterKeepsTheDescribedSize)
{
    for (bool withParam : {true, false}) {
        SCOPED_TRACE(withParam ? "inactive bridge" : "no parameter");
        TearDown();
        SetUp();
        m_bridge->active = false;
        m_bridge->values[0] = 1200;
        ASSERT_EQ(buildMain({}, withParam), "");
        EXPECT_EQ(rootSize(), Size(770, 630));
        press(500, 500);
        moveTo(600, 550);
        tick();
        EXPECT_EQ(rootSize(), Size(870, 680));
        EXPECT_TRUE(m_bridge->writes.empty());
    }
}

// A root view without a maximum cannot be resized: every request gives the
// minimum, and that is said once.
TEST_F(WindowResizer, NoMaximumMeansNotResizableLoggedOnce)
{
    ASSERT_EQ(buildMain({{"max-window-width", "-"}, {"max-window-height", "0"}}), "");
    for (double width : {900.0, 1200.0, 400.0}) {
        EXPECT_EQ(linesOf(m_resizer->setWindowSize(width, 800, false)), std::vector<std::string>{});
        tick();
        EXPECT_EQ(rootSize(), Size(770, 500));
    }
    EXPECT_EQ(loggedCount("Window cannot be resized"), 1);
    EXPECT_EQ(loggedCount("attr not found: max-window-width (double)"), 1);
}

// What the description must give, and what it may leave out.
TEST_F(WindowResizer, InitNeedsARootViewAndATimerTemplate)
{
    struct Row {
        Attrs resizer;
        const char* error;
    } rows[] = {
        {{{"root-view", ""}}, "Object name attribute 'root-view' cannot be empty."},
        {{{"root-view", "^^.nothing"}}, "refers to a non-existent object"},
        {{{"root-view", "ui.global-settings"}}, "of incompatible type"},
        {{{"timer-tag", "no-such-timer"}}, "Run-time template 'no-such-timer' does not exist."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        TearDown();
        SetUp();
        EXPECT_NE(buildMain({}, true, 1.0, row.resizer).find(row.error), std::string::npos);
    }
}

} // namespace
} // namespace zul::controls_test

#endif
