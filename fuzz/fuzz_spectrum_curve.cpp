// Reads a "csf" file (one compressed block 'aspc') as the static spectrum
// editor loads it into a static view, and draws its curve as the view does,
// in the EQ frame's range and in views that show a part of the range, with
// and without smoothing, tilt and gain shift. A spectrum that loads must give
// a curve whose every point is a number, its columns in ascending order
// inside the visible part, and draw as a line over its fill.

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

// A view and the settings it draws with.
struct ViewSetting {
    CRectD total;
    CRectD clip;
    int32_t smoothing;
    double slope;
    double gainShift;
};

// The EQ frame's 664 columns from 20 Hz to 20 kHz and -90 to 0 dB, whole
// and scrolled, at every smoothing width's ends.
const ViewSetting kViews[] = {
    {{0.0, 0.0, 664.0, 300.0}, {0.0, 0.0, 664.0, 300.0}, 0, 0.0, 0.0},
    {{0.0, 0.0, 664.0, 300.0}, {0.0, 0.0, 664.0, 300.0}, 1, 4.5, 0.0},
    {{0.0, 0.0, 664.0, 300.0}, {0.0, 0.0, 664.0, 300.0}, 11, -3.0, 12.0},
    {{-500.0, 0.0, 1600.0, 300.0}, {0.0, 0.0, 664.0, 300.0}, 0, 3.0, -6.0},
    {{-500.0, 0.0, 1600.0, 300.0}, {0.0, 0.0, 664.0, 300.0}, 5, 0.0, 0.0},
};

bool readSpectrum(const uint8_t* data, size_t size, CAudioVizDataSpectrum& spectrum)
{
    CMemoryReader reader(data, static_cast<int32_t>(size));
    CDataBlock image;
    CError* error = reader.readCompressedData(image, CSpectrumData::kTypeCode);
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

void checkCurve(const CSpectrumCurvePoints& curve, const ViewSetting& view)
{
    for (int32_t i = 0; i < curve.count(); ++i) {
        if (!std::isfinite(curve[i].x) || !std::isfinite(curve[i].y))
            std::abort();
        if (curve[i].x < view.clip.x || curve[i].x >= view.clip.x + view.clip.width)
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CAudioVizDataSpectrum spectrum;
    if (size > (1u << 24) || !readSpectrum(data, size, spectrum))
        return 0;
    CAudioVizDataSpectrum* held = &spectrum;
    const uint8_t present = 1;
    static CLinearBitmap bitmap;
    if (bitmap.width() == 0) {
        if (CError* error = bitmap.resize(664, 300)) {
            delete error;
            std::abort();
        }
    }
    CSpectrumCurveWork work;
    CSpectrumCurvePoints curve;
    for (const ViewSetting& view : kViews) {
        CSpectrumCurveInput input;
        input.spectra = &held;
        input.present = &present;
        input.count = 1;
        input.hasRanges = true;
        input.gainMin = -90.0;
        input.gainMax = 0.0;
        input.axis = CSpectrumFrequencyAxis{20.0, 20000.0, true, 1.0};
        input.slope = view.slope;
        input.smoothing = view.smoothing;
        input.gainShift = view.gainShift;
        input.total = view.total;
        input.clip = view.clip;
        work.invalidateTilt();
        computeCurve(input, work, curve);
        checkCurve(curve, view);
        drawCurve(curve, bitmap);
    }
    return 0;
}
