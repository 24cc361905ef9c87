#include "Graphics/BitmapTestSupport.h"
#include "Graphics/CColor.h"
#include "Graphics/CImageLayer.h"
#include "LampMeterSupport.h"
#include "Support/PngWriter.h"
#include "UI/Layout/CViewArea.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace zul::meters_test {
namespace {

// The meter's pixels out of the window: x0, y0 and the size in window
// pixels.
struct Cut {
    int x = 0, y = 0, width = 0, height = 0;
};

std::vector<uint32_t> pixelsOf(const CLinearBitmap& image, const Cut& cut)
{
    std::vector<uint32_t> pixels;
    for (int y = cut.y; y < cut.y + cut.height; ++y)
        for (int x = cut.x; x < cut.x + cut.width; ++x) {
            uint32_t p = 0;
            std::memcpy(&p, image.pixelAt(x, y), 4);
            pixels.push_back(p);
        }
    return pixels;
}

// FNV-1a over the pixels, the golden form of a picture.
uint32_t hashOf(const std::vector<uint32_t>& pixels)
{
    uint32_t h = 2166136261u;
    for (uint32_t p : pixels)
        for (int b = 0; b < 4; ++b) {
            h ^= (p >> (8 * b)) & 0xFFu;
            h *= 16777619u;
        }
    return h;
}

bool savePng(const std::vector<uint32_t>& pixels, const Cut& cut, const std::string& path)
{
    CLinearBitmap bitmap;
    if (bitmap.resize(cut.width, cut.height))
        return false;
    for (int y = 0; y < cut.height; ++y)
        std::memcpy(bitmap.pixelAt(0, y), &pixels[static_cast<size_t>(y) * cut.width],
                    4 * static_cast<size_t>(cut.width));
    return test::PngWriter::write(bitmap, path);
}

class LevelMeterPixels : public LampMeterTest {
protected:
    // Two channels at -12 and -3 dB (peaks -6 and 0) on a 20 x 100 meter at
    // (x, y), painted; the meter's pixels.
    std::vector<uint32_t> paintTwoChannels(double scale, int x, int y, Attrs extra = {})
    {
        setScale(scale);
        build(extra, 20, 100, x, y);
        if (!meter)
            return {};
        for (int i = 0; i < 4; ++i) {
            level(0, -12, -6, 1.0 + 0.1 * i);
            level(1, -3, 0, 1.0 + 0.1 * i);
        }
        render();
        render();
        CLinearBitmap image;
        windowImage(image);
        const CRectD& total = meter->area->total();
        cut = Cut{static_cast<int>(std::lround(total.x)), static_cast<int>(std::lround(total.y)),
                  static_cast<int>(std::lround(total.width)), static_cast<int>(std::lround(total.height))};
        return pixelsOf(image, cut);
    }

    uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) const
    {
        // Colour only: the window's tiles keep no alpha of their own.
        return pixels[static_cast<size_t>(y) * cut.width + x] & 0x00FFFFFFu;
    }

    static uint32_t rgbOf(const CColor& color, int shade)
    {
        return (uint32_t(color.red[shade]) << 16) | (uint32_t(color.green[shade]) << 8) | uint32_t(color.blue[shade]);
    }

    Cut cut;
};

// The lamp image of 4-pixel lamps on a 3-pixel bar: grey 160 round an inner
// column shaded 255, 224, 192; the row towards the lower lamp stays grey.
TEST_F(LevelMeterPixels, theLampLayer)
{
    ASSERT_NE(build({}, 3, 100), nullptr);
    level(0, -20, -20);
    render();
    ASSERT_EQ(meter->lampWidth, 3);
    ASSERT_EQ(meter->lampHeight, 4);
    CLinearBitmap lamp;
    ASSERT_EQ(lamp.resize(3, 4), nullptr);
    test::fill(lamp, 0, 0);
    lamp.drawImageLayer(*meter->lampImages[0], 0, 0, CRectI{0, 0, 3, 4}, test::identityColor(), 1.0);
    std::vector<int> shades;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            shades.push_back(test::valueAt(lamp, x, y));
    EXPECT_EQ(shades, (std::vector<int>{160, 255, 160, 160, 224, 160, 160, 192, 160, 160, 160, 160}));
    EXPECT_TRUE(test::PngWriter::write(lamp, "levelmeter-lamp.png"));
}

