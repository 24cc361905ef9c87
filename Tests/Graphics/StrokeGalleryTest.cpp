/*
 * Strokes a curve with the embedded brushes at three scales, and draws opacity ramps through
 * fillRect, drawImageLayer and blendRect, then checks the resulting pixels. Both tests also write
 * their bitmap as a PNG, and the second decodes an encoded copy to compare it with the bitmap. The
 * brushes come from the resource table that the fixture registers for the suite.
 */
#include "BitmapTestSupport.h"
#include "Core/CResourceIndex.h"
#include "Graphics/CBrushSet.h"
#include "Graphics/CImageLayer.h"
#include "Graphics/EmbeddedDataSet.h"
#include "GraphicsTestSupport.h"
#include "Support/PngWriter.h"

#include "skinResources.h"

#include <zlib.h>

#include <cmath>
#include <vector>

namespace zul {
namespace {

using test::fill;
using test::rect;

constexpr int kCellWidth = 128;
constexpr int kCellHeight = 64;

class StrokeGallery : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(CResourceIndex::addTable(skinResources)); }
    static void TearDownTestSuite() { CResourceIndex::clear(); }
};

// A response curve across a cell: a bell around the middle.
std::vector<CPointD> curve(int cellX, int cellY)
{
    std::vector<CPointD> points;
    for (int i = 0; i <= 60; ++i) {
        const double t = i / 60.0;
        const double bell = std::exp(-std::pow((t - 0.5) * 5.0, 2.0));
        // Leaves 4 pixels free at the sides and 12 above and below. At t = 0.5 the bell is 1 and y
        // is cellY + 12; at the ends it is about 0.002, so y is close to cellY + 52.
        points.push_back({cellX + 4 + t * (kCellWidth - 8), cellY + kCellHeight - 12 - bell * (kCellHeight - 24)});
    }
    return points;
}

// Decodes what PngWriter wrote (one IDAT) back into its raw rows.
std::vector<uint8_t> inflatedRows(const std::vector<uint8_t>& png, size_t rawSize)
{
    // The signature takes 8 bytes and the IHDR chunk 25, so the next chunk's big-endian length
    // starts at 33, its type at 37 and its data at 41. This holds only while IDAT directly follows
    // IHDR.
    const uint32_t length = png[33] << 24 | png[34] << 16 | png[35] << 8 | png[36];
    std::vector<uint8_t> raw(rawSize);
    // Goes in as the buffer's capacity and comes back as the number of bytes written.
    uLongf size = static_cast<uLongf>(rawSize);
    EXPECT_EQ(uncompress(raw.data(), &size, png.data() + 41, length), Z_OK);
    EXPECT_EQ(size, rawSize);
    return raw;
}

// Each brush (rows) at each UI scale (columns): the curve of a view.
TEST_F(StrokeGallery, strokesACurveWithEveryBrushAtEveryScale)
{
    CLinearBitmap bitmap;
    // Four rows of cells hold four brushes; a brush file with more needs a taller bitmap, as the
    // count below reads each brush's cell.
    ASSERT_OK(bitmap.resize(3 * kCellWidth, 4 * kCellHeight));
    fill(bitmap, 24);
    const CColor color = test::identityColor();
    const double scales[] = {0.8, 1.0, 1.25};
    for (int column = 0; column < 3; ++column) {
        CBrushSet set(scales[column]);
        ASSERT_OK(loadEmbeddedDataSet(set, CString("../../../Gfx/Brushes/brushes.bs")));
        for (int row = 0; row < set.brushes.count(); ++row) {
            const std::vector<CPointD> points = curve(column * kCellWidth, row * kCellHeight);
            const CRectI cell = rect(column * kCellWidth, row * kCellHeight, kCellWidth, kCellHeight);
            ASSERT_OK(bitmap.strokePolyline(points.data(), static_cast<int32_t>(points.size()), 0, 0, *set.brushes[row],
                                            cell, color, 230, 1.0));
            int changed = 0;
            for (int y = cell.y; y < cell.y + cell.height; ++y)
                for (int x = cell.x; x < cell.x + cell.width; ++x)
                    changed += bitmap.pixelAt(x, y)[0] != 24 ? 1 : 0;
            // The curve spans 120 columns (128 - 8), so a visible brush must change more than one
            // pixel per column on average.
            if (row == 0)
                EXPECT_EQ(changed, 0) << "brush 0 covers nothing";
            else
                EXPECT_GT(changed, 120) << "brush " << row << " at " << scales[column];
        }
    }
    EXPECT_TRUE(test::PngWriter::write(bitmap, "graphics-strokes.png"));
}

// Bands of 0 .. 255 steps: fills over black, a white layer over black at
// rising opacity, and a blend of white into black.
TEST_F(StrokeGallery, blendRampsRiseWithOpacity)
{
    CLinearBitmap bitmap, white;
    ASSERT_OK(bitmap.resize(256, 48));
    ASSERT_OK(white.resize(256, 48));
    fill(bitmap, 0);
    fill(white, 255);
    const CColor color = test::identityColor();
    std::vector<uint8_t> opaque(4 * 16, 255);
    CImageLayer layer;
    CImageLayer::Source source;
    source.pixels = opaque.data();
    source.width = 1;
    source.rows = 16;
    ASSERT_TRUE(layer.encode(1.0, 0, source, 1, false));
    // Each column is one opacity step, and each of the three operations has its own band of 16
    // rows.
    for (int x = 0; x < 256; ++x) {
        bitmap.fillRect(rect(x, 0, 1, 16), color, 255, x / 255.0);
        bitmap.drawImageLayer(layer, x, 16, rect(0, 16, 256, 16), color, x / 255.0);
        bitmap.blendRect(white, x / 255.0, rect(x, 32, 1, 16));
    }
    for (int band = 0; band < 3; ++band)
        for (int x = 1; x < 256; ++x)
            ASSERT_GE(bitmap.pixelAt(x, 16 * band)[0], bitmap.pixelAt(x - 1, 16 * band)[0]) << band << " " << x;
    EXPECT_EQ(bitmap.pixelAt(255, 0)[0], 255);
    EXPECT_EQ(bitmap.pixelAt(255, 16)[0], 255);
    EXPECT_EQ(bitmap.pixelAt(128, 32)[0], 128);

    const std::vector<uint8_t> png = test::PngWriter::encode(bitmap);
    // A row is one filter byte and 256 pixels of 3 bytes, 769 in all. The comparisons below hold
    // only for unfiltered rows, and show that the PNG stores the channels in reverse: its first
    // byte is the bitmap's channel 2.
    const std::vector<uint8_t> raw = inflatedRows(png, 48 * (1 + 3 * 256));
    EXPECT_EQ(raw[1 + 3 * 200], bitmap.pixelAt(200, 0)[2]);
    EXPECT_EQ(raw[(1 + 3 * 256) * 20 + 1 + 3 * 100 + 2], bitmap.pixelAt(100, 20)[0]);
    EXPECT_TRUE(test::PngWriter::write(bitmap, "graphics-blends.png"));
}

} // namespace
} // namespace zul
