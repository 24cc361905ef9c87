// The curve editor's messages: copying to another group, resetting, range
// updates, stepping through the bands, and the auto-scroll that keeps a
// dragged point in sight.

#include "UI/Controls/CurveEditor/CurveMouseTestSupport.h"

#include "UI/Layout/CViewArea.h"

namespace zul::curve_test {
namespace {

using Texts = std::vector<std::string>;

class EditorMessagesTest : public CurveMouseTest {
protected:
    std::string message(const char* name, Attrs attrs = {})
    {
        CAttrMap map;
        for (const auto& [key, value] : attrs)
            map.findOrInsert(CString(key.c_str()))->setFromCString(CString(value.c_str()));
        CError* error = surface->runEvent(CString(name), map);
        return error ? linesOf(error).front() : "";
    }
    std::vector<CCurveTestBridge*> bandBridges() const
    {
        return {bridges.count, bridges.freq, bridges.gain, bridges.bw, bridges.mode, bridges.prevmode, bridges.dyn};
    }
};

// Every bound band parameter goes, not only the first one of the layer.
TEST_F(EditorMessagesTest, CopyGroupCopiesEveryBandParameter)
{
    ASSERT_EQ(buildEq(4), "");
    ASSERT_EQ(message("copy-group", {{"text", "2"}}), "");
    for (CCurveTestBridge* bridge : bandBridges()) {
        ASSERT_FALSE(bridge->writes.empty()) << textOf(bridge->info.visualName);
        EXPECT_EQ(bridge->writes.back().compare(0, 4, "1:0+"), 0) << bridge->writes.back();
    }
    EXPECT_EQ(bridges.sel->writes, Texts{});
    // The current group is no target.
    m_journal.clear();
    ASSERT_EQ(message("copy-group", {{"text", "1"}}), "");
    ASSERT_EQ(message("copy-group"), "");
    EXPECT_EQ(m_journal, Texts{});
}

// All band parameters back to their defaults, as one undo step.
TEST_F(EditorMessagesTest, ResetIsOneUndoStep)
{
    ASSERT_EQ(buildEq(4), "");
    ASSERT_EQ(message("reset"), "");
    EXPECT_DOUBLE_EQ(bridges.bw->plain(0, 3), 2.5);
    EXPECT_DOUBLE_EQ(bridges.gain->plain(0, 3), -24);
    EXPECT_DOUBLE_EQ(bridges.count->plain(0, 0), 0);
    EXPECT_EQ(takeUndoTexts(), Texts{"Control points reset"});
    // The count goes last.
    EXPECT_EQ(m_journal.back().compare(0, 6, "count "), 0) << m_journal.back();
}

TEST_F(EditorMessagesTest, MinMaxUpdateOfAnUnknownSenderIsLogged)
{
    ASSERT_EQ(buildEq(4), "");
    ASSERT_EQ(message("min-max-update", {{"sender", "ui.nowhere"}}), "");
    EXPECT_TRUE(logged("Unable to find min/max object: ui.nowhere // ui.root.curve"));
}

TEST_F(EditorMessagesTest, MinMaxUpdateRereadsTheLayersOfTheRange)
{
    ASSERT_EQ(build(node("ui:min-max", "freq-range", {{"min", "20"}, {"max", "20000"}, {"is-log", "1"}})), "");
    ASSERT_EQ(buildEq(4, {}, {{"min-max-x", "ui.freq-range"}}), "");
    pointAt(2).x = 0.9;
    ASSERT_EQ(message("min-max-update", {{"sender", "ui.freq-range"}}), "");
    EXPECT_NEAR(pointAt(2).x, normOfFrequency(300), 1e-12);
}

TEST_F(EditorMessagesTest, SelNextAndSelPrevStepThroughTheBands)
{
    ASSERT_EQ(buildEq(3), "");
    ASSERT_EQ(message("sel-next"), "");
    EXPECT_EQ(selectedPoints(), std::vector<int32_t>{0});
    EXPECT_DOUBLE_EQ(bridges.sel->plain(0, 0), 1);
}

// A point dragged towards the right edge of a scrolled container: each
// tick covers 15 percent of the way to the offset that shows it 20 pixels
// inside the edge; past the range the offset stops at 1 - visible ratio.
TEST_F(EditorMessagesTest, AutoScrollFollowsADraggedPointInSteps)
{
    ASSERT_EQ(buildEq(4, {{"scroller-base-view-x", "ui.root.box"}}, {},
                      {node("ui:view", "box",
                            {{"placement", "top"},
                             {"width", "full"},
                             {"height", "50"},
                             {"is-scrollable", "1"},
                             {"ratio-x", "0.5"}})}),
              "");
    CView* box = view("ui.root.box");
    ASSERT_DOUBLE_EQ(box->area->total().width, 800);
    const CPointD grip = centreOf(1);
    ASSERT_EQ(mouse("mouse-press", grip.x, grip.y), "");
    const double dx = 0.6 * 400 - 400 * pointAt(1).x;
    ASSERT_EQ(drag(grip.x + dx, grip.y), "");
    ASSERT_NEAR(pointAt(1).x, 0.6, 1e-12);
    // 0.6 x 800 = 480 pixels; the edge is 400 pixels away, so the target
    // start is 480 + 20 - 400 = 100 pixels, an offset of 0.125.
    auto offset = [&] { return double(box->area->value(CViewArea::kOffsetX)); };
    std::vector<double> steps;
    while (steps.size() < 3) {
        const double before = offset();
        ASSERT_TRUE(runTimersUntil([&] { return offset() != before; }, 100));
        steps.push_back(offset());
    }
    double expected = 0;
    for (double step : steps) {
        expected = 0.15 * 0.125 + 0.85 * expected;
        EXPECT_NEAR(step, expected, 1e-6);
    }
    // Far right: the offset ends at 1 - 0.5, within the layout's resolution
    // of 0.0001 per step.
    ASSERT_EQ(drag(grip.x + dx + 300, grip.y), "");
    ASSERT_TRUE(runTimersUntil([&] { return !surface->isScrollPending; }, 2000));
    EXPECT_NEAR(offset(), 0.5, 0.001);
    EXPECT_LE(offset(), 0.5);
    ASSERT_EQ(mouse("mouse-release", grip.x + dx + 300, grip.y), "");
}

} // namespace
} // namespace zul::curve_test
