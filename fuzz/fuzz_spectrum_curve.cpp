// Draws a spectrum's curve as a static view draws it, over the settings a
// producer turns: the level range, the frequency axis, the tilt, the
// smoothing, the gain shift and the pans' zoom and scroll. The input begins
// with one byte per setting (kSettingBytes); the rest is the spectrum, a
// "csf" file (one compressed block 'aspc') when the first byte's low bit is
// set, else the block's payload as the reader behind the inflate gets it, so
// that most inputs reach the curve without passing the stream's check word.
// The first byte's other bits add spectra shown with it (HeldSpectra).
// A spectrum that loads must give a curve whose every point is a number, its
// columns in ascending order inside the visible part, and draw as a line over
// its fill.

#include "Audio/Viz/CAudioVizDataSpectrum.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Graphics/CColor.h"
#include "Graphics/CLinearBitmap.h"
#include "UI/Controls/Spectrum/CSpectrumData.h"
#include "UI/Controls/Spectrum/SpectrumCurve.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace zul;

namespace {

// The view the curve is drawn in: the EQ frame's 664 x 300 pixels.
constexpr double kWidth = 664.0;
constexpr double kHeight = 300.0;
constexpr size_t kSettingBytes = 10;

// A byte's share of [low, high].
double within(uint8_t byte, double low, double high)
{
    return low + (high - low) * byte / 255.0;
}

// The settings the leading bytes give, in the members' ranges: range low
// -150..-30 dB and high -60..24 dB, the axis from 20..1000 Hz to
// 1000..96000 Hz, the tilt -6..6 dB per octave, smoothing 0..11, the gain
// shift -24..24 dB, and a pan that shows 1/16 up to all of the axis,
// scrolled anywhere along it.
CSpectrumCurveInput settingsOf(const uint8_t* bytes)
{
    CSpectrumCurveInput input;
    input.hasRanges = true;
    input.gainMin = within(bytes[1], -150.0, -30.0);
    input.gainMax = within(bytes[2], -60.0, 24.0);
    input.axis = CSpectrumFrequencyAxis{within(bytes[3], 20.0, 1000.0), within(bytes[4], 1000.0, 96000.0), true, 1.0};
    input.slope = within(bytes[5], -6.0, 6.0);
    input.smoothing = bytes[6] % 12;
    input.gainShift = within(bytes[7], -24.0, 24.0);
    const double scale = within(bytes[8], 1.0 / 16.0, 1.0);
    const double offset = within(bytes[9], 0.0, 1.0);
    const double totalWidth = kWidth / scale;
    input.total = CRectD{-offset * (totalWidth - kWidth), 0.0, totalWidth, kHeight};
    input.clip = CRectD{0.0, 0.0, kWidth, kHeight};
    return input;
}

bool readSpectrum(const uint8_t* data, size_t size, bool compressed, CAudioVizDataSpectrum& spectrum)
{
    CDataBlock image;
    CError* error = nullptr;
    if (compressed) {
        CMemoryReader reader(data, static_cast<int32_t>(size));
        error = reader.readCompressedData(image, CSpectrumData::kTypeCode);
    } else {
        image.assign(data, static_cast<int32_t>(size));
    }
    CSpectrumData snapshot;
    error = error ? error : snapshot.loadFromBlock(image);
    if (error) {
        delete error;
        return false;
    }
    CString group, channels;
    snapshot.toVizSpectrum(spectrum, group, channels);
    // A static view shows only a spectrum whose levels all came.
    return spectrum.count() == snapshot.valueCount;
}

void checkCurve(const CSpectrumCurvePoints& curve, const CRectD& clip)
{
    for (int32_t i = 0; i < curve.count(); ++i) {
        if (!std::isfinite(curve[i].x) || !std::isfinite(curve[i].y))
            std::abort();
        if (curve[i].x < clip.x || curve[i].x >= clip.x + clip.width)
            std::abort();
        if (i > 0 && !(curve[i].x > curve[i - 1].x))
            std::abort();
    }
}

void drawCurve(const CSpectrumCurvePoints& curve, CLinearBitmap& bitmap)
{
    if (curve.isEmpty())
        return;
    const CColor color;
    const CRectI clip{0, 0, bitmap.width(), bitmap.height()};
    bitmap.fillBelowPolyline(curve.data(), curve.count(), 0, 0, clip, color, 255, 0.45);
    bitmap.drawPolyline(curve.data(), curve.count(), 0, 0, clip, color, 255, 1.0);
}

// The spectra a view shows together, as the first byte's bits 1 and 2 ask:
// the loaded one alone, or with up to three more made from it, each with its
// levels scaled, whose mean or (for the maximum modes) maximum the curve
// takes; the fourth at another rate, which the combination leaves out. Bits
// 3 to 5 hide the second to the fourth.
struct HeldSpectra {
    static constexpr int32_t kMax = 4;
    CAudioVizDataSpectrum more[kMax - 1];
    CAudioVizDataSpectrum* spectra[kMax] = {};
    uint8_t present[kMax] = {};
    int32_t count = 0;

    bool hold(CAudioVizDataSpectrum& first, uint8_t flags)
    {
        spectra[0] = &first;
        present[0] = 1;
        count = 1 + ((flags >> 1) & 3);
        for (int32_t k = 1; k < count; ++k) {
            CAudioVizDataSpectrum& other = more[k - 1];
            if (!other.assignFrom(first))
                return false;
            for (int32_t b = 0; b < other.count(); ++b)
                other.values()[b] *= 0.5 * k + 0.25;
            if (k == 3)
                other.sampleRate *= 2.0;
            spectra[k] = &other;
            present[k] = (flags >> (2 + k)) & 1 ? 0 : 1;
        }
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CAudioVizDataSpectrum spectrum;
    if (size < kSettingBytes || size > (1u << 24) ||
        !readSpectrum(data + kSettingBytes, size - kSettingBytes, (data[0] & 1) != 0, spectrum))
        return 0;
    HeldSpectra held;
    if (!held.hold(spectrum, data[0]))
        return 0;
    static CLinearBitmap bitmap;
    if (bitmap.width() == 0) {
        if (CError* error = bitmap.resize(int32_t(kWidth), int32_t(kHeight))) {
            delete error;
            std::abort();
        }
    }
    CSpectrumCurveWork work;
    CSpectrumCurvePoints curve;
    CSpectrumCurveInput input = settingsOf(data);
    input.spectra = held.spectra;
    input.present = held.present;
    input.count = held.count;
    computeCurve(input, work, curve);
    checkCurve(curve, input.clip);
    drawCurve(curve, bitmap);
    return 0;
}
