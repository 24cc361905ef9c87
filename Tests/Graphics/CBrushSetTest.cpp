#include "Graphics/CBrushSet.h"
#include "Core/CFileReader.h"
#include "Core/CFileWriter.h"
#include "Core/CResourceIndex.h"
#include "Graphics/EmbeddedDataSet.h"
#include "GraphicsTestSupport.h"

#include "skinResources.h"

#include <cstdio>

namespace zul {
namespace {

using test::Bytes;
using test::ByteWriter;
using test::loadBytes;
using test::takeMessage;

const char kBrushes[] = "../../../Gfx/Brushes/brushes.bs";

// A brush record: one variant per scale, stamps of size d for b sub-pixel
// bits, stampBytes bytes each variant (2^(2b) d^2 unless told otherwise).
Bytes storedBrush(double width, int bits, const std::vector<double>& scales, int d, int64_t stampBytes = -1)
{
    ByteWriter brush;
    brush.f64(width).i32(bits).i32(static_cast<int32_t>(scales.size()));
    for (double scale : scales)
        brush.f64(scale);
    const int64_t bytes = stampBytes >= 0 ? stampBytes : (int64_t{1} << (2 * bits)) * d * d;
    for (size_t i = 0; i < scales.size(); ++i)
        brush.i32(d + static_cast<int>(i))
            .f64(0.5 + static_cast<double>(i))
            .block(Bytes(static_cast<size_t>(bytes), static_cast<uint8_t>(i + 1)));
    return brush.bytes;
}

Bytes storedSet(const std::vector<Bytes>& brushes)
{
    ByteWriter set;
    set.i32(1).i32(static_cast<int32_t>(brushes.size()));
    for (const Bytes& brush : brushes)
        set.raw(brush);
    return set.bytes;
}

class BuiltInBrushes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(CResourceIndex::addTable(skinResources)); }
    static void TearDownTestSuite() { CResourceIndex::clear(); }
};

TEST_F(BuiltInBrushes, holdFourBrushesInTheirStatedSize)
{
    CResourceIndex::Entry entry{};
    ASSERT_TRUE(CResourceIndex::find(CString(kBrushes), entry));
    EXPECT_EQ(entry.size, 73576);
    CBrushSet set(1.0);
    ASSERT_OK(loadEmbeddedDataSet(set, CString(kBrushes)));
    ASSERT_EQ(set.brushes.count(), 4);
    // 1.0 gives brush 1 (0.48 against 1.0), 2.0 brush 2 (0.5 against 0.52),
    // 3.5 brush 2 (equally near to 2 and 3: the earlier wins).
    for (auto c : {std::pair<double, int>{1.0, 1}, {2.0, 2}, {3.5, 2}, {0.2, 0}})
        EXPECT_EQ(set.findNearestBrush(c.first), set.brushes[c.second]) << c.first;
    EXPECT_EQ(CBrushSet(1.0).findNearestBrush(1.0), nullptr);
    const CBrush& none = *set.brushes[0];
    for (int i = 0; i < 256 * 4; ++i)
        ASSERT_EQ(none.stampData()[i], 0) << "brush 0 covers nothing";
}

TEST_F(BuiltInBrushes, keepTheVariantOfTheUIScale)
{
    struct Case {
        double uiScale;
        int stampSize;
        double stampCenter;
    };
    for (const Case& c : {Case{1.0, 5, 1.75}, Case{1.25, 6, 2.0625}, Case{0.8, 4, 1.5}}) {
        CBrushSet set(c.uiScale);
        ASSERT_OK(loadEmbeddedDataSet(set, CString(kBrushes)));
        const CBrush& brush = *set.brushes[2];
        EXPECT_EQ(brush.stampSize, c.stampSize) << c.uiScale;
        EXPECT_EQ(brush.stampCenter, c.stampCenter) << c.uiScale;
        EXPECT_EQ(brush.width, 2.5);
        EXPECT_EQ(brush.subpixelBits, 4);
    }
}

