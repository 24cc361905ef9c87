#include "Graphics/CFont.h"
#include "BitmapTestSupport.h"
#include "Core/CResourceIndex.h"
#include "Graphics/EmbeddedDataSet.h"
#include "GraphicsTestSupport.h"

#include "skinResources.h"

#include <cmath>
#include <vector>

namespace zul {
namespace {

// The code units every built-in font holds a glyph for.
std::vector<int> glyphCodes()
{
    std::vector<int> codes;
    const int runs[][2] = {{32, 126},  {161, 161}, {170, 170}, {181, 181}, {183, 183},
                           {186, 186}, {191, 214}, {216, 246}, {248, 255}};
    for (const auto& run : runs)
        for (int code = run[0]; code <= run[1]; ++code)
            codes.push_back(code);
    for (int code : {305, 321, 322, 338, 339, 352, 353, 376, 381, 382, 402, 731, 915,
                     920, 931, 934, 937, 945, 948, 949, 956, 960, 963, 964, 966})
        codes.push_back(code);
    return codes;
}

struct FontMetrics {
    const char* name;
    int ascent;
    int descent;
    int capGap;
};

const FontMetrics kFonts[] = {{"base", 14, 3, 3},    {"base_b", 14, 3, 3},   {"micro", 14, 3, 2},
                              {"micro_b", 14, 3, 2}, {"micro-sm", 11, 3, 2}, {"micro-sm_b", 11, 3, 2},
                              {"small", 10, 3, 3},   {"small_b", 10, 3, 3},  {"title", 16, 5, 4},
                              {"title_b", 17, 5, 5}};

CString fontName(const char* name)
{
    return CString((std::string("../../../Gfx/Fonts/") + name + ".fnt").c_str());
}

class Fonts : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(CResourceIndex::addTable(skinResources)); }
    static void TearDownTestSuite() { CResourceIndex::clear(); }
};

TEST_F(Fonts, everyBuiltInFontHasItsMetricsAndTheSameGlyphsAtEveryScale)
{
    const std::vector<int> codes = glyphCodes();
    ASSERT_EQ(codes.size(), 188u);
    for (double scale : {0.8, 1.0, 1.25})
        for (const FontMetrics& metrics : kFonts) {
            CFont font(scale);
            ASSERT_OK(loadEmbeddedDataSet(font, fontName(metrics.name)));
            EXPECT_EQ(font.getTypeCode(), 0x746E6F66u);
            EXPECT_EQ(font.ascent, metrics.ascent) << metrics.name;
            EXPECT_EQ(font.descent, metrics.descent) << metrics.name;
            EXPECT_EQ(font.capGap, metrics.capGap) << metrics.name;
            EXPECT_TRUE(font.ranges.isEmpty());
            int held = 0;
            for (int code = 0; code < font.imageSlots(); ++code)
                held += font.image(code) ? 1 : 0;
            EXPECT_EQ(held, 188) << metrics.name;
            for (int code : codes) {
                const CImageLayer* glyph = font.glyph(static_cast<uint32_t>(code));
                ASSERT_NE(glyph, nullptr) << metrics.name << " " << code;
                EXPECT_EQ(glyph->bytesPerPixel, 1);
                EXPECT_EQ(font.image(code)->layers.count(), 1);
            }
        }
}

TEST_F(Fonts, theBaseCapitalStandsElevenPixelsAndTheDescenderReachesThree)
{
    CFont font(1.0);
    ASSERT_OK(loadEmbeddedDataSet(font, fontName("base")));
    const CImageLayerGeometry& a = font.glyph('A')->geometry;
    EXPECT_EQ(a.codedY, -11);
    EXPECT_EQ(a.codedY + a.codedHeight, 0);
    const CImageLayerGeometry& g = font.glyph('g')->geometry;
    EXPECT_EQ(g.codedY + g.codedHeight, 3);
    // The glyphs grow with the UI scale.
    CFont large(1.25);
    ASSERT_OK(loadEmbeddedDataSet(large, fontName("base")));
    EXPECT_GT(-large.glyph('A')->geometry.codedY, 11);
    EXPECT_GT(large.textWidth(u"Gain", 4), font.textWidth(u"Gain", 4));
}

