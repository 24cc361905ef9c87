#include "SpectrumViewSupport.h"
#include "Support/HeapCallCounter.h"

#include <cmath>

namespace zul::spectrum_test {
namespace {

using SpectrumSteady = SpectrumViewTest;

// Once warm, a view that keeps receiving frames of one size and computing
// its curve (with and without smoothing) makes no heap call: the held
// spectra, the combination, the tilt and the level grid keep their room.
TEST_F(SpectrumSteady, AWarmViewMakesNoHeapCall)
{
    ASSERT_EQ(
        makeSpectrum(
            {{"viz-name", "spec"}, {"export-slot", "0"}, {"export-group", "-1"}, {"smoothing-bridge", "ui.smoothing"}}),
        "");
    CSpectrum* view = spectrum();
    const CString name("spec");
    std::vector<CAudioVizDataSpectrum*> frames;
    for (int i = 0; i < 16; ++i)
        frames.push_back(item(i % 2, 0, 0, 1e-4 * (i + 1), 16385));
    for (double smoothing : {0.0, 8.0}) {
        bridge("smoothing")->setValue(smoothing);
        for (int i = 0; i < 4; ++i) {
            exchange->dispatchVizItem(CString("spec"), frames[size_t(i)]);
            spectrum()->computeCurve();
        }
        const long before = test::g_allocations.load();
        test::g_counting = true;
        for (size_t i = 4; i < frames.size(); ++i) {
            exchange->dispatchVizItem(name, frames[i]);
            view->computeCurve();
        }
        test::g_counting = false;
        EXPECT_EQ(test::g_allocations.load() - before, 0) << smoothing;
        EXPECT_GT(spectrum()->curve().count(), 300) << smoothing;
    }
    for (CAudioVizDataSpectrum* frame : frames)
        frame->release();
}

// The recurrence's windows give the levels of the windows weighted by a
// sine per sample.
TEST_F(SpectrumSteady, RecurrenceWindowsMatchThePlainOnes)
{
    auto spectrumItem = std::unique_ptr<CAudioVizDataSpectrum>(item(0, 0, 0, 1.0, 16385));
    for (int32_t i = 0; i < spectrumItem->count(); ++i)
        spectrumItem->values()[i] = 1e-6 * (1.0 + std::sin(i * 0.37) * std::sin(i * 0.37) + (i % 97 == 0 ? 50 : 0));
    CAudioVizDataSpectrum* held = spectrumItem.get();
    const uint8_t present = 1;
    CSpectrumCurveInput input;
    input.spectra = &held;
    input.present = &present;
    input.count = 1;
    input.hasRanges = true;
    input.gainMin = -100.0;
    input.gainMax = 0.0;
    input.axis = CSpectrumFrequencyAxis{20.0, 20000.0, true, 1.0};
    input.total = input.clip = CRectD{0, 0, 1200, 100};
    for (int32_t smoothing = 1; smoothing < kSpectrumSmoothingCount; ++smoothing) {
        input.smoothing = smoothing;
        CSpectrumCurveWork fast, plain;
        CSpectrumCurvePoints fastCurve, plainCurve;
        input.plainWindows = false;
        computeCurve(input, fast, fastCurve);
        input.plainWindows = true;
        computeCurve(input, plain, plainCurve);
        ASSERT_EQ(fast.levels.count(), plain.levels.count()) << smoothing;
        for (int32_t j = 0; j < fast.levels.count(); ++j)
            ASSERT_NEAR(fast.levels[j], plain.levels[j], 1e-9) << smoothing << " point " << j;
        ASSERT_EQ(fastCurve.count(), plainCurve.count());
    }
}

} // namespace
} // namespace zul::spectrum_test