TEST_F(BuiltInBrushes, readFromAFileEqualToTheEmbeddedOnes)
{
    CResourceIndex::Entry entry{};
    ASSERT_TRUE(CResourceIndex::find(CString(kBrushes), entry));
    const char* path = "graphics-test-brushes.bs";
    {
        CFileWriter writer;
        ASSERT_OK(writer.open(CString(path), 0, false));
        ASSERT_OK(writer.write(entry.data, entry.size));
        ASSERT_OK(writer.close());
    }
    CBrushSet embedded(1.0), fromFile(1.0);
    ASSERT_OK(loadEmbeddedDataSet(embedded, CString(kBrushes)));
    CFileReader reader;
    ASSERT_OK(reader.open(CString(path), 0));
    ASSERT_OK(fromFile.load(reader));
    std::remove(path);
    ASSERT_EQ(fromFile.brushes.count(), 4);
    for (int i = 0; i < 4; ++i) {
        const CBrush& inPlace = *embedded.brushes[i];
        const CBrush& copied = *fromFile.brushes[i];
        EXPECT_GE(inPlace.stamps, entry.data);
        EXPECT_LT(inPlace.stamps, entry.data + entry.size);
        EXPECT_EQ(copied.stamps, nullptr);
        const int bytes = 256 * copied.stampSize * copied.stampSize;
        ASSERT_EQ(copied.stampStorage.size(), bytes);
        EXPECT_EQ(Bytes(copied.stampData(), copied.stampData() + bytes),
                  Bytes(inPlace.stampData(), inPlace.stampData() + bytes));
        EXPECT_EQ(copied.stampCenter, inPlace.stampCenter);
    }
}

TEST(BrushSet, theFirstOfEquallyNearScalesWins)
{
    CBrushSet set(1.0);
    // The stamps stay in the loaded bytes.
    const Bytes data = storedSet({storedBrush(2.0, 1, {0.75, 1.25}, 2)});
    ASSERT_OK(loadBytes(set, data));
    EXPECT_EQ(set.brushes[0]->stampSize, 2);
    EXPECT_EQ(set.brushes[0]->stampData()[0], 1);
    EXPECT_EQ(set.brushes[0]->variants.count(), 0);
}

TEST(BrushSet, otherVersionsAndEmptyBrushesLoadEmpty)
{
    CBrushSet set(1.0);
    Bytes version0 = storedSet({storedBrush(2.0, 1, {1.0}, 2)});
    version0[0] = 0;
    EXPECT_OK(loadBytes(set, version0));
    EXPECT_EQ(set.brushes.count(), 0);
    ASSERT_OK(loadBytes(set, storedSet({storedBrush(3.0, 2, {}, 2)})));
    ASSERT_EQ(set.brushes.count(), 1);
    EXPECT_EQ(set.brushes[0]->width, 3.0);
    EXPECT_EQ(set.brushes[0]->stampSize, 0);
    EXPECT_EQ(set.brushes[0]->stampData(), nullptr);
}

// Stamps are read by the rasteriser without bounds, so their byte count is
// checked against their size and sub-pixel bits.
TEST(BrushSet, refusesStampsThatDoNotMatchTheirSize)
{
    struct Case {
        const char* what;
        Bytes brush;
    };
    const Case cases[] = {
        {"one byte short", storedBrush(2.0, 1, {1.0}, 2, 15)},
        {"sub-pixel bits above 22", storedBrush(2.0, 23, {1.0}, 1, 4)},
        {"negative sub-pixel bits", storedBrush(2.0, -1, {1.0}, 1, 1)},
        {"stamp wider than the margin", storedBrush(2.0, 0, {1.0}, 17)},
    };
    for (const Case& c : cases) {
        CBrushSet set(1.0);
        const Bytes data = storedSet({storedBrush(1.0, 0, {1.0}, 1), c.brush});
        EXPECT_NE(takeMessage(loadBytes(set, data)), "") << c.what;
        EXPECT_EQ(set.brushes.count(), 1) << c.what << ": the brushes before stay";
    }
}

TEST(BrushSet, aBuiltSetSavesItsVariantsAndALoadedOneNone)
{
    CBrushSet built(1.0);
    auto* brush = built.brushes.add(new CBrush);
    brush->width = 1.5;
    brush->subpixelBits = 0;
    for (double scale : {1.25, 0.8}) {
        CBrushVariant& variant = brush->variants.findOrInsert(scale)->value;
        variant.stampSize = scale > 1 ? 2 : 1;
        variant.stampCenter = 0.5;
        variant.stamps.allocate(variant.stampSize * variant.stampSize)[0] = 9;
    }
    CDataBlock saved;
    ASSERT_OK(built.saveToBlock(saved));
    CBrushSet loaded(1.25);
    ASSERT_OK(loaded.loadFromBlock(saved));
    EXPECT_EQ(loaded.brushes[0]->stampSize, 2);
    CDataBlock again;
    ASSERT_OK(loaded.saveToBlock(again));
    EXPECT_EQ(Bytes(again.data(), again.data() + again.size()),
              ByteWriter().i32(1).i32(1).f64(1.5).i32(0).i32(0).bytes);
    EXPECT_EQ(loaded.getTypeCode(), 0x68737262u);
}

} // namespace
} // namespace zul
