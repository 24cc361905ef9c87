// The auto-scrolling label on manual ticks of 50 per second: the arrows at
// the 4th and 12th steps towards the end, the end offset from level 0.8125,
// half the overflow at target 0.5, no arrows for an overflow of 1 pixel, the
// text clip beside the arrows (scaled with the UI), the timer released 66
// ticks after the pointer left, a return during the slide-back, and an
// empty text.
#include "TextViewInputSupport.h"

#include "UI/Text/CTextViewAutoScroll.h"

#include "Core/CAttrMap.h"

#include <cmath>
#include <limits>

#ifndef _WIN32

namespace zul::test {
namespace {

class TextViewAutoScroll : public TextViewInputTest {
protected:
    void SetUp() override
    {
        static bool registered = false;
        if (!registered) {
            registered = true;
            static const CCreatorRecord creators[] = {ZUL_CREATOR("test:autoscroll", CTextViewAutoScroll),
                                                      ZUL_CREATOR_TABLE_END};
            EXPECT_EQ(CCreatorRegistry::registerTable(creators), nullptr);
        }
        TextViewInputTest::SetUp();
    }
    CTextViewAutoScroll* buildLabel(const char* title = "A rather long label text", double scale = 1.0)
    {
        addCodeTemplate(*m_ui, "timer", "core:timer", textNode("core:timer", "", {}));
        Attrs attrs{{"placement", "overlay"}, {"alignment-h", "left"}, {"alignment-v", "top"},
                    {"width", "100"},         {"height", "20"},        {"text-alignment", "left"},
                    {"title", title},         {"is-read-only", "1"},   {"timer-tag", "timer"}};
        std::vector<CodeNode> arrows{textNode("ui:view", "auto-scroll-arrow-left", {}),
                                     textNode("ui:view", "auto-scroll-arrow-right", {})};
        EXPECT_EQ(buildRoot({textNode("test:autoscroll", "text", attrs, arrows)}, 256, 256, scale), "");
        auto* view = dynamic_cast<CTextViewAutoScroll*>(text());
        if (view)
            useSolidFonts(*view, scale);
        return view;
    }
    std::string tick(CTextViewAutoScroll& view) { return firstLine(view.onAutoScrollTimer()); }
    // The pointer enters at the right edge: the motion heads for the end.
    std::string enterAtEnd(CTextViewAutoScroll& view)
    {
        std::string line = send(view, "mouse-move", {{"x", number(view.area->total().width)}, {"y", "5"}});
        return line.empty() ? send(view, "mouse-enter") : line;
    }
};

TEST_F(TextViewAutoScroll, ArrowsChangeAtTheFourthAndTwelfthSteps)
{
    CTextViewAutoScroll* view = buildLabel();
    ASSERT_GT(view->overflow, 1);
    view->level = 0;
    ASSERT_EQ(enterAtEnd(*view), "");
    ASSERT_NE(view->timer, nullptr);
    int step = 1;
    int leftShownAt = 0, rightHiddenAt = 0;
    for (; step <= 20; ++step) {
        if (step > 1) {
            ASSERT_EQ(tick(*view), "");
        }
        if (view->isLeftArrowShown && !leftShownAt)
            leftShownAt = step;
        if (!view->isRightArrowShown && !rightHiddenAt)
            rightHiddenAt = step;
    }
    EXPECT_EQ(leftShownAt, 4);
    EXPECT_EQ(rightHiddenAt, 12);
}

TEST_F(TextViewAutoScroll, OffsetsFollowTheLevel)
{
    CTextViewAutoScroll* view = buildLabel();
    view->level = view->target = 0.8125;
    ASSERT_EQ(firstLine(view->stepAutoScroll()), "");
    EXPECT_EQ(view->textOffsetX, -view->overflow) << "the end from level 0.8125";
    view->target = 0.5;
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(firstLine(view->stepAutoScroll()), "");
    EXPECT_NEAR(view->textOffsetX, -view->overflow / 2, 1e-9) << "target 0.5 settles at half the overflow";
}

TEST_F(TextViewAutoScroll, AnOverflowOfOnePixelShowsNoArrows)
{
    CTextViewAutoScroll* view = buildLabel();
    ASSERT_EQ(firstLine(view->updateOverflow()), "");
    view->overflow = 1;
    view->isLeftArrowShown = view->isRightArrowShown = 0;
    for (double level : {0.0, 0.5, 1.0}) {
        view->level = view->target = level;
        ASSERT_EQ(firstLine(view->stepAutoScroll()), "");
        EXPECT_EQ(view->isLeftArrowShown + view->isRightArrowShown, 0) << level;
    }
}

// The clip leaves 11 (left) and 12 (right) pixels at UI scale 1 beside the
// shown arrows, scaled with the UI at other scales like the arrows.
TEST_F(TextViewAutoScroll, TheTextClipIsNarrowedBesideShownArrows)
{
    for (double scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        TearDown();
        SetUp();
        CTextViewAutoScroll* view = buildLabel("A rather long label text", scale);
        ASSERT_EQ(view->isRightArrowShown, 1);
        ASSERT_EQ(view->isLeftArrowShown, 0);
        const CRectD& clip = view->clip(view->textClip)->requested;
        EXPECT_EQ(clip.x, 0);
        EXPECT_EQ(clip.width, view->area->total().width - 12 * scale);
        view->level = view->target = 0.5;
        ASSERT_EQ(firstLine(view->stepAutoScroll()), "");
        EXPECT_EQ(view->clip(view->textClip)->requested.x, 11 * scale);
        EXPECT_EQ(view->clip(view->textClip)->requested.width, view->area->total().width - 23 * scale);
    }
}

TEST_F(TextViewAutoScroll, TheTimerGoesSixtySixTicksAfterLeaving)
{
    CTextViewAutoScroll* view = buildLabel();
    ASSERT_EQ(enterAtEnd(*view), "");
    view->level = 1;
    ASSERT_EQ(send(*view, "mouse-exit"), "");
    int ticks = 0;
    while (view->timer && ticks < 1000) {
        ASSERT_EQ(tick(*view), "");
        ++ticks;
    }
    EXPECT_EQ(ticks, 66);
    EXPECT_EQ(view->textOffsetX, 0);
}

// A pointer at no number, at infinity or at a huge finite place is no
// place to head for: the motion keeps a bounded course, slides back when
// the pointer leaves and releases its timer.
TEST_F(TextViewAutoScroll, APointerAtNoFinitePlaceLeavesTheMotionFinite)
{
    for (double x :
         {std::nan(""), double(INFINITY), -double(INFINITY), 1e308, -1e308, std::numeric_limits<double>::max()}) {
        SCOPED_TRACE(x);
        TearDown();
        SetUp();
        CTextViewAutoScroll* view = buildLabel();
        ASSERT_EQ(enterAtEnd(*view), "");
        CAttrMap move;
        move.findOrInsert("x")->setDouble(x);
        move.findOrInsert("y")->setDouble(5);
        ASSERT_EQ(firstLine(view->runEvent(CString("mouse-move"), move)), "");
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(tick(*view), "");
        EXPECT_TRUE(std::isfinite(view->level) && std::isfinite(view->textOffsetX)) << view->level;
        ASSERT_EQ(send(*view, "mouse-exit"), "");
        int ticks = 0;
        while (view->timer && ticks < 3000) {
            ASSERT_EQ(tick(*view), "");
            ++ticks;
        }
        EXPECT_EQ(view->timer, nullptr) << "still running after " << ticks << " ticks";
        EXPECT_EQ(view->textOffsetX, 0);
    }
}

// Coming back during the slide-back keeps the timer while hovered.
TEST_F(TextViewAutoScroll, ReturningDuringTheSlideBackKeepsTheMotion)
{
    CTextViewAutoScroll* view = buildLabel();
    ASSERT_EQ(enterAtEnd(*view), "");
    view->level = 1;
    ASSERT_EQ(send(*view, "mouse-exit"), "");
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(tick(*view), "");
    ASSERT_EQ(enterAtEnd(*view), "");
    view->target = 0;
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(tick(*view), "");
    EXPECT_NE(view->timer, nullptr);
}

TEST_F(TextViewAutoScroll, AnEmptyTextLeavesNoArrows)
{
    CTextViewAutoScroll* view = buildLabel();
    view->level = view->target = 0.5;
    ASSERT_EQ(firstLine(view->stepAutoScroll()), "");
    ASSERT_EQ(view->isLeftArrowShown + view->isRightArrowShown, 2);
    ASSERT_EQ(firstLine(view->setAttrString(CString("title"), CString(""), true)), "");
    EXPECT_EQ(view->isLeftArrowShown + view->isRightArrowShown, 0);
    EXPECT_EQ(view->textOffsetX, 0);
    EXPECT_EQ(view->overflow, 0);
}

// Once the motion has settled, the ticks of a hovered label repaint nothing.
TEST_F(TextViewAutoScroll, AnIdleTimerDirtiesNoTiles)
{
    CTextViewAutoScroll* view = buildLabel();
    ASSERT_EQ(enterAtEnd(*view), "");
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(tick(*view), "");
    ASSERT_EQ(firstLine(m_renderer->render()), "");
    const int painted = m_renderer->paintedSectors();
    ASSERT_GT(painted, 0);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(tick(*view), "");
        ASSERT_EQ(firstLine(m_renderer->render()), "");
    }
    EXPECT_EQ(m_renderer->paintedSectors(), painted);
    EXPECT_NE(view->timer, nullptr);
}

} // namespace
} // namespace zul::test

#endif
