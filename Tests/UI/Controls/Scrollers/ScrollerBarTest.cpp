#include "ScrollersTestSupport.h"

#include "Core/CAttrMap.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CRenderClock.h"
#include "UI/Views/CViewClip.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace zul::scrollers_test {

namespace {

// The bar's window as a bar of that length shows it: offset, ratio, thumb.
void expectWindow(const CScrollerBar& bar, double offset, double ratio)
{
    EXPECT_NEAR(bar.offset, offset, 1e-9);
    EXPECT_NEAR(bar.ratio, ratio, 1e-9);
}

} // namespace

// Offsets are clamped to 0 .. 1 - ratio and written to the view.
TEST_F(ScrollerTest, ScrollClampsTheOffsetAndWritesTheView)
{
    CScrollerBar* bar = buildBar(400, {{"is-resizeable", "1"}});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->setRatio(0.25, -1, true), nullptr);
    struct Case {
        double requested, expected;
    };
    for (const Case& c : {Case{1.5, 0.75}, Case{-0.2, 0}, Case{0.5, 0.5}}) {
        ASSERT_EQ(linesOf(send(*bar, "scroll", {{"offset", c.requested}})), std::vector<std::string>{});
        EXPECT_DOUBLE_EQ(bar->offset, c.expected) << c.requested;
        EXPECT_DOUBLE_EQ(scrolled()->getAttrDouble(CString("offset-x"), -1), c.expected) << c.requested;
    }
    ASSERT_EQ(send(*bar, "scroll-by", {{"delta", -0.125}}), nullptr);
    EXPECT_DOUBLE_EQ(bar->offset, 0.375);
}

// Ratios are clamped to the view's minimum ratio .. 1; a change the view's
// cells cannot hold writes nothing.
TEST_F(ScrollerTest, RatioRequestsAreClampedAndTinyChangesDoNothing)
{
    CScrollerBar* bar = buildBar(400, {{"is-resizeable", "1"}});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(scrolled()->setAttrDouble(CString("min-ratio-x"), 0.1, true), nullptr);
    ASSERT_EQ(bar->setRatio(0.01, 0, true), nullptr);
    EXPECT_NEAR(bar->ratio, scrolled()->area->minRatioX(), 1e-12);
    ASSERT_EQ(bar->setRatio(3, 0, true), nullptr);
    EXPECT_DOUBLE_EQ(bar->ratio, 1);

    ASSERT_EQ(bar->setRatio(0.5, -1, true), nullptr);
    ASSERT_EQ(scrolled()->setAttrDouble(CString("ratio-x"), 0.25, true), nullptr);
    ASSERT_EQ(bar->setRatio(0.5 + 0x1p-52, -1, true), nullptr);
    EXPECT_DOUBLE_EQ(bar->ratio, 0.5);
    EXPECT_DOUBLE_EQ(scrolled()->getAttrDouble(CString("ratio-x"), -1), 0.25) << "nothing written";
}

// The view's cells are single precision: reading them back after a write
// is no change, so "update-scroller" leaves the bar as it is.
TEST_F(ScrollerTest, ReadingBackTheViewsCellsIsNoChange)
{
    CScrollerBar* bar = buildBar(400, {{"is-resizeable", "1"}});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->setRatio(0.3, -1, true), nullptr);
    ASSERT_EQ(send(*bar, "scroll", {{"offset", 0.1}}), nullptr);
    const double offset = bar->offset, ratio = bar->ratio;
    ASSERT_EQ(scrolled()->updateScroller(), nullptr);
    EXPECT_EQ(bar->offset, offset);
    EXPECT_EQ(bar->ratio, ratio);
}

