/*
 * Checks how a measured spectrum becomes a compact snapshot with 12-bit level codes, how that
 * snapshot is written as a byte image, and how both steps are reversed. The helpers form a
 * pipeline: plain numbers go into a spectrum, then into CSpectrumData, then into a block whose
 * bytes are compared or damaged before loading. Errors come back as heap objects, so the tests
 * turn them into text, where an empty string means success. Expected levels rest on one scale,
 * from -180 dB at code 0 to 20 dB at code 4095, which gives 20.475 codes per dB.
 */
#include "Audio/Viz/CAudioVizDataSpectrum.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/TestText.h"
#include "UI/Controls/Spectrum/CSpectrumData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace zul {
namespace {

using Bytes = std::vector<uint8_t>;

// Takes ownership of the error and deletes it after copying its first line, so a caller must not
// touch the pointer afterwards. Null stands for success and gives an empty string.
std::string reportLine(CError* error)
{
    std::string text = error ? narrowOf(error->line(0)) : "";
    delete error;
    return text;
}

// ASSERT_TRUE contains a bare return and so compiles only in a function returning void. dataOf
// returns a value, so it reaches the checked allocation through this helper.
void setValues(CAudioVizDataSpectrum& spectrum, const std::vector<double>& values)
{
    ASSERT_TRUE(spectrum.allocateValues(int32_t(values.size())));
    for (size_t i = 0; i < values.size(); ++i)
        spectrum.values()[i] = values[i];
}

// Builds a snapshot from bare numbers under a fixed axis of 48 kHz and block length 4. With
// isLinear the values are powers, otherwise they are already in dB: 1.0 linear and 0.0 in dB both
// mean level 0 dB.
CSpectrumData dataOf(const std::vector<double>& values, bool isLinear, const CString& group = CString(),
                     const CString& channels = CString())
{
    CAudioVizDataSpectrum spectrum;
    spectrum.sampleRate = 48000;
    spectrum.fftLength = 4;
    spectrum.mode = 0;
    spectrum.duration = 0.3;
    setValues(spectrum, values);
    CSpectrumData data;
    data.fromVizSpectrum(spectrum, group, channels, isLinear);
    return data;
}

// Copies the bytes out because the block is destroyed on return. A failed save is recorded by
// EXPECT_EQ and the function still returns, since ASSERT_EQ cannot be used in a function with a
// result.
Bytes imageOf(CSpectrumData& data)
{
    CDataBlock block;
    EXPECT_EQ(reportLine(data.saveToBlock(block)), "");
    return Bytes(block.data(), block.data() + block.size());
}

// The returned error belongs to the caller, which hands it to reportLine to be read and deleted.
CError* loadBytes(CSpectrumData& data, const Bytes& bytes)
{
    CDataBlock block(bytes.data(), int(bytes.size()));
    return data.loadFromBlock(block);
}

double dbOf(double power)
{
    return 10.0 * std::log10(power);
}

// The example of the format's description, byte for byte, and back.
TEST(SpectrumData, TheWorkedExampleIsExact)
{
    CSpectrumData data = dataOf({1.0, 0.0, 100.0}, true);
    EXPECT_EQ(data.getTypeCode(), 0x63707361u);
    const Bytes expected = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x70, 0xE7, 0x40, 0x04, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0xD3, 0x3F, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x66, 0x0E, 0x00, 0xFF, 0x0F};
    EXPECT_EQ(imageOf(data), expected);
    // Level 1.0 is 0 dB, and (0 + 180) * 20.475 = 3685.5 rounds up to 3686. Zero power has no
    // logarithm and takes code 0, while 100.0 is 20 dB and lands exactly on 4095.
    EXPECT_EQ((std::vector<int32_t>{data.codeAt(0), data.codeAt(1), data.codeAt(2)}),
              (std::vector<int32_t>{3686, 0, 4095}));

    CSpectrumData read;
    ASSERT_EQ(reportLine(loadBytes(read, expected)), "");
    CAudioVizDataSpectrum spectrum;
    // Both strings start with text so that the check for empty names proves they are overwritten,
    // not merely left alone.
    CString group("stale"), channels("stale");
    read.toVizSpectrum(spectrum, group, channels);
    EXPECT_EQ(spectrum.sampleRate, 48000.0);
    EXPECT_EQ(spectrum.fftLength, 4);
    EXPECT_EQ(spectrum.duration, 0.3);
    EXPECT_TRUE(group.isEmpty() && channels.isEmpty());
    ASSERT_EQ(spectrum.count(), 3);
    // Decoding shows the rounding: 3686 / 20.475 - 180 is about 0.0244 dB, not 0. Code 0 comes
    // back as -180 dB, a power of 1e-18, so a level of zero does not return as zero.
    EXPECT_NEAR(dbOf(spectrum.values()[0]), 0.0244, 1e-4);
    EXPECT_NEAR(spectrum.values()[1], 1e-18, 1e-30);
    EXPECT_NEAR(spectrum.values()[2], 100.0, 1e-9);
}

