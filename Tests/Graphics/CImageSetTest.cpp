/*
 * Checks the stored form of an image set by building its bytes by hand, loading them and comparing
 * what the set then holds or saves. storedLayer makes the bytes of one layer and storedSet wraps
 * them into a set of one image, so a test can vary one part and leave the rest valid. The bytes
 * pass through loadBytes into a CImageSet whose constructor argument is the UI scale that decides
 * which variant of a layer is kept. firstLayer then reaches the result, and takeMessage turns a
 * refused load into text. Two tests leave the hand-made bytes: one loads from a real file, one
 * encodes pixels, saves and loads them again.
 */
#include "Graphics/CImageSet.h"
#include "Core/CFileReader.h"
#include "Core/CFileWriter.h"
#include "Graphics/CRunLengthCode.h"
#include "GraphicsTestSupport.h"

#include <cstdio>

namespace zul {
namespace {

using test::Bytes;
using test::ByteWriter;
using test::loadBytes;
using test::saveBytes;
using test::takeMessage;

// Three 32-bit numbers, low byte first: version 1, no ranges, no images.
const Bytes kEmptySet = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// One row of two opaque pixels with one byte per pixel.
const Bytes kTwoPixels = {1, 0, 6, 0, 0, 0, 0x12};

// A stored layer of colour slot 0 with one variant per scale; variant i
// is 2 + i pixels wide (so tests tell the variants apart) and coded as given.
Bytes storedLayer(const std::vector<double>& scales, const Bytes& code, int bytesPerPixel = 1)
{
    // The scales stand together before the variant records, not beside them. The coded width stays
    // 2 whatever the full width is, so one two-pixel code fits each variant. The code is written
    // last, which lets a test find it at the end of the data.
    ByteWriter layer;
    layer.i32(0).i32(bytesPerPixel).i32(static_cast<int32_t>(scales.size()));
    for (double scale : scales)
        layer.f64(scale);
    for (size_t i = 0; i < scales.size(); ++i)
        layer.i32(static_cast<int32_t>(2 + i)).i32(1).f64(0.0).i32(0).i32(0).i32(2).i32(1).block(code);
    return layer.bytes;
}

// A set of one image (number 0) of one layer.
Bytes storedSet(const Bytes& layer, int32_t number = 0)
{
    // Version 1, no ranges, one image, then its number, its layer count of 1 and the layer.
    return ByteWriter().i32(1).i32(0).i32(1).i32(number).i32(1).raw(layer).bytes;
}

// Needs image 0 with at least one layer, since nothing is checked here; call it after the load has
// been asserted.
const CImageLayer& firstLayer(const CImageSet& set)
{
    return *set.image(0)->layers[0];
}

TEST(ImageSet, theEmptySetIsTwelveBytesBothWays)
{
    CImageSet set(1.0);
    EXPECT_OK(loadBytes(set, kEmptySet));
    EXPECT_EQ(set.imageSlots(), 0);
    EXPECT_EQ(set.ranges.count(), 0);
    EXPECT_EQ(saveBytes(set), kEmptySet);
    EXPECT_EQ(set.getTypeCode(), 0x73676D69u);
}

// Another version is no error, but it does empty the set: the first load leaves one slot, so the 0
// at the end shows that the old image is gone.
TEST(ImageSet, anotherVersionLoadsNothing)
{
    CImageSet set(1.0);
    ASSERT_OK(loadBytes(set, storedSet(storedLayer({1.0}, kTwoPixels))));
    Bytes version2 = storedSet(storedLayer({1.0}, kTwoPixels));
    version2[0] = 2;
    EXPECT_OK(loadBytes(set, version2));
    EXPECT_EQ(set.imageSlots(), 0);
}

TEST(ImageSet, aRepeatedRangeNameKeepsTheLaterRange)
{
    // Version 1, two ranges both named "HR" (1 to 2, then 5 to 7), no images. The stored count is
    // 2, the loaded count 1.
    const Bytes data = ByteWriter().i32(1).i32(2).str("HR").i32(1).i32(2).str("HR").i32(5).i32(7).i32(0).bytes;
    CImageSet set(1.0);
    ASSERT_OK(loadBytes(set, data));
    ASSERT_EQ(set.ranges.count(), 1);
    EXPECT_EQ(set.ranges.find(CString("HR"))->value.first, 5);
    EXPECT_EQ(set.ranges.find(CString("HR"))->value.last, 7);
}

// The slots reach up to the highest number, so 0, 5 and 3 give six of them, with 1, 2 and 4 empty.
// Asking for a number outside (6 or -1) answers null. Saving leaves out the empty slots: the count
// written is 3, not 6.
TEST(ImageSet, imagesTakeTheirNumbersAndSaveInAscendingOrder)
{
    ByteWriter data;
    data.i32(1).i32(0).i32(3);
    for (int32_t number : {0, 5, 3})
        data.i32(number).i32(0);
    CImageSet set(1.0);
    ASSERT_OK(loadBytes(set, data.bytes));
    EXPECT_EQ(set.imageSlots(), 6);
    for (int number = 0; number < 7; ++number)
        EXPECT_EQ(set.image(number) != nullptr, number == 0 || number == 3 || number == 5) << number;
    EXPECT_EQ(set.image(-1), nullptr);
    const Bytes expected = ByteWriter().i32(1).i32(0).i32(3).i32(0).i32(0).i32(3).i32(0).i32(5).i32(0).bytes;
    EXPECT_EQ(saveBytes(set), expected);
}

TEST(ImageSet, refusesImageNumbersWithoutAPlace)
{
    // One step outside the allowed numbers on either side. The load must fail before the slots
    // grow, hence the count of 0.
    for (int32_t number : {-1, CImageSet::kMaxImageNumber + 1}) {
        CImageSet set(1.0);
        EXPECT_NE(takeMessage(loadBytes(set, storedSet(storedLayer({1.0}, kTwoPixels), number))), "") << number;
        EXPECT_EQ(set.imageSlots(), 0);
    }
}

// The widths 2, 3 and 4 stand for the scales 0.8, 1.0 and 1.25. A UI scale beyond either end takes
// the end variant: 3.0 gives width 4, 0.1 gives width 2. The chosen variant becomes the layer's
// current data and the variants list stays empty.
TEST(ImageSet, keepsTheVariantNearestToTheUIScale)
{
    struct Case {
        double uiScale;
        int width;
    };
    // 1.125 is as near to 1.0 as to 1.25: the first of the two wins.
    for (const Case& c : {Case{1.0, 3}, Case{1.125, 3}, Case{3.0, 4}, Case{0.1, 2}}) {
        CImageSet set(c.uiScale);
        ASSERT_OK(loadBytes(set, storedSet(storedLayer({0.8, 1.0, 1.25}, kTwoPixels))));
        EXPECT_EQ(firstLayer(set).geometry.fullWidth, c.width) << c.uiScale;
        EXPECT_EQ(firstLayer(set).variants.count(), 0);
    }
}

// Such a layer loads without an error, so whoever draws it must expect null from codedData and a
// geometry of zeros.
TEST(ImageSet, aLayerWithoutVariantsHasNoDataAndNoGeometry)
{
    CImageSet set(1.0);
    ASSERT_OK(loadBytes(set, storedSet(storedLayer({}, kTwoPixels))));
    const CImageLayer& layer = firstLayer(set);
    EXPECT_EQ(layer.codedData(), nullptr);
    EXPECT_EQ(layer.geometry.fullWidth, 0);
    EXPECT_EQ(layer.geometry.codedHeight, 0);
    // A scale that is not a number is never nearest.
    ASSERT_OK(loadBytes(set, storedSet(storedLayer({std::nan("")}, kTwoPixels))));
    EXPECT_EQ(firstLayer(set).codedData(), nullptr);
}

// A layer loaded from memory points into the caller's bytes, so those must outlive the set; here
// data is declared first and therefore destroyed last. A layer loaded from a file owns a copy
// instead. Exactly one of data and dataRef is in use, and codedData answers for both.
TEST(ImageSet, memoryStreamsAreReferencedAndFilesCopied)
{
    const Bytes data = storedSet(storedLayer({1.0}, kTwoPixels));
    CImageSet fromMemory(1.0);
    ASSERT_OK(loadBytes(fromMemory, data));
    const CImageLayer& referenced = firstLayer(fromMemory);
    EXPECT_TRUE(referenced.data.isEmpty());
    ASSERT_NE(referenced.dataRef, nullptr);
    // The code is the last thing stored, so it starts its own length before the end of the data.
    EXPECT_EQ(referenced.dataRef, data.data() + data.size() - kTwoPixels.size());

    const char* path = "graphics-test-set.is";
    {
        CFileWriter writer;
        ASSERT_OK(writer.open(CString(path), 0, false));
        ASSERT_OK(writer.write(data.data(), static_cast<int32_t>(data.size())));
        ASSERT_OK(writer.close());
    }
    CImageSet fromFile(1.0);
    CFileReader reader;
    ASSERT_OK(reader.open(CString(path), 0));
    ASSERT_OK(fromFile.load(reader));
    std::remove(path);
    const CImageLayer& copied = firstLayer(fromFile);
    EXPECT_EQ(copied.dataRef, nullptr);
    EXPECT_EQ(test::blockBytes(copied.codedData(), copied.codedSize()), kTwoPixels);

    // Two decoded pixels of four bytes each.
    uint8_t drawnFromMemory[8];
    uint8_t drawnFromFile[8];
    CRunLengthCode::decode(referenced.codedData(), 1, 2, 1, drawnFromMemory);
    CRunLengthCode::decode(copied.codedData(), 1, 2, 1, drawnFromFile);
    EXPECT_EQ(Bytes(drawnFromMemory, drawnFromMemory + 8), Bytes(drawnFromFile, drawnFromFile + 8));
}

// One row made of count separate transparent runs, each one pixel long (0x08 is length 1 shifted
// left by 3, kind 0).
Bytes transparentRuns(int count)
{
    Bytes code = {1, 0, 6, 0, 0, 0};
    code.insert(code.end(), static_cast<size_t>(count), 0x08);
    return code;
}

// The shade is worked out while loading, from the coded bytes and not from decoded pixels. 255
// answers for a layer without rows, and 128 when the search finds no usable pixel or the code ends
// too early.
TEST(ImageSet, sampleShadeComesFromTheFirstRow)
{
    struct Case {
        const char* what;
        Bytes code;
        int bytesPerPixel;
        int width;
        int height;
        int shade;
    };
    const Case cases[] = {
        {"no rows", {0, 0}, 2, 2, 0, 255},
        {"opaque run: its second pixel", {1, 0, 6, 0, 0, 0, 0x12, 40, 41}, 2, 2, 1, 41},
        {"translucent run: its coverage", {1, 0, 6, 0, 0, 0, 0x09, 40, 90}, 2, 1, 1, 90},
        {"no candidate among ten", transparentRuns(21), 2, 21, 1, 128},
        // The offset is used as it is: a row without pixels scans the row
        // count, whose low byte 1 reads as a translucent header.
        {"first row empty", {1, 0, 0, 0, 0, 0}, 2, 1, 1, 0},
        {"ends before the shade", {1, 0, 6, 0, 0, 0, 0x0A}, 1, 1, 1, 128},
    };
    for (const Case& c : cases) {
        ByteWriter layer;
        layer.i32(0).i32(c.bytesPerPixel).i32(1).f64(1.0);
        // Full size, advance, coded position, coded size, code. Full and coded size are equal
        // here.
        layer.i32(c.width).i32(c.height).f64(0.0).i32(0).i32(0).i32(c.width).i32(c.height).block(c.code);
        CImageSet set(1.0);
        ASSERT_OK(loadBytes(set, storedSet(layer.bytes)));
        EXPECT_EQ(firstLayer(set).sampleShade, c.shade) << c.what;
    }
}

// Loading keeps the chosen variant as current data but not in the variants list, and saving writes
// that list. The saved layer therefore has its colour slot and bytes per pixel, and a variant
// count of 0: a loaded set can't be saved to get its pixels back.
TEST(ImageSet, aLoadedLayerSavesWithoutVariants)
{
    CImageSet set(1.0);
    Bytes layer = storedLayer({1.0}, kTwoPixels);
    layer[0] = 2; // colour slot
    ASSERT_OK(loadBytes(set, storedSet(layer)));
    const Bytes expected = storedSet(ByteWriter().i32(2).i32(1).i32(0).bytes);
    EXPECT_EQ(saveBytes(set), expected);
}

TEST(ImageSet, aBuiltSetRoundTripsWithItsVariants)
{
    // The same four pixels serve as one row of four for scale 1.25 and as two rows of two for the
    // others, so the coded width tells which variant was loaded.
    const uint8_t pixels[] = {1, 1, 1, 255, 2, 2, 2, 100, 0, 0, 0, 0, 3, 3, 3, 255};
    CImageSet built(1.25);
    auto* image = new CImage;
    CImageLayer* layer = image->layers.add(new CImageLayer);
    for (double scale : {1.25, 0.8, 1.0}) {
        CImageLayer::Source source;
        source.pixels = pixels;
        source.width = scale == 1.25 ? 4 : 2;
        source.rows = scale == 1.25 ? 1 : 2;
        // The last argument sends the code into the variants list, which is what saving writes.
        ASSERT_TRUE(layer->encode(scale, 1, source, 2, true));
    }
    ASSERT_TRUE(built.setImage(2, image));
    built.ranges.set(CString("Knob"), CImageRange{2, 2});
    const Bytes saved = saveBytes(built);
    CImageSet loaded(1.25);
    ASSERT_OK(loadBytes(loaded, saved));
    const CImageLayer& chosen = *loaded.image(2)->layers[0];
    EXPECT_EQ(chosen.geometry.codedWidth, 4);
    EXPECT_EQ(chosen.colorSlot, 1);
    // layer still points into the built set, so the loaded code is compared with the encoder's own
    // output.
    EXPECT_EQ(
        test::blockBytes(chosen.codedData(), chosen.codedSize()),
        test::blockBytes(layer->variants.find(1.25)->value.data.data(), layer->variants.find(1.25)->value.data.size()));
    EXPECT_EQ(loaded.ranges.find(CString("Knob"))->value.first, 2);
}

// Loading checks the code of the chosen variant, and a failure there leaves the whole image out of
// the set.
TEST(ImageSet, refusesLayersWhoseCodeLeadsOutside)
{
    // Two opaque pixels claimed, payload beyond the block (two bytes per pixel).
    const Bytes bad = {1, 0, 6, 0, 0, 0, 0x12, 7};
    CImageSet set(1.0);
    const std::string message = takeMessage(loadBytes(set, storedSet(storedLayer({1.0}, bad, 2))));
    EXPECT_NE(message.find("Invalid image layer data"), std::string::npos) << message;
    EXPECT_EQ(set.image(0), nullptr) << "the image whose reading failed is not stored";
    // A code that only the unchosen variant has is never looked at.
    ByteWriter layer;
    layer.i32(0).i32(1).i32(2).f64(1.0).f64(3.0);
    layer.i32(2).i32(1).f64(0.0).i32(0).i32(0).i32(2).i32(1).block(kTwoPixels);
    layer.i32(2).i32(1).f64(0.0).i32(0).i32(0).i32(2).i32(1).block(bad);
    EXPECT_OK(loadBytes(set, storedSet(layer.bytes)));
}

TEST(ImageSet, truncatedDataFailsKeepingWhatWasRead)
{
    Bytes data =
        ByteWriter().i32(1).i32(0).i32(2).i32(0).i32(0).i32(1).i32(1).raw(storedLayer({1.0}, kTwoPixels)).bytes;
    // The cut falls inside the code of image 1. Image 0, which has no layers, was complete by then
    // and stays.
    data.resize(data.size() - 3);
    CImageSet set(1.0);
    EXPECT_NE(takeMessage(loadBytes(set, data)), "");
    EXPECT_NE(set.image(0), nullptr);
    EXPECT_EQ(set.image(1), nullptr);
    // Counts the data cannot hold fail at its end without reserving memory.
    const Bytes huge = ByteWriter().i32(1).i32(0x7FFFFFFF).bytes;
    EXPECT_NE(takeMessage(loadBytes(set, huge)), "");
}

} // namespace
} // namespace zul
