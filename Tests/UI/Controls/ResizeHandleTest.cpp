#include "ResizeTestSupport.h"

#ifndef _WIN32

namespace zul::controls_test {
namespace {

using ResizeHandle = ResizeTest;
using Size = std::pair<int, int>;

// The size asked for is the size at the press plus the pointer's travel
// since then, whatever was applied in between: clamped requests do not add
// up, and the press point asks for the start size again.
TEST_F(ResizeHandle, RequestsTheStartSizePlusTheTravel)
{
    ASSERT_EQ(buildMain(), "");
    struct Step {
        double x, y;
        Size expected;
    } steps[] = {
        {530, 510, {800, 640}}, // 30 right, 10 down
        {500, 500, {770, 630}}, // back at the press point
        {300, 300, {770, 500}}, // far below the minimum
        {480, 380, {770, 510}}, // up again: resizes as soon as above it
        {620, 420, {890, 550}},
    };
    press(500, 500);
    for (const Step& step : steps) {
        moveTo(step.x, step.y);
        tick();
        EXPECT_EQ(rootSize(), step.expected) << step.x << "," << step.y;
    }
    release();
    moveTo(900, 900);
    tick();
    EXPECT_EQ(rootSize(), Size(890, 550)) << "moves after the release resize nothing";
}

// Plain moves without a press, and moves after the routing cancelled the
// press (the window lost the capture), request nothing.
TEST_F(ResizeHandle, MovesOutsideAPressRequestNothing)
{
    ASSERT_EQ(buildMain(), "");
    tick();
    moveTo(600, 600);
    EXPECT_FALSE(m_resizer->pending);
    press(500, 500);
    moveTo(520, 520);
    EXPECT_TRUE(m_resizer->pending);
    tick();
    tick();
    EXPECT_EQ(linesOf(m_handle->runEvent(CString("mouse-cancel"))), std::vector<std::string>{});
    EXPECT_FALSE(m_handle->resizing);
    moveTo(700, 700);
    EXPECT_FALSE(m_resizer->pending);
    EXPECT_EQ(rootSize(), Size(790, 650));
}

// The handle's own mouse handlers replace the commands its description
// binds; without a resizer it does nothing and says nothing.
TEST_F(ResizeHandle, WithoutAResizerNothingHappensSilently)
{
    for (const char* path : {"", "ui.nowhere", "ui.global-settings"}) {
        SCOPED_TRACE(path);
        TearDown();
        SetUp();
        ASSERT_EQ(buildMain(), "");
        // Were they run, each would fail: the target has no such message.
        for (const char* event : {"mouse-press", "mouse-move", "mouse-release"})
            ASSERT_EQ(build(node("ui:view-command", event,
                                 {{"on-event", event},
                                  {"run-event", "no-such-message"},
                                  {"run-event-target", "/ui.global-settings"}}),
                            "ui.main.grip"),
                      "");
        ASSERT_EQ(linesOf(m_handle->setAttrString(CString("window-resizer"), CString(path), true)),
                  std::vector<std::string>{});
        const size_t logLines = m_log.size();
        press(500, 500);
        moveTo(560, 540);
        release();
        tick();
        EXPECT_EQ(rootSize(), Size(770, 630));
        EXPECT_EQ(m_log.size(), logLines);
    }
}

} // namespace
} // namespace zul::controls_test

#endif
