/*
 * Paints views into bitmaps of 128 by 128 pixels and compares the result byte by byte, or counts
 * how often a view was prepared and drawn. The fixture builds a root two sectors wide, with a fill
 * view over all of it and a small view that inverts its area. Painting tests copy a patterned
 * background into the tile, call drawSector and compare with an image made by the same fill and
 * blend functions. Other tests let the renderer run whole passes and read its counters.
 */
#include "ViewsTestSupport.h"

#include "Graphics/CLinearBitmap.h"
#include "UI/Views/CColorSlotTable.h"
#include "UI/Views/CSectorMap.h"

#include <cstring>

namespace zul::views_test {

namespace {

class PaintingTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        ASSERT_EQ(
            build(rootNode(
                {{"width", "256"}, {"height", "128"}},
                {node("test:fill-view", "fill", {{"placement", "overlay"}, {"width", "full"}, {"height", "full"}}),
                 node("ui:view", "plain",
                      {{"placement", "overlay"}, {"width", "40"}, {"height", "40"}, {"is-debug-invert-area", "1"}})})),
            "");
        fill = dynamic_cast<CFillView*>(view("ui.root.fill"));
        ASSERT_NE(fill, nullptr);
        ASSERT_EQ(tile.resize(128, 128), nullptr);
        ASSERT_EQ(below.resize(128, 128), nullptr);
        // The bytes cycle through 100, 101 and 102 while a pixel has four, so neighbouring pixels
        // differ slightly. A shifted or swapped copy would then fail the byte comparison, which a
        // flat grey could hide.
        for (int i = 0; i < 128 * 128 * 4; ++i)
            below.pixels()[i] = uint8_t(100 + i % 3);
    }

    // Paints the fill view into a copy of the grey tile below.
    void paint()
    {
        // Starting from a fresh copy keeps one paint from building on the last, so a test can
        // paint in a loop.
        tile.copyFrom(below);
        fill->drawSector(tile, 0, CRectI{0, 0, 128, 128});
    }

    // The grey tile with a colour blended over it by weight, as the bitmap
    // blends.
    void expectBlendOf(const CColor& color, double weight)
    {
        // The colour is first filled in fully over one copy, then that copy is blended over
        // another by weight. Using the bitmap's own functions gives the same rounding as the view,
        // so the comparison can be exact.
        CLinearBitmap drawn;
        ASSERT_EQ(drawn.resize(128, 128), nullptr);
        drawn.copyFrom(below);
        drawn.fillRect(CRectI{0, 0, 128, 128}, color, 255, 1.0);
        CLinearBitmap expected;
        ASSERT_EQ(expected.resize(128, 128), nullptr);
        expected.copyFrom(below);
        expected.blendRect(drawn, weight, CRectI{0, 0, 128, 128});
        EXPECT_EQ(std::memcmp(tile.pixels(), expected.pixels(), 128 * 128 * 4), 0) << "weight " << weight;
    }

    CFillView* fill = nullptr;
    CLinearBitmap tile;
    CLinearBitmap below;
};

} // namespace

TEST_F(PaintingTest, ViewsTooSmallOrTooTransparentAreSkippedAndNearlyOpaqueOnesPaintStraight)
{
    struct Row {
        double clipWidth;
        double opacity;
        bool painted;
        bool layered;
    };
    // The rows sit on both sides of each limit. A clip must be wider than 0.1 to paint, and
    // opacity counts from 0.001. From 0.999 the view paints straight into the tile, while 0.9989
    // still goes through the layer.
    const Row rows[] = {
        {0.1, 1.0, false, false}, {0.1001, 1.0, true, false}, {200, 0.0009, false, false},
        {200, 0.001, true, true}, {200, 0.999, true, false},  {200, 0.9989, true, true},
    };
    CLinearBitmap* layer = m_sharedData->scratchBitmap(CWindowSharedData::kOpacityLayer);
    for (const Row& row : rows) {
        ASSERT_EQ(fill->handleViewAreaUpdate(CRectD{0, 0, row.clipWidth, 10}, CRectD{0, 0, row.clipWidth, 10}),
                  nullptr);
        fill->setOpacity(row.opacity);
        // The shared layer is shrunk to nothing before each row. If it is 128 wide afterwards,
        // this paint must have used it.
        ASSERT_EQ(layer->resize(0, 0), nullptr);
        const int before = fill->draws;
        paint();
        EXPECT_EQ(fill->draws - before, row.painted ? 1 : 0) << row.clipWidth << " " << row.opacity;
        EXPECT_EQ(layer->width(), row.layered ? 128 : 0) << row.clipWidth << " " << row.opacity;
    }
}