// Codes against 10 log10 P quantised by the step from -180 dB; the edges
// of the scale, and what is no level at all.
TEST(SpectrumData, LevelsEncodeToTheirCodes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        bool isLinear;
        int32_t code;
    } rows[] = {
        {1.0, true, 3686},   {0.0, true, 0},      {-1.0, true, 0},    {nan, true, 0},     {1e-20, true, 0},
        {100.0, true, 4095}, {1e6, true, 4095},   {inf, true, 4095},  {-200.0, false, 0}, {nan, false, 0},
        {20.0, false, 4095}, {35.0, false, 4095}, {-180.0, false, 0}, {0.0, false, 3686}, {-inf, false, 0},
    };
    // Values outside the scale clamp to its ends: 1e-20 is -200 dB and gives 0, 1e6 is 60 dB and
    // gives 4095. NaN gives 0 in both modes, and so does a negative power.
    for (const auto& row : rows)
        EXPECT_EQ(CSpectrumData::encodeLevel(row.value, row.isLinear), row.code) << row.value << " " << row.isLinear;
    for (double power : {1e-15, 0.003, 0.5, 2.0, 42.0}) {
        // The factor is 4095 codes over 200 dB. For 1e-15, or -150 dB, x is 30 * 20.475 = 614.25
        // and the code is 614.
        const double x = (dbOf(power) + 180.0) * 20.475;
        EXPECT_EQ(CSpectrumData::encodeLevel(power, true), int32_t(std::floor(x + 0.5))) << power;
        // Rounding to the nearest code misses by at most half a step, 0.5 / 20.475 or about 0.024
        // dB. The extra 1e-9 absorbs floating point error.
        EXPECT_NEAR(dbOf(CSpectrumData::decodeLevel(CSpectrumData::encodeLevel(power, true))), dbOf(power),
                    0.5 / 20.475 + 1e-9);
    }
    EXPECT_NEAR(CSpectrumData::decodeLevel(4095), 100.0, 1e-12);
}

// 0, 1, 2, 3 levels take 0, 2, 3, 5 bytes and come back as they went.
TEST(SpectrumData, PackedSizesAndRoundTrips)
{
    const std::vector<double> levels = {-180.0, 19.5, -3.25, 7.0};
    // Odd and even counts differ in packing: two codes share three bytes, and an unpaired last
    // code takes two bytes of its own. Four levels therefore need 6 bytes. Zero checks that an
    // empty allocation and an empty image work too.
    for (int32_t count : {0, 1, 2, 3, 4}) {
        CSpectrumData data = dataOf(std::vector<double>(levels.begin(), levels.begin() + count), false);
        EXPECT_EQ(data.packedValues.size(), (std::vector<int>{0, 2, 3, 5, 6})[size_t(count)]) << count;
        const Bytes image = imageOf(data);
        // With both names empty, the part before the levels has a fixed size of 40 bytes, so three
        // levels give an image of 45.
        EXPECT_EQ(image.size(), 40 + size_t(data.packedValues.size())) << count;
        CSpectrumData read;
        ASSERT_EQ(reportLine(loadBytes(read, image)), "") << count;
        EXPECT_EQ(read.valueCount, count);
        CAudioVizDataSpectrum spectrum;
        CString group, channels;
        read.toVizSpectrum(spectrum, group, channels);
        ASSERT_EQ(spectrum.count(), count);
        for (int32_t i = 0; i < count; ++i)
            EXPECT_NEAR(dbOf(spectrum.values()[i]), levels[size_t(i)], 0.5 / 20.475 + 1e-9) << count << " " << i;
    }
}

// Wide names keep their width through the data set; the image holds UTF-8.
TEST(SpectrumData, WideNamesSurvive)
{
    CString group;
    const char16_t wide[] = {u'M', u'\u00e4', u'i', u'n', 0};
    group.assignWide(wide);
    // Guards the test itself: with a narrow string the width check below would prove nothing.
    ASSERT_TRUE(group.isWide());
    CSpectrumData data = dataOf({1.0}, true, group, CString("L,R"));
    CAudioVizDataSpectrum spectrum;
    CString groupOut, channelsOut;
    data.toVizSpectrum(spectrum, groupOut, channelsOut);
    EXPECT_TRUE(groupOut.isWide());
    EXPECT_EQ(unitsOf(groupOut), std::u16string(wide));
    EXPECT_EQ(narrowOf(channelsOut), "L,R");

    const Bytes image = imageOf(data);
    // The length prefix counts encoded bytes, not characters: the name has four characters, but
    // the second takes two bytes in UTF-8, hence 5.
    const Bytes utf8 = {5, 0, 0, 0, 'M', 0xC3, 0xA4, 'i', 'n'};
    EXPECT_NE(std::search(image.begin(), image.end(), utf8.begin(), utf8.end()), image.end());
    CSpectrumData read;
    ASSERT_EQ(reportLine(loadBytes(read, image)), "");
    EXPECT_EQ(unitsOf(read.groupName), std::u16string(wide));
}

