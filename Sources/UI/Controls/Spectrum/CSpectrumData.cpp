/*
 * Converts spectra to and from a compact snapshot of 12-bit decibel codes and reads and writes
 * that snapshot as a stream. Going in, fromVizSpectrum encodes each value and setCode packs it;
 * coming out, codeAt unpacks and decodeLevel always gives linear power, whichever form went in.
 * save and readFields must handle the same fields in the same order. load reads into a separate
 * object and takes it over only once every step has succeeded.
 */
#include "UI/Controls/Spectrum/CSpectrumData.h"

#include "Audio/Viz/CAudioVizDataSpectrum.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

#include <cmath>

namespace zul {

namespace {

const char* const kContext = "CSpectrumData";

// 10 / ln 10 and ln 10 / 10: dB from and to linear power.
constexpr double kDbPerNeper = 4.342944819032518;
constexpr double kNeperPerDb = 0.23025850929940458;
// The level of code 0 and so the floor of the scale; whatever lies lower is stored as this level.
constexpr double kLowestDb = -180.0;

} // namespace

// ---- level codes

int32_t CSpectrumData::encodeLevel(double value, bool isLinear)
{
    // Not greater than 0 also catches a value that is not a number.
    if (isLinear && !(value > 0.0))
        return 0;
    // Linear power 0.01 is -20 dB, which lies 160 dB above the floor; at 20.475 codes per dB that
    // gives code 3276.
    const double db = isLinear ? kDbPerNeper * std::log(value) : value;
    const double x = (db - kLowestDb) / kLevelStep;
    // Rounds to the nearest code, halves away from zero, so a level within the scale comes back at
    // most half a step (about 0.024 dB) off.
    const double rounded = x >= 0.0 ? std::floor(x + 0.5) : -std::floor(0.5 - x);
    // Both limits are tested before the cast, because converting a double that does not fit an
    // int32_t is undefined. Infinite power ends here as the highest code.
    if (rounded >= kMaxCode)
        return kMaxCode;
    // Written as a negated comparison so that a dB value that is not a number also becomes code 0.
    if (!(rounded >= 0.0))
        return 0;
    return static_cast<int32_t>(rounded);
}

// Code 3276 gives 160 - 180 = -20 dB and so power 0.01. Code 0 gives a tiny positive power, not
// zero, so silence does not come back as exactly 0.
double CSpectrumData::decodeLevel(int32_t code)
{
    return std::exp(kNeperPerDb * (code * kLevelStep + kLowestDb));
}

// Two codes share three bytes: the even one has its low 8 bits in byte 0 and its high 4 in the low
// half of byte 1, the odd one its low 4 bits in the high half of byte 1 and the rest in byte 2.
// The codes 0xABC and 0x123 are stored as BC 3A 12. The index is not checked here and must lie
// below valueCount.
int32_t CSpectrumData::codeAt(int32_t index) const
{
    const uint8_t* bytes = packedValues.data() + (index / 2) * 3;
    if (index % 2 == 0)
        return bytes[0] | ((bytes[1] << 8) & 0xFFF);
    return (bytes[1] >> 4) | (bytes[2] << 4);
}

void CSpectrumData::setCode(int32_t index, int32_t code)
{
    uint8_t* bytes = packedValues.data() + (index / 2) * 3;
    if (index % 2 == 0) {
        // Byte 1 belongs to both codes of a pair, so each branch keeps the half that holds the
        // neighbour's bits.
        bytes[0] = static_cast<uint8_t>(code & 0xFF);
        bytes[1] = static_cast<uint8_t>((bytes[1] & 0xF0) | ((code >> 8) & 0x0F));
    } else {
        bytes[1] = static_cast<uint8_t>((bytes[1] & 0x0F) | ((code & 0x0F) << 4));
        bytes[2] = static_cast<uint8_t>((code >> 4) & 0xFF);
    }
}

// ---- spectra

void CSpectrumData::fromVizSpectrum(const CAudioVizDataSpectrum& spectrum, const CString& group,
                                    const CString& channels, bool isLinear)
{
    sampleRate = spectrum.sampleRate;
    blockSize = spectrum.fftLength;
    analysisType = spectrum.mode;
    analysisTime = spectrum.duration;
    groupName = group;
    channelNames = channels;
    const int32_t count = spectrum.count();
    uint8_t* bytes = packedValues.allocate(packedSize(count));
    // Out of memory the snapshot keeps its settings and no levels.
    valueCount = bytes || count == 0 ? count : 0;
    // setCode preserves half of a byte it writes, so the block has to start at zero. With an odd
    // count the unused upper half of the last byte then stays 0 as well.
    for (int32_t i = 0; i < packedValues.size(); ++i)
        bytes[i] = 0;
    for (int32_t i = 0; i < valueCount; ++i)
        setCode(i, encodeLevel(spectrum.values()[i], isLinear));
}

void CSpectrumData::toVizSpectrum(CAudioVizDataSpectrum& spectrum, CString& group, CString& channels) const
{
    spectrum.sampleRate = sampleRate;
    spectrum.fftLength = blockSize;
    spectrum.mode = analysisType;
    spectrum.duration = analysisTime;
    group = groupName;
    channels = channelNames;
    // When there is no room for the values, the settings and names have already been handed over
    // and only the levels are missing.
    if (!spectrum.resizeValues(valueCount))
        return;
    for (int32_t i = 0; i < valueCount; ++i)
        spectrum.values()[i] = decodeLevel(codeAt(i));
}

// ---- stored form

CError* CSpectrumData::save(COutputStream& output)
{
    // Each later write runs only while no error has occurred, so the first failure is the one
    // returned and nothing more is written after it.
    CError* error = output.writeInt(static_cast<int32_t>(kVersion));
    error = error ? error : output.writeDouble(sampleRate);
    error = error ? error : output.writeInt(blockSize);
    error = error ? error : output.writeInt(analysisType);
    error = error ? error : output.writeDouble(analysisTime);
    error = error ? error : output.writeString(groupName);
    error = error ? error : output.writeString(channelNames);
    error = error ? error : output.writeInt(valueCount);
    if (!error && packedValues.size() > 0)
        error = output.write(packedValues.data(), packedValues.size());
    return ZUL_ERROR_PASS(error, CString(kContext));
}

CError* CSpectrumData::load(CInputStream& input)
{
    // Read whole into a copy first, so a damaged image changes nothing.
    CSpectrumData read;
    if (CError* error = read.readFields(input))
        return ZUL_ERROR_PASS(error, CString(kContext));
    *this = read;
    return nullptr;
}

// Fills the object field by field and may leave it half read on failure, which is why load calls
// it on a temporary one.
CError* CSpectrumData::readFields(CInputStream& input)
{
    int32_t version = 0;
    if (CError* error = input.readInt(version))
        return error;
    // A later version may lay its fields out otherwise: loading it as if it
    // were empty would hand the caller a blank snapshot as a success.
    if (static_cast<uint32_t>(version) != kVersion)
        return ZUL_ERROR(CString(kContext),
                         "@zulstr_CSpectrumData_load_Version Spectrum data of version %1 cannot be read (version %2 "
                         "expected).",
                         CString::fromInt64(static_cast<uint32_t>(version)), CString::fromInt(int(kVersion)));
    CError* error = input.readDouble(sampleRate);
    error = error ? error : input.readInt(blockSize);
    error = error ? error : input.readInt(analysisType);
    error = error ? error : input.readDouble(analysisTime);
    error = error ? error : input.readString(groupName);
    error = error ? error : input.readString(channelNames);
    error = error ? error : input.readInt(valueCount);
    // Has to come before the size is computed: a checked count limits the allocation to 393218
    // bytes, whatever number the stream held.
    error = error ? error : checkFields();
    if (error)
        return error;
    const int32_t size = packedSize(valueCount);
    uint8_t* bytes = packedValues.allocate(size);
    if (size > 0 && !bytes)
        return ZUL_ERROR(CString(kContext), "@zulstr_CSpectrumData_load_OutOfMemory Unable to allocate %1 levels.",
                         CString::fromInt(valueCount));
    return size > 0 ? input.read(bytes, size) : nullptr;
}

CError* CSpectrumData::checkFields() const
{
    const bool countOk = valueCount >= 0 && valueCount <= kMaxValueCount;
    // An empty snapshot passes without an axis, so a default-constructed one, with sample rate and
    // block size 0, can be saved and loaded again.
    const bool axisOk =
        valueCount == 0 || (std::isfinite(sampleRate) && sampleRate > 0.0 && sampleRate <= kMaxSampleRate &&
                            blockSize > 0 && blockSize <= kMaxBlockSize);
    if (countOk && axisOk)
        return nullptr;
    return ZUL_ERROR(CString(kContext),
                     "@zulstr_CSpectrumData_load_Invalid Invalid spectrum data (%1 levels, sample rate %2 Hz, block "
                     "size %3).",
                     CString::fromInt(valueCount), CString::fromDouble(sampleRate, 1), CString::fromInt(blockSize));
}

} // namespace zul
