#include "ButtonsTestSupport.h"

#include "UI/Controls/CFrame.h"

namespace zul::buttons_test {

namespace {

// A frame at (10, 10) of w x h in the root view.
CodeNode frameNode(const char* width, const char* height, Attrs more = {})
{
    Attrs attrs{{"placement", "overlay"},      {"alignment-h", "left"}, {"alignment-v", "top"},
                {"outer-border", "L10 T10"},   {"width", width},        {"height", height},
                {"image-set", "shared::nine"}, {"has-borders", "1"}};
    attrs.insert(attrs.end(), more.begin(), more.end());
    return node("ui:frame", "frame", attrs);
}

class FrameTest : public ControlsViewTest {
protected:
    CFrame* buildFrame(const char* width, const char* height, Attrs more = {})
    {
        EXPECT_EQ(buildRoot({frameNode(width, height, std::move(more))}), "");
        return dynamic_cast<CFrame*>(view("ui.root.frame"));
    }
    // A piece's rectangle relative to the frame's Total rectangle.
    CRectD piece(CFrame* frame, int column, int row) const
    {
        CRectD r = frame->clip(frame->pieceClips[column][row])->requested;
        r.x -= frame->area->total().x;
        r.y -= frame->area->total().y;
        return r;
    }
};

struct Span {
    double start, size;
};

} // namespace

// Corner columns and rows take the larger corner of each side; a frame too
// small for them shrinks both sides alike, and a piece of 0.1 pixels or less
// is empty. A frame of less than 0.1 pixels computes nothing.
TEST_F(FrameTest, PiecesShareTheFrameBetweenCornersAndEdges)
{
    const std::vector<ImageShape> big{{4, 20, 20, 140}, {5, 20, 20, 150}, {6, 20, 20, 160}, {7, 20, 20, 170}};
    const std::vector<ImageShape> uneven{{4, 10, 6, 140}, {5, 4, 6, 150}, {6, 10, 8, 160}, {7, 4, 8, 170}};
    struct Row {
        const std::vector<ImageShape>* corners;
        const char* width;
        Span columns[3];
    } rows[] = {
        {nullptr, "40", {{0, 10}, {10, 26}, {36, 4}}},
        // 20 x 20 corners on 30: 15 each, the middle empty.
        {&big, "30", {{0, 15}, {0, 0}, {15, 15}}},
        // Exactly the corners' sum: not shrunk, the middle empty.
        {&uneven, "14", {{0, 10}, {0, 0}, {10, 4}}},
        // 10 + 4 on 10: 8 and 2.
        {&uneven, "10", {{0, 8}, {0, 0}, {8, 2}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        TearDown();
        SetUp();
        if (row.corners)
            addImageSet("corners", *row.corners);
        CFrame* frame = buildFrame(row.width, "100", {{"image-set", row.corners ? "shared::corners" : "shared::nine"}});
        ASSERT_NE(frame, nullptr);
        render();
        EXPECT_TRUE(frame->isDrawable);
        for (int c = 0; c < 3; ++c) {
            const CRectD r = piece(frame, c, 0);
            EXPECT_NEAR(r.x, row.columns[c].start, 1e-4) << c;
            EXPECT_NEAR(r.width, row.columns[c].size, 1e-4) << c;
        }
    }
}

// Below 0.1 pixels the frame draws nothing and keeps the pieces it had.
TEST_F(FrameTest, AFrameThinnerThanATenthKeepsItsPiecesAndDrawsNothing)
{
    CFrame* frame = buildFrame("40", "30");
    ASSERT_NE(frame, nullptr);
    render();
    ASSERT_TRUE(frame->isDrawable);
    const CRectD before = frame->clip(frame->pieceClips[2][2])->requested;
    ASSERT_EQ(frame->setAttrString(CString("width"), CString("0.09"), true), nullptr);
    render();
    EXPECT_FALSE(frame->prepareDraw());
    const CRectD after = frame->clip(frame->pieceClips[2][2])->requested;
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(red(10, 10), 0);
}

// Every piece shows its image: corners once in their corner, edges repeated
// along their piece, the centre filled with the colour and shade of image
// 5's first layer.
TEST_F(FrameTest, EachPieceShowsItsImageAndTheCentreTheFillOfImageFive)
{
    ASSERT_NE(buildFrame("40", "30"), nullptr);
    render();
    struct Probe {
        int x, y, image;
    } probes[] = {{0, 0, 6},  {9, 7, 6},   {36, 0, 7},  {39, 7, 7},  {0, 24, 4}, {39, 29, 5},
                  {10, 0, 3}, {35, 7, 3},  {10, 24, 0}, {35, 29, 0}, {0, 8, 1},  {9, 23, 1},
                  {36, 8, 2}, {39, 23, 2}, {20, 15, 5}, {10, 8, 5},  {35, 23, 5}};
    for (const Probe& p : probes)
        EXPECT_EQ(red(10 + p.x, 10 + p.y), nineShade(p.image)) << p.x << ", " << p.y;
    EXPECT_EQ(red(9, 10), 0);
    EXPECT_EQ(red(50, 10), 0);
    EXPECT_EQ(red(10, 40), 0);
}

// An edge 6 pixels wide in a top piece of 20 is drawn at 0, 6, 12 and 18,
// the last copy cut at the piece's end.
TEST_F(FrameTest, EdgesRepeatFromTheirPiecesStartAndAreCutAtItsEnd)
{
    std::vector<ImageShape> images = ninePieces();
    images[3].shadeAt = [](int32_t x, int32_t) { return x == 0 ? 131 : 130; };
    addImageSet("striped", images);
    ASSERT_NE(buildFrame("34", "30", {{"image-set", "shared::striped"}}), nullptr);
    render();
    std::vector<int> expected(20, 130);
    for (int x : {0, 6, 12, 18})
        expected[x] = 131;
    EXPECT_EQ(reds(20, 12, 20), expected);
    EXPECT_EQ(red(40, 12), nineShade(7));
}

// Without borders the frame fills its rectangle with image 5's colour, and
// without image 5 it draws nothing at all.
TEST_F(FrameTest, WithoutBordersOnlyTheFillIsDrawn)
{
    CFrame* frame = buildFrame("40", "30", {{"has-borders", "0"}});
    ASSERT_NE(frame, nullptr);
    render();
    EXPECT_EQ(red(10, 10), nineShade(5));
    EXPECT_EQ(red(49, 39), nineShade(5));
    EXPECT_EQ(red(50, 40), 0);
    TearDown();
    SetUp();
    addImageSet("nofill", {{6, 10, 8, 160}});
    frame = buildFrame("40", "30", {{"has-borders", "0"}, {"image-set", "shared::nofill"}});
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->prepareDraw());
}

// A fixed frame lies over its Clip rectangle, which a spread widens beyond
// the Total rectangle: the pieces start at the Clip's corner.
TEST_F(FrameTest, AFixedFrameCoversItsClipRectangle)
{
    CFrame* frame = buildFrame("40", "30", {{"is-fixed-frame", "1"}, {"spread", "4"}});
    ASSERT_NE(frame, nullptr);
    render();
    const CRectD& visible = frame->area->clip();
    ASSERT_GT(visible.width, 40);
    const CRectD topLeft = frame->clip(frame->pieceClips[0][0])->requested;
    EXPECT_DOUBLE_EQ(topLeft.x, visible.x);
    EXPECT_DOUBLE_EQ(topLeft.y, visible.y);
    const CRectD bottomRight = frame->clip(frame->pieceClips[2][2])->requested;
    EXPECT_DOUBLE_EQ(bottomRight.x + bottomRight.width, visible.x + visible.width);
    EXPECT_DOUBLE_EQ(bottomRight.y + bottomRight.height, visible.y + visible.height);
    EXPECT_EQ(red(int(visible.x), int(visible.y)), nineShade(6));
}

// A new image range (here larger corners) is cut into new pieces before it
// is drawn, without waiting for a layout change.
TEST_F(FrameTest, ANewImageRangeIsCutIntoNewPiecesBeforeItIsDrawn)
{
    std::vector<ImageShape> images = ninePieces();
    for (ImageShape shape : ninePieces()) {
        shape.index += 8;
        if (shape.index - 8 >= 4) {
            shape.width = 16;
            shape.height = 12;
        }
        images.push_back(shape);
    }
    addImageSet("ranged", images, {{"large", 8}});
    CFrame* frame = buildFrame("40", "30", {{"image-set", "shared::ranged"}});
    ASSERT_NE(frame, nullptr);
    render();
    EXPECT_DOUBLE_EQ(piece(frame, 0, 0).width, 10);
    ASSERT_EQ(frame->setAttrString(CString("image-set-range"), CString("large"), true), nullptr);
    render();
    EXPECT_DOUBLE_EQ(piece(frame, 0, 0).width, 16);
    EXPECT_DOUBLE_EQ(piece(frame, 0, 0).height, 12);
    EXPECT_EQ(red(10 + 15, 10 + 11), nineShade(6));
}

} // namespace zul::buttons_test
