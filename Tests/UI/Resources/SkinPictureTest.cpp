/*
 * Draws the built-in skin into a single bitmap and writes it to skin.png. SetUp builds the skin
 * tree and the swatches, then sizes and clears the bitmap; the test paints text lines, swatch
 * squares and overlays into separate bands of it. The checks ask whether pixels changed and
 * whether drawing a swatch entry logged anything, so exact shapes and colours have to be judged
 * from the picture.
 */
#include "Graphics/BitmapTestSupport.h"
#include "Graphics/CImageSet.h"
#include "Graphics/CLinearBitmap.h"
#include "Graphics/CPalette.h"
#include "Graphics/EmbeddedDataSet.h"
#include "ResourcesTestSupport.h"
#include "Support/PngWriter.h"
#include "UI/Layout/CRectD.h"
#include "UI/Resources/CColorSwatch.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CGradientImage.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Resources/CPaletteObject.h"
#include "UI/Resources/SkinTree.h"

#include <cmath>

namespace zul {
namespace {

using test::ResourcesTest;

const char16_t kSample[] = u"Gain 12.5 dB  Freq 1.2 kHz  \u00c5\u00df\u00f1 \u03a9\u03a3\u03c0\u00b5 fg";
// The array size includes the terminating zero, hence the 1 taken off.
constexpr int kSampleLength = static_cast<int>(sizeof(kSample) / sizeof(kSample[0])) - 1;
const double kScales[] = {0.8, 1.0, 1.25};
constexpr int kColumnWidth = 420;
constexpr int kLineHeight = 28;

// Tells whether something was drawn in the band. It compares the first channel alone, so the
// background must be uniform there, and the band has to lie inside the bitmap because it is not
// clipped here.
bool changedIn(const CLinearBitmap& bitmap, const CRectI& band, uint8_t background)
{
    for (int y = band.y; y < band.y + band.height; ++y)
        for (int x = band.x; x < band.x + band.width; ++x)
            if (bitmap.pixelAt(x, y)[0] != background)
                return true;
    return false;
}

class SkinPicture : public ResourcesTest {
protected:
    void SetUp() override
    {
        ResourcesTest::SetUp();
        ASSERT_OK(buildSkinTree(*shared));
        ASSERT_OK(buildSkinSwatches(*shared));
        // Ten text lines of 28 take 280 rows. The remaining 260 hold the swatches from row 288 and
        // the overlays from row 380, whose height of 160 ends exactly at 540.
        ASSERT_EQ(bitmap.resize(3 * kColumnWidth, 10 * kLineHeight + 260), nullptr);
        test::fill(bitmap, 0);
        palette = dynamic_cast<CPaletteObject*>(shared->findObject(CString("shared::pal.Default")))->dataSet();
    }

    // One line per font file and style at each scale, a column per scale;
    // the fonts at other scales than the tree's are loaded on their own.
    void drawTextLines()
    {
        const CColor white = test::identityColor();
        for (int column = 0; column < 3; ++column)
            for (int font = 0; font < 5; ++font)
                for (int bold = 0; bold < 2; ++bold) {
                    std::string name =
                        std::string("../../../Gfx/Fonts/") + kSkinFonts[font] + (bold ? "_b" : "") + ".fnt";
                    CFont scaled(kScales[column]);
                    // A failed load leaves this helper but not the test, which goes on with the
                    // swatches.
                    ASSERT_OK(loadEmbeddedDataSet(scaled, CString(name.c_str())));
                    const int top = (font * 2 + bold) * kLineHeight;
                    // ascent is in unscaled pixels and must be scaled here: 14 at 1.25 is 17.5,
                    // which puts the baseline 18 below the top.
                    const int baseline = top + static_cast<int>(std::lround(scaled.ascent * kScales[column]));
                    const CRectI clip = test::rect(column * kColumnWidth, top, kColumnWidth, kLineHeight);
                    scaled.drawText(bitmap, kSample, kSampleLength, clip.x + 4, baseline, clip, white, 1.0);
                    EXPECT_TRUE(changedIn(bitmap, clip, 0)) << name << " at " << kScales[column];
                }
    }

    // Every entry of every built-in swatch as a square in its Default colour.
    void drawSwatches(int top)
    {
        int y = top;
        for (const char* path : {"shared::color-swatch", "shared::color-swatch-spectrum",
                                 "shared::color-swatch-csurface", "shared::cs-color-swatch"}) {
            auto* swatch = dynamic_cast<CColorSwatch*>(shared->findObject(CString(path)));
            ASSERT_NE(swatch, nullptr);
            int x = 4;
            for (auto entry = swatch->colorNames().begin(); entry; ++entry, x += 22) {
                // Cleared for each entry, so a line found afterwards belongs to this entry's
                // colour.
                log->lines.clear();
                bitmap.fillRect(test::rect(x, y, 18, 18), *palette->getColor(entry.value(), 0.0), 128, 1.0);
                EXPECT_TRUE(log->lines.empty()) << path << " " << entry.key();
            }
            y += 22;
        }
    }

    // The light anchored at a third of the window's width and the gradient
    // band tiled over a 300-pixel-wide view, both in their palette colours.
    void drawOverlays(int top)
    {
        CImageSet* lightSet =
            dynamic_cast<CImageSetObject*>(shared->findObject(CString("shared::is.globallight")))->dataSet();
        const CImageLayer* light = lightSet->image(0)->layers[0];
        const CRectD window = test::area(0, 0, bitmap.width(), bitmap.height());
        const CRectD view = test::area(420, top, 600, 160);
        CGlobalLightPlacement placement;
        placement.posX = 0.5;
        placement.posY = 0.8;
        int32_t px = 420, py = top;
        placement.place(view, window, light->geometry.fullWidth, light->geometry.fullHeight, px, py);
        const CRectI viewClip = test::rect(420, top, 600, 160);
        bitmap.drawImageLayer(*light, px, py, viewClip, *palette->getColor(CString("Default"), 0.0), 1.0);
        EXPECT_TRUE(changedIn(bitmap, viewClip, 0));
        CGradientImage gradient;
        ASSERT_TRUE(gradient.update(test::area(1040, top, 160, 160)));
        const CRectI bandClip = test::rect(1040, top, 160, 160);
        // Tiles start every kWidth pixels from the left edge, and the clip cuts off what the last
        // one has too much.
        for (int x = bandClip.x; x < bandClip.x + bandClip.width; x += CGradientImage::kWidth)
            bitmap.drawImageLayer(*gradient.layer(), x, top, bandClip, test::identityColor(), 0.8);
        EXPECT_TRUE(changedIn(bitmap, bandClip, 0));
    }

    CLinearBitmap bitmap;
    // Borrowed from the Default palette object in the tree, so it is valid until TearDown destroys
    // the root.
    const CPalette* palette = nullptr;
};

TEST_F(SkinPicture, theWholeSkinDrawsTextSwatchesAndOverlays)
{
    ASSERT_NE(palette, nullptr);
    drawTextLines();
    const int top = 10 * kLineHeight + 8;
    drawSwatches(top);
    drawOverlays(top + 92);
    EXPECT_TRUE(test::PngWriter::write(bitmap, "skin.png"));
}

} // namespace
} // namespace zul
