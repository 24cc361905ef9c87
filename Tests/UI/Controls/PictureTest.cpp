/*
 * Checks how a picture turns alignment words and crop text into numbers and a clip. Each row
 * builds a new main window at scale 1.25, adds one picture, runs a layout update and compares its
 * members. A row without a crop stops at clip 1, while a cropped one goes on to compare its clip's
 * rectangle with the view's.
 */
#include "ResizeTestSupport.h"

#include "UI/Controls/CPicture.h"
#include "UI/Layout/CViewArea.h"

#ifndef _WIN32

namespace zul::controls_test {
namespace {

using Picture = ResizeTest;

// Only the exact words choose the far edge or the centre; the crop insets
// are unscaled border texts and give the picture a clip of its own, inside
// the view's rectangle.
TEST_F(Picture, AlignmentWordsAndCropInsets)
{
    // Alignment is -1 for left or top, 0 for the centre and 1 for right or bottom; the capital in
    // "Right" makes it no match, so it stays -1. Insets are the text times 1.25: TB2 gives 2.5, L4
    // gives 5.
    struct Row {
        Attrs attrs;
        int32_t alignH, alignV;
        bool cropped;
        double left, top, right, bottom;
    } rows[] = {
        {{{"pic-alignment-h", "center"}, {"pic-alignment-v", "bottom"}}, 0, 1, false, 0, 0, 0, 0},
        {{{"pic-alignment-h", "Right"}, {"pic-alignment-v", "center"}}, -1, 0, false, 0, 0, 0, 0},
        {{{"pic-alignment-h", "right"}, {"crop", "0"}}, 1, -1, false, 0, 0, 0, 0},
        {{{"crop", "TB2"}}, -1, -1, true, 0, 2.5, 0, 2.5},
        {{{"crop", "L4 R1"}}, -1, -1, true, 5, 0, 1.25, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.attrs.back().second);
        // The framework has already run SetUp, so each row first tears that down.
        TearDown();
        SetUp();
        ASSERT_EQ(buildMain({{"min-window-width", "100"}}, true, 1.25), "");
        Attrs attrs{{"placement", "overlay"},  {"alignment-h", "left"}, {"alignment-v", "top"},
                    {"outer-border", "L8 T8"}, {"width", "40"},         {"height", "20"}};
        attrs.insert(attrs.end(), row.attrs.begin(), row.attrs.end());
        ASSERT_EQ(build(node("ui:picture", "picture", attrs), "ui.main"), "");
        auto* picture = dynamic_cast<CPicture*>(view("ui.main.picture"));
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(linesOf(m_main->area->update()), std::vector<std::string>{});
        EXPECT_EQ(picture->alignmentH, row.alignH);
        EXPECT_EQ(picture->alignmentV, row.alignV);
        ASSERT_EQ(picture->isCropped, row.cropped);
        EXPECT_EQ(picture->cropLeft, row.left);
        EXPECT_EQ(picture->cropTop, row.top);
        EXPECT_EQ(picture->cropRight, row.right);
        EXPECT_EQ(picture->cropBottom, row.bottom);
        if (!row.cropped) {
            EXPECT_EQ(picture->pictureClip, 1) << "the view's rectangle";
            continue;
        }
        const CRectD& total = picture->area->total();
        const CRectD& own = picture->clip(picture->pictureClip)->requested;
        EXPECT_DOUBLE_EQ(own.x, total.x + row.left);
        EXPECT_DOUBLE_EQ(own.y, total.y + row.top);
        // 50 is 40 * 1.25 and 25 is 20 * 1.25. The last row leaves 50 - 5 - 1.25 = 43.75 across.
        EXPECT_DOUBLE_EQ(own.width, 50 - row.left - row.right);
        EXPECT_DOUBLE_EQ(own.height, 25 - row.top - row.bottom);
    }
}

} // namespace
} // namespace zul::controls_test

#endif
