/*
 * Tests two overlays drawn over a view. The gradient is a narrow band whose coverage rises to a
 * middle row and falls again; it is rebuilt only when the view's height changes enough, and one
 * test draws it into a bitmap. The light is an image placed relative to the window, shifted by
 * part of the view's own offset, with its position read from attributes.
 */
#include "Graphics/CColor.h"
#include "Graphics/CLinearBitmap.h"
#include "ResourcesTestSupport.h"
#include "UI/Layout/CRectD.h"
#include "UI/Resources/CGradientImage.h"

#include <cmath>

namespace zul {
namespace {

using test::ResourcesTest;

TEST(GradientImage, rowsRiseToTheMiddleAndFallBack)
{
    uint8_t coverage[100];
    CGradientImage::rowCoverage(100, coverage);
    EXPECT_EQ(coverage[0], 0);
    EXPECT_EQ(coverage[1], 5);
    EXPECT_EQ(coverage[49], 250);
    EXPECT_EQ(coverage[50], 255);
    EXPECT_EQ(coverage[51], 250);
    EXPECT_EQ(coverage[99], 5);
    // An odd height peaks on its middle row; no row wraps below zero.
    uint8_t odd[7];
    CGradientImage::rowCoverage(7, odd);
    // From 255 at index 4 the values drop by 64 a row: 191, 127, 63. A fourth step would give -1,
    // which as a byte would wrap to 255; row 0 holds 0 instead.
    EXPECT_EQ((std::vector<int>(odd, odd + 7)), (std::vector<int>{0, 63, 127, 191, 255, 191, 127}));
    CGradientImage::rowCoverage(0, coverage);
}

// update returns true only when it rebuilds the band. From 100, heights of 101 and 99.4 are close
// enough to keep it, while 102 is not. The band stays 32 wide for a view of 300, and a height of
// 800 is capped at 512.
TEST(GradientImage, aBandIsMadeForTheHeightAndKeptForOnePixelChanges)
{
    CGradientImage gradient;
    EXPECT_EQ(gradient.builtHeight(), 0);
    ASSERT_NE(gradient.imageSet().image(0), nullptr);
    EXPECT_EQ(gradient.layer(), gradient.imageSet().image(0)->layers[0]);
    EXPECT_TRUE(gradient.update(test::area(0, 0, 300, 100)));
    EXPECT_EQ(gradient.builtHeight(), 100);
    EXPECT_EQ(gradient.layer()->geometry.fullWidth, 32);
    EXPECT_EQ(gradient.layer()->geometry.fullHeight, 100);
    EXPECT_EQ(gradient.layer()->bytesPerPixel, 2);
    EXPECT_FALSE(gradient.update(test::area(0, 0, 300, 101)));
    EXPECT_EQ(gradient.builtHeight(), 100);
    EXPECT_FALSE(gradient.update(test::area(0, 0, 300, 99.4)));
    EXPECT_TRUE(gradient.update(test::area(0, 0, 300, 102)));
    EXPECT_EQ(gradient.builtHeight(), 102);
    EXPECT_TRUE(gradient.update(test::area(0, 0, 300, 800)));
    EXPECT_EQ(gradient.builtHeight(), 512);
    EXPECT_EQ(gradient.layer()->geometry.fullHeight, 512);
    // Heights that are no number or negative make an empty band.
    EXPECT_TRUE(gradient.update(test::area(0, 0, 300, std::nan(""))));
    EXPECT_EQ(gradient.builtHeight(), 0);
    // A negative height also asks for an empty band, which is what is already there, so nothing is
    // rebuilt.
    EXPECT_FALSE(gradient.update(test::area(0, 0, 300, -50)));
}

TEST(GradientImage, theBandDrawsAtTheBrightestShadeWithTheRowsCoverage)
{
    CGradientImage gradient;
    ASSERT_TRUE(gradient.update(test::area(0, 0, 32, 100)));
    CLinearBitmap bitmap;
    ASSERT_EQ(bitmap.resize(32, 100), nullptr);
    // The drawing blends with what is there, so every pixel starts from zero.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 32; ++x)
            for (int i = 0; i < 4; ++i)
                bitmap.pixelAt(x, y)[i] = 0;
    // Each shade's colour equals its own number, so a pixel drawn at full coverage reveals which
    // shade was used.
    CColor white;
    for (int shade = 0; shade < CColor::kShades; ++shade)
        white.red[shade] = white.green[shade] = white.blue[shade] = static_cast<uint8_t>(shade);
    bitmap.drawImageLayer(*gradient.layer(), 0, 0, CRectI{0, 0, 32, 100}, white, 1.0);
    EXPECT_EQ(bitmap.pixelAt(7, 0)[0], 0);
    EXPECT_EQ(bitmap.pixelAt(7, 50)[0], 255);
    EXPECT_EQ(bitmap.pixelAt(31, 25)[0], bitmap.pixelAt(0, 25)[0]);
    // Row 25 lies halfway between row 0 and the peak at row 50, so about half of 255 is expected,
    // with room for rounding.
    EXPECT_GT(bitmap.pixelAt(7, 25)[0], 100);
    EXPECT_LT(bitmap.pixelAt(7, 25)[0], 160);
}

TEST(GlobalLight, theLightIsAnchoredToTheWindowWithAQuarterOfTheViewsOffset)
{
    CGlobalLightPlacement light;
    light.posX = 0.5;
    light.posY = 0.0;
    const CRectD window = test::area(0, 0, 1000, 600);
    int32_t px = 0, py = 0;
    light.place(test::area(0, 0, 200, 100), window, 400, 300, px, py);
    // Half the window's width less half the image's: 500 - 200 = 300. Vertically 0 - 150 = -150.
    EXPECT_EQ(px, 300);
    EXPECT_EQ(py, -150);
    // The same view 40 pixels to the right: its picture starts at 40.
    px = 40;
    py = 0;
    light.place(test::area(40, 0, 200, 100), window, 400, 300, px, py);
    // A quarter of the view's offset is added to the earlier result: 300 + 40 / 4 = 310.
    EXPECT_EQ(px, 310);
    // Halves round away from zero: an image 1 pixel wide at the window's left
    // edge starts at round(-0.5) = -1.
    light.posX = 0.0;
    px = py = 0;
    light.place(test::area(0, 0, 10, 10), window, 1, 0, px, py);
    EXPECT_EQ(px, -1);
}

TEST_F(ResourcesTest, aLightWithoutPositionTracesAndUsesZero)
{
    CObject* view = nullptr;
    ASSERT_EQ(build(*shared, "core:object", "light", {{"pos-y", "0.25"}}, &view), "");
    CGlobalLightPlacement light;
    // Starts at a value other than zero, so reading 0.0 afterwards proves that read() wrote it.
    light.posX = 9.0;
    light.read(*view);
    EXPECT_EQ(light.posX, 0.0);
    EXPECT_EQ(light.posY, 0.25);
    EXPECT_TRUE(log->contains("attr not found: pos-x (double)"));
    EXPECT_FALSE(log->contains("pos-y"));
}

} // namespace
} // namespace zul