TEST_F(PaintingTest, AHalfTransparentViewIsBlendedOverWhatLiesBelow)
{
    fill->setOpacity(0.5);
    paint();
    // Channel 2 of pixel 5, 5 is byte (5 * 128 + 5) * 4 + 2 = 2582 of the background, and 2582 % 3
    // = 2 makes it 102. Half way to 255 is 178.5.
    expectBlendOf(solidColor(255, 0, 0), 0.5);
    // Red half way from the grey.
    EXPECT_NEAR(tile.pixelAt(5, 5)[2], (255 + below.pixelAt(5, 5)[2]) / 2.0, 1.0);
}

TEST_F(PaintingTest, AHalfTransparentViewChangesOnlyThePixelsOfItsClip)
{
    struct Row {
        CRectD clip;
        CRectI pixels;
    };
    // Edges are rounded, not sizes: 0.4 to 3.6 becomes 0 to 4, so a width of 3.2 covers four
    // pixels. Likewise 0.6 to 128.1 becomes 1 to 128, which is 127 rows. In the third row 100 + 80
    // is cut at 128, leaving 28 columns.
    const Row rows[] = {
        {{10, 20, 50, 30}, {10, 20, 50, 30}},
        {{0.4, 0.6, 3.2, 127.5}, {0, 1, 4, 127}},
        {{100, 90, 80, 60}, {100, 90, 28, 38}}, // runs past the tile's edges
        {{0, 0, 256, 128}, {0, 0, 128, 128}},
    };
    CLinearBitmap* layer = m_sharedData->scratchBitmap(CWindowSharedData::kOpacityLayer);
    fill->setOpacity(0.5);
    for (const Row& row : rows) {
        ASSERT_EQ(fill->handleViewAreaUpdate(row.clip, row.clip), nullptr);
        // Whatever an earlier view left in the layer plays no part.
        ASSERT_EQ(layer->resize(128, 128), nullptr);
        std::memset(layer->pixels(), 7, 128 * 128 * 4);
        paint();
        CLinearBitmap drawn, expected;
        ASSERT_EQ(drawn.resize(128, 128), nullptr);
        ASSERT_EQ(expected.resize(128, 128), nullptr);
        // Only the expected pixels get the colour. Elsewhere both images are the same background,
        // so blending the whole tile shows a change inside the rectangle alone.
        drawn.copyFrom(below);
        drawn.fillRect(row.pixels, solidColor(255, 0, 0), 255, 1.0);
        expected.copyFrom(below);
        expected.blendRect(drawn, 0.5, CRectI{0, 0, 128, 128});
        EXPECT_EQ(std::memcmp(tile.pixels(), expected.pixels(), 128 * 128 * 4), 0)
            << row.clip.x << " " << row.clip.y << " " << row.clip.width << " " << row.clip.height;
    }
}

TEST_F(PaintingTest, ALookFadeDrawsEachLookWithItsWeightAndSkipsTheFaintOne)
{
    struct Row {
        double fade;
        std::vector<std::string> drawn;
    };
    // The target look is drawn with the fade as its weight and the shown look with the rest. At
    // 0.995 the shown look has 0.005 left and is skipped; at 0.01 it is the target that drops out.
    const Row rows[] = {{0.995, {"blue"}}, {0.01, {"red"}}, {0.5, {"red", "blue"}}};
    fill->shownLook.imageSetRange = "red";
    fill->targetLook.imageSetRange = "blue";
    fill->isLookFading = true;
    for (const Row& row : rows) {
        fill->lookFade = row.fade;
        fill->ranges.clear();
        paint();
        EXPECT_EQ(fill->ranges, row.drawn) << row.fade;
        // Pixels are compared only where a single look was drawn. At 0.5 the test checks which
        // looks were drawn and in which order.
        if (row.fade > 0.9)
            expectBlendOf(solidColor(0, 0, 255), row.fade);
        else if (row.fade < 0.1)
            expectBlendOf(solidColor(255, 0, 0), 1 - row.fade);
    }
}

