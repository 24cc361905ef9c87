#pragma once

#include "Core/CDataBlock.h"
#include "Core/CDataSet.h"
#include "Core/CFourCC.h"
#include "Core/CString.h"

#include <cstdint>

namespace zul {

class CAudioVizDataSpectrum;

// Data set 'aspc': one spectrum snapshot in its storable form. The analysis
// settings that produced it, the names of the channel group and of the
// channels that fed it ("L,R"), and one level per frequency bin as a 12-bit
// code on a decibel scale: code c stands for c x kLevelStep - 180 dB, so 0 is
// -180 dB and 4095 is +20 dB, two codes packed in three bytes. The bins are
// evenly spaced from 0 Hz up to half the sample rate; the axis is not stored.
//
// The serialized form is the payload of a snapshot parameter's data item and,
// inside one compressed data block 'aspc', of a "csf" file. Both come from
// outside (presets, host chunks, files), so load checks what it reads before
// it allocates or stores anything.
class CSpectrumData : public CDataSet {
public:
    static constexpr uint32_t kTypeCode = fourCC("aspc");
    static constexpr uint32_t kVersion = 1;
    // 1/20.475 dB, exactly the double 0x3FA9019019019019.
    static constexpr double kLevelStep = 0x1.9019019019019p-5;
    static constexpr int32_t kMaxCode = 4095;
    // Far above the analyser's largest block (32768 samples, 16385 bins):
    // a count beyond it is no spectrum and is refused before allocating.
    static constexpr int32_t kMaxValueCount = 262145;
    static constexpr int32_t kMaxBlockSize = 1 << 24;
    static constexpr double kMaxSampleRate = 1.0e7;

    CSpectrumData() = default;
    ~CSpectrumData() override = default;
    CSpectrumData(const CSpectrumData&) = default;
    CSpectrumData& operator=(const CSpectrumData&) = default;

    uint32_t getTypeCode() const override { return kTypeCode; }
    // Reads a whole version 1 image; on any failure (a short image, another
    // version, values no analyser gives) the data set keeps what it held.
    CError* load(CInputStream& input) override;
    CError* save(COutputStream& output) override;

    // Takes the spectrum's settings and values and the two names. isLinear:
    // the values are linear power; otherwise they are already levels in dB.
    void fromVizSpectrum(const CAudioVizDataSpectrum& spectrum, const CString& group, const CString& channels,
                         bool isLinear);
    // Gives the spectrum the settings and the values as linear power, and
    // the two names; the spectrum's header is left as it is.
    void toVizSpectrum(CAudioVizDataSpectrum& spectrum, CString& group, CString& channels) const;

    // The code of a level and the linear power of a code.
    static int32_t encodeLevel(double value, bool isLinear);
    static double decodeLevel(int32_t code);
    // Bytes that count packed codes take.
    static int32_t packedSize(int32_t count) { return (count / 2) * 3 + (count % 2 ? 2 : 0); }
    int32_t codeAt(int32_t index) const;

    double sampleRate = 0.0;
    int32_t blockSize = 0;
    // 0 "RT Avg", 1 "Max", 2 "Avg", 3 "RT Max".
    int32_t analysisType = 0;
    // Seconds: the averaging time of the real-time types, the accumulated
    // time of the others.
    double analysisTime = 0.0;
    CString groupName;
    CString channelNames;
    CDataBlock packedValues;
    int32_t valueCount = 0;

private:
    CError* readFields(CInputStream& input);
    // Null when the settings can stand for a spectrum; an empty one carries
    // no axis and passes whatever its settings.
    CError* checkFields() const;
    void setCode(int32_t index, int32_t code);
};

} // namespace zul