// The anchors: -1 keeps the start, 1 the end, 0 the centre.
TEST_F(ScrollerTest, SetRatioKeepsTheAnchoredEndOfTheWindow)
{
    CScrollerBar* bar = buildBar(400, {{"is-resizeable", "1"}});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->setRatio(0.25, -1, true), nullptr);
    ASSERT_EQ(send(*bar, "scroll", {{"offset", 0.5}}), nullptr);

    ASSERT_EQ(bar->setRatio(0.9, -1, true), nullptr);
    expectWindow(*bar, 0.5, 0.5);

    ASSERT_EQ(bar->setRatio(0.25, -1, true), nullptr);
    ASSERT_EQ(bar->setRatio(0.95, 1, true), nullptr);
    expectWindow(*bar, 0, 0.75);

    ASSERT_EQ(bar->setRatio(0.2, 0, true), nullptr);
    expectWindow(*bar, 0.275, 0.2);
    ASSERT_EQ(send(*bar, "scroll", {{"offset", 0.8}}), nullptr);
    ASSERT_EQ(bar->setRatio(0.1, 0, true), nullptr);
    expectWindow(*bar, 0.85, 0.1);
    ASSERT_EQ(bar->setRatio(0.3, 0, true), nullptr);
    expectWindow(*bar, 0.7, 0.3); // near the end the window's end stays at 1
}

// A thumb is never shorter than 40 pixels unless the bar is.
TEST_F(ScrollerTest, AShortBarsThumbIsTheWholeBar)
{
    CScrollerBar* bar = buildBar(20, {{"is-resizeable", "1"}});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->setRatio(0.3, -1, true), nullptr);
    EXPECT_DOUBLE_EQ(bar->thumbSize, 1);
}

TEST_F(ScrollerTest, ASmallWindowGetsAFortyPixelThumbAroundIt)
{
    CScrollerBar* bar = buildBar(400, {{"is-resizeable", "1"}});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->setRatio(0.05, 0, true), nullptr);
    EXPECT_DOUBLE_EQ(bar->thumbSize, 0.1);
    EXPECT_LE(bar->thumbStart, bar->offset);
    EXPECT_GE(bar->thumbStart + bar->thumbSize, bar->offset + bar->ratio);
}

// An enlarged thumb moves half as fast as the window while the window stays
// inside it; a thumb equal to the window moves with it.
TEST_F(ScrollerTest, AnEnlargedThumbMovesAtHalfSpeed)
{
    CScrollerBar* bar = buildBar(400, {{"is-resizeable", "1"}});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->setRatio(0.05, -1, true), nullptr);
    ASSERT_EQ(send(*bar, "scroll", {{"offset", 0.5}}), nullptr);
    const double start = bar->thumbStart;
    // The window sits at the thumb's end; going back it stays inside.
    ASSERT_EQ(send(*bar, "scroll-by", {{"delta", -0.02}}), nullptr);
    EXPECT_NEAR(bar->thumbStart - start, -0.01, 1e-12);
    EXPECT_LE(bar->thumbStart, bar->offset);
}

TEST_F(ScrollerTest, AThumbEqualToTheWindowMovesWithIt)
{
    CScrollerBar* bar = buildBar(400, {{"is-resizeable", "1"}});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->setRatio(0.5, -1, true), nullptr);
    ASSERT_EQ(send(*bar, "scroll", {{"offset", 0.2}}), nullptr);
    const double equal = bar->thumbStart;
    ASSERT_EQ(send(*bar, "scroll-by", {{"delta", 0.1}}), nullptr);
    EXPECT_NEAR(bar->thumbStart - equal, 0.1, 1e-12);
}

// The caps sit at the nearest tenth of a pixel, halves away from zero; the
// handles and the hit rectangles are not rounded.
TEST_F(ScrollerTest, CapsAreRoundedToTenthsOfAPixel)
{
    CScrollerBar* bar = buildBar(400, {{"is-resizeable", "1"}});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->setRatio(0.5, -1, true), nullptr);
    struct Case {
        double startPixels, capAt;
    };
    const double barX = bar->area->total().x;
    for (const Case& c : {Case{12.34, 12.3}, Case{-0.25, -0.3}}) {
        bar->thumbStart = c.startPixels / 400;
        bar->layoutThumb();
        EXPECT_NEAR(bar->clip(bar->pieceClips[CScrollerBar::kStartCap])->requested.x - barX, c.capAt, 1e-9);
        EXPECT_NEAR(bar->partRects[CScrollerBar::kStartHandlePart].x, c.startPixels, 1e-9);
        EXPECT_NEAR(bar->partRects[CScrollerBar::kThumbPart].x, c.startPixels + 6, 1e-9);
    }
}