TEST_F(PaintingTest, APassPreparesAViewOnceAndAnInvalidationPreparesItAgain)
{
    ASSERT_EQ(m_renderer->render(), nullptr);
    // The view covers two sectors and is prepared once.
    EXPECT_EQ(fill->prepares, 1);
    EXPECT_EQ(fill->draws, 2);
    // The result of the first preparation is kept, so changing what the view would answer has no
    // effect yet, whichever argument is passed.
    EXPECT_TRUE(fill->prepareDrawOnce(1));
    fill->prepareResult = false;
    EXPECT_TRUE(fill->prepareDrawOnce(1));
    EXPECT_TRUE(fill->prepareDrawOnce(0));
    EXPECT_EQ(fill->prepares, 1);
    // Invalidating discards the kept result. The next call prepares again and picks up the false
    // set above.
    fill->invalidate();
    EXPECT_FALSE(fill->prepareDrawOnce(1));
    EXPECT_EQ(fill->prepares, 2);
    // A view that prepares to draw nothing is left out of the pass.
    ASSERT_EQ(m_renderer->render(), nullptr);
    EXPECT_EQ(fill->draws, 2);
}

TEST_F(PaintingTest, AnIdlePassPaintsNothing)
{
    // The first pass paints what the build left to be drawn. With nothing invalidated in between,
    // the second must leave both counters where they were.
    ASSERT_EQ(m_renderer->render(), nullptr);
    const int sectors = m_renderer->paintedSectors();
    const int views = m_renderer->paintedViews();
    ASSERT_EQ(m_renderer->render(), nullptr);
    EXPECT_EQ(m_renderer->paintedSectors(), sectors);
    EXPECT_EQ(m_renderer->paintedViews(), views);
}

TEST_F(PaintingTest, TheDebugInversionTwiceRestoresTheTile)
{
    CView* plain = view("ui.root.plain");
    tile.copyFrom(below);
    plain->drawSector(tile, 0, CRectI{0, 0, 128, 128});
    // The inversion flips one bit with XOR 64, which undoes itself when applied again. Pixel 60,
    // 60 lies outside the 40 by 40 view and keeps its value.
    EXPECT_EQ(tile.pixelAt(10, 10)[0], below.pixelAt(10, 10)[0] ^ 64);
    EXPECT_EQ(tile.pixelAt(60, 60)[0], below.pixelAt(60, 60)[0]);
    plain->drawSector(tile, 0, CRectI{0, 0, 128, 128});
    EXPECT_EQ(std::memcmp(tile.pixels(), below.pixels(), 128 * 128 * 4), 0);
    // A tile clip away from the view inverts nothing.
    plain->drawSector(tile, 0, CRectI{64, 64, 64, 64});
    EXPECT_EQ(std::memcmp(tile.pixels(), below.pixels(), 128 * 128 * 4), 0);
}

// A view whose window shared data was not found has no scratch bitmaps: it
// paints nothing where it would need one.
TEST_F(PaintingTest, MissingScratchBitmapsPaintNothing)
{
    // The loop variable is a reference to the pointer, so this clears the view's own entries and
    // not copies of them.
    for (CLinearBitmap*& scratch : fill->scratchBitmaps)
        scratch = nullptr;
    fill->setOpacity(0.5);
    paint();
    // Full opacity is set again before the fade starts, so the second paint depends on scratch
    // bitmaps because of the fade alone. Once the fade is off too, the view needs none and draws.
    fill->setOpacity(1.0);
    fill->isLookFading = true;
    fill->lookFade = 0.5;
    paint();
    EXPECT_EQ(fill->draws, 0);
    EXPECT_EQ(std::memcmp(tile.pixels(), below.pixels(), 128 * 128 * 4), 0);
    fill->isLookFading = false;
    paint();
    EXPECT_EQ(fill->draws, 1);
}

TEST_F(PaintingTest, AViewSharingATableAddsNoColourStateToIt)
{
    ASSERT_EQ(buildUnder("ui.root", node("ui:view", "borrower", {{"shared-color", "^.fill"}})), "");
    CView* borrower = view("ui.root.borrower");
    // Both views hold the same table, so anything the borrower added would turn up in the owner's
    // states.
    ASSERT_EQ(borrower->colorSlotTable, fill->colorSlotTable);
    const int states = fill->colorSlotTable->stateNames.count();
    // The borrower is given a colour state of its own just before drawing. Looking it up must not
    // extend the shared list, so the count taken above has to hold.
    borrower->shownLook.colorState = "Hot";
    borrower->drawSector(tile, 0, CRectI{0, 0, 128, 128});
    EXPECT_EQ(fill->colorSlotTable->stateNames.count(), states);
}

} // namespace zul::views_test
