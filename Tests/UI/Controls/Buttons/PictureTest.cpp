#include "ButtonsTestSupport.h"

#include "UI/Controls/CGlobalTexture.h"
#include "UI/Controls/CGradient.h"
#include "UI/Controls/CPicture.h"

namespace zul::buttons_test {

namespace {

class PictureDrawing : public ControlsViewTest {
protected:
    void SetUp() override
    {
        ControlsViewTest::SetUp();
        // 0: 10 x 4 with a marked first column; 1: 11 x 4; 2: 25 x 16;
        // the range "wide" starts at 2.
        addImageSet(
            "pictures",
            {{0, 10, 4, 200, [](int32_t x, int32_t) { return x == 0 ? 201 : 200; }}, {1, 11, 4, 210}, {2, 25, 16, 220}},
            {{"narrow", 1}, {"wide", 2}});
    }
    CPicture* buildPicture(const char* x, const char* width, Attrs more = {})
    {
        Attrs attrs{{"placement", "overlay"},
                    {"alignment-h", "left"},
                    {"alignment-v", "top"},
                    {"outer-border", std::string("L") + x + " T10"},
                    {"width", width},
                    {"height", "20"},
                    {"image-set", "shared::pictures"}};
        attrs.insert(attrs.end(), more.begin(), more.end());
        EXPECT_EQ(buildRoot({node("ui:picture", "picture", attrs)}), "");
        return dynamic_cast<CPicture*>(view("ui.root.picture"));
    }
};

} // namespace

// Copies sit at the position plus whole image widths, the last one cut by
// the picture's rectangle.
TEST_F(PictureDrawing, ATileRepeatsAcrossThePictureAndIsCutAtItsEdge)
{
    ASSERT_NE(buildPicture("10", "35", {{"is-tiling-x", "1"}}), nullptr);
    render();
    std::vector<int> expected(36, 200);
    for (int x : {0, 10, 20, 30})
        expected[x] = 201;
    expected[35] = 0;
    EXPECT_EQ(reds(10, 11, 36), expected);
    EXPECT_EQ(red(10, 14), 0) << "not repeated down";
}

// Centred 11 pixels in 20 from x = 100: 104.5 is drawn at 105.
TEST_F(PictureDrawing, ACentredPositionRoundsHalfAwayFromZero)
{
    CPicture* picture = buildPicture("100", "20", {{"pic-alignment-h", "center"}, {"image-set-range", "narrow"}});
    ASSERT_NE(picture, nullptr);
    render();
    EXPECT_EQ(picture->imagePosition.x, 105);
    EXPECT_EQ(red(104, 11), 0);
    EXPECT_EQ(red(105, 11), 210);
    EXPECT_EQ(red(115, 11), 210);
    EXPECT_EQ(red(116, 11), 0);
}

// The compact size is the image's, in unscaled units.
TEST_F(PictureDrawing, TheCompactSizeIsTheImagesSizeUnscaled)
{
    CPicture* picture = buildPicture("10", "40", {{"image-set-range", "wide"}});
    ASSERT_NE(picture, nullptr);
    setScale(1.25);
    ASSERT_EQ(linesOf(picture->updateCompactSize()), std::vector<std::string>{});
    EXPECT_DOUBLE_EQ(picture->getAttrDouble(CString("compact-width"), -1), 20.0);
    EXPECT_DOUBLE_EQ(picture->getAttrDouble(CString("compact-height"), -1), 12.8);
}

// A right-aligned picture given another range is aligned anew before it is
// drawn, so its far edge stays at the view's.
TEST_F(PictureDrawing, ANewRangeIsAlignedBeforeItIsDrawn)
{
    CPicture* picture = buildPicture("10", "40", {{"pic-alignment-h", "right"}});
    ASSERT_NE(picture, nullptr);
    render();
    EXPECT_EQ(picture->imagePosition.x, 40);
    ASSERT_EQ(picture->setAttrString(CString("image-set-range"), CString("narrow"), true), nullptr);
    render();
    EXPECT_EQ(picture->imagePosition.x, 39);
    EXPECT_EQ(red(49, 11), 210);
    EXPECT_EQ(red(38, 11), 0);
}

// The gradient draws the band it makes for its height, whatever image set
// it is given.
TEST_F(PictureDrawing, TheGradientDrawsItsOwnBand)
{
    EXPECT_EQ(buildRoot({node("ui:overlay-gradient", "gradient",
                              {{"placement", "overlay"},
                               {"width", "full"},
                               {"height", "full"},
                               {"image-set", "shared::pictures"},
                               {"is-tiling-x", "1"}})},
                        64, 100),
              "");
    auto* gradient = dynamic_cast<CGradient*>(view("ui.root.gradient"));
    ASSERT_NE(gradient, nullptr);
    render();
    EXPECT_EQ(gradient->gradient.builtHeight(), 100);
    EXPECT_EQ(gradient->imageSet, &gradient->gradient.imageSet());
    EXPECT_EQ(red(0, 0), 0);
    EXPECT_EQ(red(40, 50), 255);
}

// The light's centre sits at pos-x times the window's width; a view 40
// pixels further right sees it 10 pixels further right.
TEST_F(PictureDrawing, TheGlobalLightIsAnchoredToTheWindow)
{
    for (int shift : {0, 40}) {
        SCOPED_TRACE(shift);
        TearDown();
        SetUp();
        addImageSet("light", {{0, 400, 20, 90}});
        EXPECT_EQ(buildRoot({node("ui:overlay-global-light", "light",
                                  {{"placement", "overlay"},
                                   {"width", "full"},
                                   {"height", "full"},
                                   {"outer-border", "L" + std::to_string(shift)},
                                   {"image-set", "shared::light"},
                                   {"pos-x", "0.5"},
                                   {"pos-y", "0"}})},
                            1000, 100),
                  "");
        auto* light = dynamic_cast<CGlobalTexture*>(view("ui.root.light"));
        ASSERT_NE(light, nullptr);
        render();
        EXPECT_EQ(light->imagePosition.x, shift == 0 ? 300 : 310);
        EXPECT_EQ(light->imagePosition.y, -10);
    }
}

} // namespace zul::buttons_test