// A page at once, four idle ticks, then a page per tick until the stop.
TEST_F(ScrollerTest, ScrollStartPagesAtOnceThenAfterFourTicks)
{
    CScrollerBar* bar = buildBar(400, {{"is-resizeable", "1"}});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->setRatio(0.1, -1, true), nullptr);
    ASSERT_EQ(send(*bar, "scroll", {{"offset", 0.9}}), nullptr);
    ASSERT_EQ(send(*bar, "scroll-start", {{"delta", -2.5}}), nullptr);
    EXPECT_NEAR(bar->offset, 0.65, 1e-12);
    for (int i = 0; i < 4; ++i)
        tick(*bar);
    EXPECT_NEAR(bar->offset, 0.65, 1e-12) << "four ticks skipped";
    tick(*bar);
    EXPECT_NEAR(bar->offset, 0.4, 1e-12);
    ASSERT_EQ(send(*bar, "scroll-stop"), nullptr);
    tick(*bar);
    ASSERT_EQ(send(*bar, "scroll-stop"), nullptr);
    EXPECT_NEAR(bar->offset, 0.4, 1e-12);
}

// The first switch shows the whole content, the second returns; disabled
// snapshots do nothing.
TEST_F(ScrollerTest, SnapshotsSwapTheViewWithTheStoredOne)
{
    CScrollerBar* bar = buildBar(400, {{"is-resizeable", "1"}, {"is-snapshots-enabled", "1"}});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->setRatio(0.25, -1, true), nullptr);
    ASSERT_EQ(send(*bar, "scroll", {{"offset", 0.5}}), nullptr);
    ASSERT_EQ(send(*bar, "switch-snapshot"), nullptr);
    expectWindow(*bar, 0, 1);
    ASSERT_EQ(send(*bar, "switch-snapshot"), nullptr);
    expectWindow(*bar, 0.5, 0.25);
    EXPECT_NEAR(scrolled()->getAttrDouble(CString("ratio-x"), -1), 0.25, 1e-7);
    EXPECT_NEAR(scrolled()->getAttrDouble(CString("offset-x"), -1), 0.5, 1e-7)
        << "the ratio is written first, so the offset is not cut by the old one";
}

TEST_F(ScrollerTest, DisabledSnapshotsDoNothing)
{
    CScrollerBar* bar = buildBar(400, {{"is-resizeable", "1"}});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->setRatio(0.25, -1, true), nullptr);
    ASSERT_EQ(send(*bar, "switch-snapshot"), nullptr);
    EXPECT_DOUBLE_EQ(bar->ratio, 0.25);
}

// A bar that cannot zoom is shown only while there is something to scroll;
// "change-ratio-by" leaves it alone.
TEST_F(ScrollerTest, APlainBarIsShownWhileTheRatioIsBelowOne)
{
    CRenderClock::set(100);
    CScrollerBar* bar = buildBar(400);
    ASSERT_NE(bar, nullptr);
    CView* container = view("ui.root.c");
    ASSERT_EQ(bar->setRatio(0.5, -1, true), nullptr);
    EXPECT_TRUE(container->isStateActive(CString("shown")));
    ASSERT_EQ(bar->setRatio(1, -1, true), nullptr);
    EXPECT_FALSE(container->isStateActive(CString("shown")));
    CRenderClock::set(101.5);
    ASSERT_EQ(bar->setRatio(0.5, -1, true), nullptr);
    EXPECT_TRUE(container->isStateActive(CString("shown")));
    ASSERT_EQ(send(*bar, "change-ratio-by", {{"delta", 0.2}}), nullptr);
    EXPECT_DOUBLE_EQ(bar->ratio, 0.5);
}