// Two channels at -12 and -3 dB: lit lamps show their zone colour in full
// (green at the bottom of the sequence), the lamps above at a tenth; the
// pictures are the same wherever the meter lies across the window's tiles.
TEST_F(LevelMeterPixels, twoChannelsAt1And125)
{
    const double scales[] = {1.0, 1.25};
    const uint32_t golden[] = {243600457u, 1647817709u};
    for (int run = 0; run < 2; ++run) {
        const double scale = scales[run];
        SCOPED_TRACE(scale);
        if (run > 0) {
            TearDown();
            SetUp();
        }
        const std::vector<uint32_t> pixels = paintTwoChannels(scale, 10, 10);
        ASSERT_FALSE(pixels.empty());
        const int a = meter->lampHeight;
        const int height = cut.height;
        for (int bar = 0; bar < 2; ++bar) {
            const double u = meter->lampCoordinate(bar == 0 ? -12.0 : -3.0);
            const int x = meter->getLampPosition(bar, 0, false).x + 1;
            for (int lamp = 0; lamp + 1 <= static_cast<int>(std::floor(u)); ++lamp) {
                const int top = height - (lamp + 1) * a;
                EXPECT_EQ(at(pixels, x, top), rgbOf(*meter->lampColors[lamp], 255)) << bar << " " << lamp;
            }
            // A lamp well above the level: a tenth of its colour.
            const int dark = meter->lampCount - 1;
            const uint32_t full = rgbOf(*meter->lampColors[dark], 255);
            const uint32_t shown = at(pixels, x, height - (dark + 1) * a);
            EXPECT_NE(shown, full);
            EXPECT_NEAR(double((shown >> 16) & 0xFF), ((full >> 16) & 0xFF) * 0.1, 2.0);
        }
        // Zone colours: the bottom lamp is the sequence's first step, the
        // top lamp its last.
        EXPECT_EQ(rgbOf(*meter->lampColors[0], 255), 0x00FC10u);
        EXPECT_EQ(rgbOf(*meter->lampColors[meter->lampCount - 1], 255), 0xFC0010u);
        char name[64];
        std::snprintf(name, sizeof name, "levelmeter-two-channels-%.2f.png", scale);
        EXPECT_TRUE(savePng(pixels, cut, name));
        const uint32_t hash = hashOf(pixels);
        EXPECT_EQ(hash, golden[run]) << "the picture changed: see " << name;

        unbuild();
        const std::vector<uint32_t> moved = paintTwoChannels(scale, 117, 30);
        EXPECT_TRUE(moved == pixels) << "across the tiles";
    }
}

// Density mode: the histogram of a level that moved from -30 to -6 dB over
// half a second.
TEST_F(LevelMeterPixels, densityMode)
{
    const uint32_t goldenHash = 2153864005u;
    std::vector<uint32_t> pictures[2];
    const int places[2][2] = {{10, 10}, {117, 30}};
    for (int run = 0; run < 2; ++run) {
        build({{"is-density-mode", "true"}, {"is-peak-shown", "false"}}, 20, 100, places[run][0], places[run][1]);
        ASSERT_NE(meter, nullptr);
        // Laid out first: histograms start afresh when the lamp count
        // changes.
        level(0, -30, -6, 0.95);
        level(1, -18, -6, 0.95);
        render();
        for (int i = 0; i <= 10; ++i) {
            level(0, -30 + 2.4 * i, -6, 1.0 + 0.05 * i);
            level(1, -18, -6, 1.0 + 0.05 * i);
        }
        render();
        render();
        CLinearBitmap image;
        windowImage(image);
        const CRectD& total = meter->area->total();
        cut = Cut{static_cast<int>(std::lround(total.x)), static_cast<int>(std::lround(total.y)),
                  static_cast<int>(std::lround(total.width)), static_cast<int>(std::lround(total.height))};
        pictures[run] = pixelsOf(image, cut);
        unbuild();
    }
    EXPECT_TRUE(pictures[0] == pictures[1]) << "across the tiles";
    EXPECT_TRUE(savePng(pictures[0], cut, "levelmeter-density.png"));
    const uint32_t hash = hashOf(pictures[0]);
    EXPECT_EQ(hash, goldenHash) << "the picture changed: see levelmeter-density.png";
}

} // namespace
} // namespace zul::meters_test