// A snapshot travels in a "csf" file as one compressed block 'aspc'.
TEST(SpectrumData, RoundTripThroughTheCompressedBlock)
{
    CSpectrumData data = dataOf({1.0, 0.25, 7.0, 1e-9, 50.0}, true, CString("Main"), CString("L,R"));
    CDataBlock image;
    ASSERT_EQ(reportLine(data.saveToBlock(image)), "");
    CMemoryWriteBuffer file;
    ASSERT_EQ(reportLine(file.writeCompressedData(image, CSpectrumData::kTypeCode)), "");
    CDataBlock written;
    ASSERT_EQ(reportLine(file.moveTo(written, false)), "");
    // The next check reads four raw bytes, so a shorter result has to stop the test here.
    ASSERT_GE(written.size(), 4);
    // The type code 0x63707361 is stored low byte first, so 0x61, the letter 'a', leads and the
    // file begins with readable text.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(written.data()), 4), "aspc");

    CMemoryReader reader(written.data(), written.size());
    CDataBlock inflated;
    ASSERT_EQ(reportLine(reader.readCompressedData(inflated, CSpectrumData::kTypeCode)), "");
    EXPECT_EQ(Bytes(inflated.data(), inflated.data() + inflated.size()),
              Bytes(image.data(), image.data() + image.size()));
    CSpectrumData read;
    ASSERT_EQ(reportLine(read.loadFromBlock(inflated)), "");
    EXPECT_EQ(narrowOf(read.groupName), "Main");
    // Saving the loaded snapshot again must give identical bytes, which shows that a load followed
    // by a save does not shift the levels.
    EXPECT_EQ(imageOf(read), Bytes(image.data(), image.data() + image.size()));
}

// Images from files and presets are refused when they are not a version 1
// spectrum, before anything is allocated, and leave the data set as it was.
TEST(SpectrumData, DamagedImagesAreRefusedAndChangeNothing)
{
    CSpectrumData source = dataOf({1.0, 2.0, 3.0}, true, CString("Kept"));
    const Bytes good = imageOf(source);
    // Works on a fresh copy of the good image each time, so one row's damage does not leak into
    // the next. The offset plus the byte count must stay inside the image, as nothing checks it
    // here.
    auto patched = [&good](size_t offset, std::vector<uint8_t> bytes) {
        Bytes image = good;
        for (size_t i = 0; i < bytes.size(); ++i)
            image[offset + i] = bytes[i];
        return image;
    };
    // Copies the double in host byte order, which matches the image on a little-endian machine.
    auto withDouble = [&](size_t offset, double value) {
        std::vector<uint8_t> bytes(8);
        std::memcpy(bytes.data(), &value, 8);
        return patched(offset, bytes);
    };
    // Offsets: version 0, rate 4, block size 12, names at 28 and 36 (4 + 4
    // bytes of "Kept"), count 40, levels 44.
    const struct {
        const char* what;
        Bytes image;
        // A fragment that the error's first line must contain, not the whole line, so rows can
        // name just the value that caused the refusal.
        const char* message;
    } rows[] = {
        {"version 2", patched(0, {2, 0, 0, 0}), "Spectrum data of version 2 cannot be read (version 1 expected)."},
        {"version 0", patched(0, {0, 0, 0, 0}), "Spectrum data of version 0 cannot be read (version 1 expected)."},
        {"negative count", patched(40, {0xFF, 0xFF, 0xFF, 0xFF}), "Invalid spectrum data (-1 levels"},
        {"huge count", patched(40, {0xFF, 0xFF, 0xFF, 0x7F}), "Invalid spectrum data (2147483647 levels"},
        {"NaN rate", withDouble(4, std::numeric_limits<double>::quiet_NaN()), "sample rate nan Hz"},
        {"zero rate", withDouble(4, 0.0), "sample rate 0.0 Hz"},
        {"block size 0", patched(12, {0, 0, 0, 0}), "block size 0)"},
        {"negative block size", patched(12, {0xFE, 0xFF, 0xFF, 0xFF}), "block size -2)"},
        {"one level short", Bytes(good.begin(), good.end() - 1), "Premature end of memory resource"},
        {"no count", Bytes(good.begin(), good.begin() + 42), "Premature end of memory resource"},
    };
    // Each row loads into a snapshot that already holds one level and the name "Before", so a
    // partial load would show. For the cut images, three levels need 5 bytes and one is dropped,
    // while 42 bytes end halfway through the four-byte count.
    for (const auto& row : rows) {
        CSpectrumData data = dataOf({4.0}, true, CString("Before"));
        const std::string message = reportLine(loadBytes(data, row.image));
        EXPECT_NE(message.find(row.message), std::string::npos) << row.what << ": " << message;
        EXPECT_EQ(narrowOf(data.groupName), "Before") << row.what;
        EXPECT_EQ(data.valueCount, 1) << row.what;
    }
    // An empty snapshot carries no axis to check.
    CSpectrumData empty;
    CSpectrumData read;
    EXPECT_EQ(reportLine(loadBytes(read, imageOf(empty))), "");
    EXPECT_EQ(read.valueCount, 0);
}

} // namespace
} // namespace zul