TEST_F(Fonts, codesWithoutGlyphDrawNothingAndAdvanceNothing)
{
    CFont font(1.0);
    ASSERT_OK(loadEmbeddedDataSet(font, fontName("small")));
    const char16_t text[] = {0, 31, 127, 160, 0x3A9 + 1, 0xFFFF, 0xD800};
    CLinearBitmap bitmap;
    ASSERT_OK(bitmap.resize(40, 20));
    test::fill(bitmap, 0);
    const CColor white = test::identityColor();
    EXPECT_EQ(font.drawText(bitmap, text, 7, 5, 15, CRectI{0, 0, 40, 20}, white, 1.0), 5);
    EXPECT_EQ(font.textWidth(text, 7), 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(test::valueAt(bitmap, x, y), 0);
    EXPECT_EQ(font.glyph(70000), nullptr);
    // A glyph draws at the brightest shade, advancing the pen.
    const int end = font.drawText(bitmap, u"H", 1, 5, 15, CRectI{0, 0, 40, 20}, white, 1.0);
    EXPECT_GT(end, 5);
    int brightest = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            brightest = std::max(brightest, test::valueAt(bitmap, x, y));
    EXPECT_EQ(brightest, 255);
}

TEST(Font, savesAndLoadsItsGlyphsAndMetrics)
{
    CFont font(1.0);
    font.ascent = 14;
    font.descent = 3;
    font.capGap = 2;
    auto* image = new CImage;
    ASSERT_TRUE(font.setImage(65, image));
    image->layers.add(new CImageLayer);
    const uint8_t pixels[8] = {255, 255, 255, 255, 255, 255, 255, 128};
    CImageLayer::Source source;
    source.pixels = pixels;
    source.width = 2;
    source.rows = 1;
    source.codedY = -1;
    source.advance = 3.0;
    ASSERT_TRUE(image->layers[0]->encode(1.0, 0, source, 1, true));
    CDataBlock block;
    ASSERT_OK(font.saveToBlock(block));
    CFont loaded(1.0);
    ASSERT_OK(loaded.loadFromBlock(block));
    EXPECT_EQ(loaded.ascent, 14);
    EXPECT_EQ(loaded.descent, 3);
    EXPECT_EQ(loaded.capGap, 2);
    ASSERT_NE(loaded.glyph(65), nullptr);
    EXPECT_EQ(loaded.glyph(65)->geometry.codedY, -1);
    EXPECT_EQ(loaded.textWidth(u"AA", 2), 6);
}

// Advances come from the data: ones no glyph has are bounded when the font
// loads, so the pen's sums stay in range.
TEST(Font, advancesAreBoundedWhenTheFontLoads)
{
    struct Case {
        double stored;
        double loaded;
    };
    for (const Case& c : {Case{2e9, CFont::kMaxAdvance}, Case{-2e9, -CFont::kMaxAdvance},
                          Case{1e300, CFont::kMaxAdvance}, Case{std::nan(""), 0.0}, Case{12.0, 12.0}}) {
        CFont font(1.0);
        auto* image = new CImage;
        ASSERT_TRUE(font.setImage(65, image));
        image->layers.add(new CImageLayer);
        const uint8_t pixels[4] = {255, 255, 255, 255};
        CImageLayer::Source source;
        source.pixels = pixels;
        source.width = 1;
        source.rows = 1;
        ASSERT_TRUE(image->layers[0]->encode(1.0, 0, source, 1, true));
        image->layers[0]->variants.find(1.0)->value.geometry.advance = c.stored;
        CDataBlock block;
        ASSERT_OK(font.saveToBlock(block));
        CFont loaded(1.0);
        ASSERT_OK(loaded.loadFromBlock(block));
        ASSERT_NE(loaded.glyph(65), nullptr);
        EXPECT_EQ(loaded.glyph(65)->geometry.advance, c.loaded) << c.stored;
        const int32_t width = static_cast<int32_t>(c.loaded) * 3;
        EXPECT_EQ(loaded.textWidth(u"AAA", 3), width) << c.stored;
        CLinearBitmap bitmap;
        ASSERT_OK(bitmap.resize(4, 4));
        EXPECT_EQ(loaded.drawText(bitmap, u"AAA", 3, 1, 2, CRectI{0, 0, 4, 4}, test::identityColor(), 1.0), 1 + width);
    }
}

TEST(Font, anotherVersionLoadsNothingAndADamagedTailKeepsWhatWasRead)
{
    CFont font(1.0);
    font.ascent = 9;
    EXPECT_OK(test::loadBytes(font, test::ByteWriter().i32(2).i32(1).bytes));
    EXPECT_EQ(font.ascent, 0);
    EXPECT_EQ(font.imageSlots(), 0);
    // A whole empty image set and the ascent, then the data ends.
    const test::Bytes cut = test::ByteWriter().i32(1).i32(1).i32(0).i32(0).i32(12).bytes;
    EXPECT_NE(test::takeMessage(test::loadBytes(font, cut)), "");
    EXPECT_EQ(font.ascent, 12);
    EXPECT_EQ(font.descent, 0);
}

} // namespace
} // namespace zul
