/*
 * Encodes small pixel rows and compares the bytes with code written out by hand, then decodes and
 * validates code from both sources. The code starts with a 16-bit row count and a 32-bit offset
 * for each row, followed by runs. A run header holds the kind in its low two bits (0 transparent,
 * 1 translucent, 2 opaque), a flag of 4 for a two-byte header, and the length above that. What
 * follows a header depends on the kind and on the bytes per pixel. Decoding takes no code size, so
 * foreign code has to pass validate first.
 */
#include "Graphics/CRunLengthCode.h"
#include "Graphics/CImageLayer.h"
#include "GraphicsTestSupport.h"

#include <vector>

namespace zul {
namespace {

using test::Bytes;
using test::takeMessage;

// Laid out like the encoder's 32-bit input. Tests pass the address of the first blue byte as the
// start of the whole array, so the order and the four single bytes must stay.
struct Pixel {
    uint8_t blue, green, red, alpha;
};

// Codes rows of 32-bit pixels into a layer's current variant.
Bytes encodeRows(const std::vector<Pixel>& pixels, int width, int bytesPerPixel, CImageLayer* into = nullptr)
{
    // Pass a layer to look at its geometry afterwards; otherwise a local one is used and just the
    // code returned. The pixels must not be empty, and the row count is their number divided by
    // the width.
    CImageLayer local;
    CImageLayer& layer = into ? *into : local;
    CImageLayer::Source source;
    source.pixels = &pixels[0].blue;
    source.width = width;
    source.rows = static_cast<int32_t>(pixels.size()) / width;
    EXPECT_TRUE(layer.encode(1.0, 0, source, bytesPerPixel, false));
    return test::blockBytes(layer.codedData(), layer.codedSize());
}

std::vector<Pixel> row(int count, Pixel pixel)
{
    return std::vector<Pixel>(static_cast<size_t>(count), pixel);
}

// The row table takes 2 + 2 x 4 = 10 bytes, hence the first offset 0x0A. The second row is wholly
// transparent: it gets offset 0 and no runs.
TEST(RunLengthEncoder, codesTheThreeByTwoExample)
{
    const std::vector<Pixel> pixels = {{0, 0, 0, 0}, {10, 0, 0, 128}, {20, 0, 0, 255},
                                       {0, 0, 0, 0}, {0, 0, 0, 0},    {0, 0, 0, 0}};
    CImageLayer layer;
    const Bytes code = encodeRows(pixels, 3, 2, &layer);
    EXPECT_EQ(code, (Bytes{0x02, 0x00, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0x08, 0x09, 0x0A, 0x80, 0x0A, 0x14}));
    EXPECT_EQ(layer.geometry.codedWidth, 3);
    EXPECT_EQ(layer.geometry.codedHeight, 2);
    EXPECT_EQ(layer.bytesPerPixel, 2);
    EXPECT_EQ(layer.sampleShade, 128) << "encoding leaves the sample shade alone";
}

TEST(RunLengthEncoder, writesShortHeadersUpTo31AndLongOnesAbove)
{
    // 40 transparent pixels then one opaque: long header 44 01.
    std::vector<Pixel> pixels = row(40, {0, 0, 0, 0});
    pixels.push_back({7, 0, 0, 255});
    // The header is 40 << 3 | 4 = 0x144, stored low byte first. The comparison starts at byte 6,
    // behind the row count and the single row offset.
    Bytes code = encodeRows(pixels, 41, 1);
    EXPECT_EQ(Bytes(code.begin() + 6, code.end()), (Bytes{0x44, 0x01, 0x0A}));
    // 31 opaque pixels of one byte per pixel: the short header FA alone.
    code = encodeRows(row(31, {1, 2, 3, 255}), 31, 1);
    EXPECT_EQ(Bytes(code.begin() + 6, code.end()), (Bytes{0xFA}));
}

// A long header has 16 bits, three of them for kind and flag, which leaves 13 for the length: at
// most 8191. The other 809 pixels become a second run of the same kind.
TEST(RunLengthEncoder, splitsLongStretchesAt8191)
{
    const Bytes code = encodeRows(row(9000, {0, 0, 0, 255}), 9000, 1);
    // 8191 << 3 | 4 | 2 = 0xFFFE, 809 << 3 | 4 | 2 = 0x194E.
    EXPECT_EQ(Bytes(code.begin() + 6, code.end()), (Bytes{0xFE, 0xFF, 0x4E, 0x19}));
}

// The alphas sit on both sides of the two limits: up to 3 is transparent, 4 to 248 translucent,
// from 249 opaque. The coverage of an opaque pixel is dropped, so 249 comes back as 255.
TEST(RunLengthEncoder, sortsPixelsByCoverage)
{
    const std::vector<Pixel> pixels = {{1, 0, 0, 3}, {2, 0, 0, 4}, {3, 0, 0, 248}, {4, 0, 0, 249}};
    const Bytes code = encodeRows(pixels, 4, 2);
    // transparent 1, translucent 2 (shade, coverage each), opaque 1 (shade).
    EXPECT_EQ(Bytes(code.begin() + 6, code.end()), (Bytes{0x08, 0x11, 2, 4, 3, 248, 0x0A, 4}));
}

// There is no alpha to sort by, so even the black second pixel is stored as opaque. One run of two
// pixels follows, with three colour bytes for each.
TEST(RunLengthEncoder, codesEveryPixelOfA24BitSourceAsOpaque)
{
    const uint8_t pixels[] = {9, 8, 7, 0, 0, 0};
    CImageLayer layer;
    CImageLayer::Source source;
    source.pixels = pixels;
    source.width = 2;
    source.rows = 1;
    source.srcBitsPerPixel = 24;
    ASSERT_TRUE(layer.encode(1.0, 0, source, 4, false));
    const Bytes code = test::blockBytes(layer.codedData(), layer.codedSize());
    EXPECT_EQ(Bytes(code.begin() + 6, code.end()), (Bytes{0x12, 9, 8, 7, 0, 0, 0}));
}

// The extra size is added to the coded size: 3 + 4 = 7 wide and 2 + 5 = 7 high. The coded position
// isn't added to it. The advance of 2.5 is stored as 3.0.
TEST(RunLengthEncoder, storesAreasAndAdvanceInTheGeometry)
{
    const std::vector<Pixel> pixels = row(6, {0, 0, 0, 255});
    CImageLayer layer;
    CImageLayer::Source source;
    source.pixels = &pixels[0].blue;
    source.width = 3;
    source.rows = 2;
    source.codedX = -2;
    source.codedY = 1;
    source.extraWidth = 4;
    source.extraHeight = 5;
    source.advance = 2.5;
    ASSERT_TRUE(layer.encode(1.0, 3, source, 1, false));
    EXPECT_EQ(layer.colorSlot, 3);
    EXPECT_EQ(layer.geometry.fullWidth, 7);
    EXPECT_EQ(layer.geometry.fullHeight, 7);
    EXPECT_EQ(layer.geometry.advance, 3.0);
    EXPECT_EQ(layer.geometry.codedX, -2);
    EXPECT_EQ(layer.geometry.codedY, 1);
}

// With the last argument true, the code goes to the variant of that scale and replaces an earlier
// one: width 5 wins over 3. The current data, two pixels wide, must not change.
TEST(RunLengthEncoder, intoVariantsKeepsTheLastCodeOfAScaleAndTheCurrentVariant)
{
    CImageLayer layer;
    encodeRows(row(2, {0, 0, 0, 255}), 2, 1, &layer);
    const Bytes current = test::blockBytes(layer.codedData(), layer.codedSize());
    const std::vector<Pixel> first = row(3, {0, 0, 0, 255});
    const std::vector<Pixel> second = row(5, {0, 0, 0, 255});
    CImageLayer::Source source;
    source.rows = 1;
    for (const std::vector<Pixel>* pixels : {&first, &second}) {
        source.pixels = &(*pixels)[0].blue;
        source.width = static_cast<int32_t>(pixels->size());
        ASSERT_TRUE(layer.encode(1.0, 0, source, 1, true));
    }
    ASSERT_EQ(layer.variants.count(), 1);
    EXPECT_EQ(layer.variants.begin().key(), 1.0);
    EXPECT_EQ(layer.variants.begin().value().geometry.codedWidth, 5);
    EXPECT_EQ(layer.geometry.codedWidth, 2);
    EXPECT_EQ(test::blockBytes(layer.codedData(), layer.codedSize()), current);
}

// What comes back depends on the form. Four bytes per pixel keep the colour, two keep the blue
// byte as the shade of the three channels, and one keeps the coverage alone with colour 255.
// Pixels coded as transparent come back as four zeros.
TEST(RunLengthCode, decodesWhatTheEncoderRead)
{
    const std::vector<Pixel> pixels = {{0, 0, 0, 0},   {10, 20, 30, 128}, {40, 50, 60, 255},
                                       {1, 2, 3, 200}, {0, 0, 0, 1},      {5, 6, 7, 250}};
    for (int form : {1, 2, 4}) {
        const Bytes code = encodeRows(pixels, 3, form);
        ASSERT_OK(CRunLengthCode::validate(code.data(), static_cast<int32_t>(code.size()), form, 3, 2));
        std::vector<Pixel> decoded(6);
        CRunLengthCode::decode(code.data(), form, 3, 2, &decoded[0].blue);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const Pixel& in = pixels[i];
            const Pixel& out = decoded[i];
            const bool visible = in.alpha >= 4;
            EXPECT_EQ(out.alpha, !visible ? 0 : (in.alpha >= 249 ? 255 : in.alpha)) << form << " " << i;
            const uint8_t shade = form == 2 ? in.blue : 255;
            EXPECT_EQ(out.blue, !visible ? 0 : (form == 4 ? in.blue : shade)) << form << " " << i;
            EXPECT_EQ(out.red, !visible ? 0 : (form == 4 ? in.red : shade)) << form << " " << i;
        }
    }
}

// A header of 0x00 is a transparent run without pixels. It must neither move the column nor end
// the row, so both codes give the same two pixels.
TEST(RunLengthCode, passesOverRunsOfLengthZero)
{
    // One row of 2 opaque pixels (2 bytes per pixel), once with a stored
    // empty transparent run before them.
    const Bytes plain = {1, 0, 6, 0, 0, 0, 0x12, 7, 8};
    const Bytes withEmptyRun = {1, 0, 6, 0, 0, 0, 0x00, 0x12, 7, 8};
    uint8_t expected[8];
    uint8_t actual[8];
    ASSERT_OK(CRunLengthCode::validate(withEmptyRun.data(), 10, 2, 2, 1));
    CRunLengthCode::decode(plain.data(), 2, 2, 1, expected);
    CRunLengthCode::decode(withEmptyRun.data(), 2, 2, 1, actual);
    EXPECT_EQ(Bytes(actual, actual + 8), Bytes(expected, expected + 8));
}

// Code from elsewhere than the encoder is checked before anything reads it.
TEST(RunLengthCode, refusesCodeThatLeadsOutside)
{
    struct Case {
        const char* what;
        Bytes code;
        int width;
        int height;
    };
    // Each code breaks one rule, and its name must appear in the message. The table for 2 rows
    // needs 10 bytes but has 6; offset 9 lies behind the 7 bytes; 0x12 puts two pixels into a row
    // of one. A row of two covered by one pixel leaves a header missing, and 0x09 lacks its
    // coverage byte. 0x0B has kind 3, which doesn't exist, and 0x0C announces a second header byte
    // that isn't there.
    const Case cases[] = {
        {"row count", {2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 1},
        {"row table", {2, 0, 0, 0, 0, 0}, 1, 2},
        {"row offset", {1, 0, 9, 0, 0, 0, 0x0A}, 1, 1},
        {"run length", {1, 0, 6, 0, 0, 0, 0x12}, 1, 1},
        {"run header", {1, 0, 6, 0, 0, 0, 0x0A}, 2, 1},
        {"run length", {1, 0, 6, 0, 0, 0, 0x09}, 1, 1},
        {"run kind", {1, 0, 6, 0, 0, 0, 0x0B}, 1, 1},
        {"run header", {1, 0, 6, 0, 0, 0, 0x0C}, 1, 1},
        {"pixel form", {1, 0, 0, 0, 0, 0}, 1, 1},
    };
    for (const Case& c : cases) {
        // The last case fails through its form of 3, not through its bytes; the other cases use
        // one byte per pixel.
        const int form = std::string(c.what) == "pixel form" ? 3 : 1;
        const std::string message = takeMessage(
            CRunLengthCode::validate(c.code.data(), static_cast<int32_t>(c.code.size()), form, c.width, c.height));
        EXPECT_NE(message.find(c.what), std::string::npos) << message;
    }
}

} // namespace
} // namespace zul
