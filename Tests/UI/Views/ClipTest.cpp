/*
 * Checks how a requested rectangle becomes a clip: its edges are rounded to pixels, it is cut by
 * its parent, and the result is split into sectors 128 pixels wide with one local rectangle for
 * each. The first tests drive bare clips through clipOf. The later ones build a view tree and look
 * at the clips that the layout and the view keep, at inverting pixels in a tile, and at an index
 * out of range.
 */
#include "Graphics/CColor.h"
#include "Graphics/CLinearBitmap.h"
#include "UI/Views/CSectorMap.h"
#include "ViewsTestSupport.h"

#include <cstring>

namespace zul::views_test {

namespace {

// The derived fields are computed by update(), so it has to follow the assignment of the requested
// rectangle.
CViewClip clipOf(const CRectD& requested, CViewClip* parent = nullptr)
{
    CViewClip clip(parent);
    clip.requested = requested;
    clip.update();
    return clip;
}

} // namespace

TEST(ViewClip, AClipIsCutIntoSectors)
{
    // The span 100 to 300 crosses the sector borders at 128 and 256, leaving 28, 128 and 44
    // pixels. Each x counts from the left edge of its own sector, hence 0 after the first.
    CViewClip clip = clipOf(CRectD{100, 10, 200, 20});
    ASSERT_EQ(clip.columns, 3);
    ASSERT_EQ(clip.rows, 1);
    EXPECT_EQ(clip.firstColumn, 0);
    const int xs[] = {100, 0, 0};
    const int widths[] = {28, 128, 44};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(clip.sectorRects[c].x, xs[c]);
        EXPECT_EQ(clip.sectorRects[c].width, widths[c]);
        EXPECT_EQ(clip.sectorRects[c].y, 10);
        EXPECT_EQ(clip.sectorRects[c].height, 20);
    }
}

TEST(ViewClip, EdgesRoundThroughOneDecimal)
{
    // 10.46 first becomes 10.5 and then 11, while 10.44 becomes 10.4 and then 10. Halves go away
    // from zero, and huge values stop at 1 << 24 so that they fit an int.
    EXPECT_EQ(CViewClip::pixelEdge(10.46), 11);
    EXPECT_EQ(CViewClip::pixelEdge(10.44), 10);
    EXPECT_EQ(CViewClip::pixelEdge(-10.46), -11);
    EXPECT_EQ(CViewClip::pixelEdge(1e300), 1 << 24);
}

TEST(ViewClip, EmptyAndNegativeClips)
{
    EXPECT_TRUE(clipOf(CRectD{5, 5, 0.000001, 10}).isEmpty());
    CViewClip parent = clipOf(CRectD{0, 0, 100, 100});
    EXPECT_TRUE(clipOf(CRectD{200, 0, 10, 10}, &parent).isEmpty());
    // The part left of 0 is dropped even without a parent: -300 to 100 leaves 0 to 100.
    CViewClip negative = clipOf(CRectD{-300, 0, 400, 10});
    EXPECT_EQ(negative.firstColumn, 0);
    EXPECT_EQ(negative.columns, 1);
    EXPECT_EQ(negative.sectorRects[0].x, 0);
    EXPECT_EQ(negative.sectorRects[0].width, 100);
}

TEST_F(ViewsTest, ClipsFollowTheLayoutAndTheViewsOwnClipsStayBelowClipZero)
{
    ASSERT_EQ(build(rootNode({{"width", "800"}, {"height", "600"}},
                             {node("ui:view", "a",
                                   {{"placement", "top"}, {"width", "full"}, {"height", "50"}, {"spread", "0"}})})),
              "");
    CView* a = view("ui.root.a");
    // Indices 0 and 1 are already taken, so the first added clip is 2.
    int own = a->addClip();
    EXPECT_EQ(own, 2);
    // The clip asks for 790 to 890 but the view ends at 800, so 10 pixels remain.
    a->setClipRect(own, CRectD{790, 10, 100, 10});
    EXPECT_DOUBLE_EQ(a->clips[own]->rect.width, 10);
    a->setClipRect(1, CRectD{0, 0, 1, 1}); // the main clip is the layout's
    EXPECT_DOUBLE_EQ(a->clips[1]->requested.width, 800);
    a->clearClipRect(own);
    EXPECT_TRUE(a->clips[own]->isEmpty());
}

TEST_F(ViewsTest, InvertingAClipTwiceRestoresTheTile)
{
    ASSERT_EQ(build(rootNode({{"width", "300"}, {"height", "200"}},
                             {node("ui:view", "a", {{"placement", "top"}, {"width", "full"}, {"height", "50"}})})),
              "");
    CView* a = view("ui.root.a");
    CLinearBitmap tile;
    ASSERT_EQ(tile.resize(128, 128), nullptr);
    // A pattern that varies from byte to byte makes a change at a wrong place show up.
    for (int i = 0; i < 128 * 128 * 4; ++i)
        tile.pixels()[i] = uint8_t(i * 7);
    std::vector<uint8_t> before(tile.pixels(), tile.pixels() + 128 * 128 * 4);
    // The tile stands for sector column 1, row 0, where the view covers the top 50 of 128 rows.
    a->beginTile(&tile, 1, 0, CRectI{0, 0, 128, 128});
    a->invertClip(0);
    EXPECT_NE(std::memcmp(before.data(), tile.pixels(), before.size()), 0);
    // Byte 49 * 128 * 4 of the pattern is 0, so it turns into 64; row 50 lies just below the view
    // and keeps its 0.
    EXPECT_EQ(tile.pixelAt(0, 49)[0], uint8_t(before[(49 * 128) * 4] ^ 64)); // blue with 64 only
    EXPECT_EQ(tile.pixelAt(0, 50)[0], before[(50 * 128) * 4]);
    a->invertClip(0);
    EXPECT_EQ(std::memcmp(before.data(), tile.pixels(), before.size()), 0);
}

} // namespace zul::views_test

namespace zul::views_test {

// Clip indices come from code, never from data: a wrong one is a fault of
// the view class, caught in debug builds.
TEST_F(ViewsTest, AClipIndexBeyondTheClipsAsserts)
{
    ASSERT_EQ(build(rootNode({{"width", "300"}, {"height", "200"}})), "");
#ifdef _WIN32
    GTEST_SKIP() << "death tests are not run under wine";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In release builds this macro merely runs the call and expects no death.
    EXPECT_DEBUG_DEATH(view("ui.root")->invertClip(5), "index");
#endif
}

} // namespace zul::views_test