// A value that is not a number, from a message, a wheel or a ratio request
// at any anchor, changes nothing: the window, the thumb and the view's cells
// stay as they were and a later scroll still moves the thumb. Infinities are
// clamped like any value beyond the ends.
TEST_F(ScrollerTest, NotANumberChangesNothingAndInfinitiesAreClamped)
{
    const double nan = std::nan(""), inf = INFINITY;
    struct Step {
        const char* what;
        std::function<CError*(CScrollerBar&)> run;
    };
    const std::vector<Step> steps = {
        {"scroll",
         [&](CScrollerBar& b) {
             return send(b, "scroll", {{"offset", nan}});
         }},
        {"scroll-by",
         [&](CScrollerBar& b) {
             return send(b, "scroll-by", {{"delta", nan}});
         }},
        {"change-ratio-by",
         [&](CScrollerBar& b) {
             return send(b, "change-ratio-by", {{"delta", nan}});
         }},
        {"scroll-start",
         [&](CScrollerBar& b) {
             return send(b, "scroll-start", {{"delta", nan}});
         }},
        {"mouse-wheel",
         [&](CScrollerBar& b) {
             return send(b, "mouse-wheel", {{"x", 5}, {"y", 5}, {"delta", nan}});
         }},
        {"setRatio -1", [&](CScrollerBar& b) { return b.setRatio(nan, -1, true); }},
        {"setRatio 0", [&](CScrollerBar& b) { return b.setRatio(nan, 0, true); }},
        {"setRatio 1", [&](CScrollerBar& b) { return b.setRatio(nan, 1, true); }},
    };
    for (const char* resizeable : {"0", "1"}) {
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(step.what) + (resizeable[0] == '1' ? " resizeable" : " plain"));
            CScrollerBar* bar = buildBar(400, {{"is-resizeable", resizeable}});
            ASSERT_NE(bar, nullptr);
            ASSERT_EQ(bar->setRatio(0.25, -1, true), nullptr);
            ASSERT_EQ(send(*bar, "scroll", {{"offset", 0.5}}), nullptr);
            const double start = bar->thumbStart, size = bar->thumbSize;
            ASSERT_EQ(step.run(*bar), nullptr);
            EXPECT_EQ(send(*bar, "scroll-stop"), nullptr);
            expectWindow(*bar, 0.5, 0.25);
            EXPECT_EQ(bar->thumbStart, start);
            EXPECT_EQ(bar->thumbSize, size);
            EXPECT_DOUBLE_EQ(scrolled()->getAttrDouble(CString("offset-x"), -1), 0.5);
            EXPECT_DOUBLE_EQ(scrolled()->getAttrDouble(CString("ratio-x"), -1), 0.25);
            EXPECT_NEAR(scrolled()->area->value(CViewArea::kOffsetX), 0.5, 1e-6);
            EXPECT_NEAR(scrolled()->area->value(CViewArea::kRatioX), 0.25, 1e-6);
            ASSERT_EQ(send(*bar, "scroll", {{"offset", 0.25}}), nullptr);
            expectWindow(*bar, 0.25, 0.25);
            EXPECT_NEAR(bar->thumbStart, 0.25, 1e-9);
        }
    }
    CScrollerBar* bar = buildBar(400, {{"is-resizeable", "1"}});
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->setRatio(0.25, -1, true), nullptr);
    ASSERT_EQ(send(*bar, "scroll", {{"offset", inf}}), nullptr);
    expectWindow(*bar, 0.75, 0.25);
    ASSERT_EQ(send(*bar, "scroll-by", {{"delta", -inf}}), nullptr);
    expectWindow(*bar, 0, 0.25);
    ASSERT_EQ(bar->setRatio(inf, 0, true), nullptr);
    expectWindow(*bar, 0, 1);
    ASSERT_EQ(bar->setRatio(-inf, -1, true), nullptr);
    EXPECT_NEAR(bar->ratio, scrolled()->area->minRatioX(), 1e-12);
    EXPECT_TRUE(std::isfinite(bar->thumbStart) && std::isfinite(bar->thumbSize));
}

// The thumb drawn over a ratio of one half: start cap, body, end cap.
TEST_F(ScrollerTest, TheThumbIsDrawnFromItsPieces)
{
    CScrollerBar* bar = buildBar(200);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->setRatio(0.5, -1, true), nullptr);
    ASSERT_EQ(send(*bar, "scroll", {{"offset", 0.25}}), nullptr);
    render();
    const int x0 = int(bar->area->total().x), y = int(bar->area->total().y) + 10;
    EXPECT_EQ(red(x0 + 49, y), 0);
    EXPECT_EQ(red(x0 + 50, y), 220);
    EXPECT_EQ(red(x0 + 54, y), 200);
    EXPECT_EQ(red(x0 + 145, y), 200);
    EXPECT_EQ(red(x0 + 146, y), 210);
    EXPECT_EQ(red(x0 + 150, y), 0);
}

} // namespace zul::scrollers_test
