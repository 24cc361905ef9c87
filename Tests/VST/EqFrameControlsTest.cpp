// The editor's controls of the display and the dynamics on a real instance,
// in the stand-in window system: each writes its parameter of the instance,
// and the picture or the sound follows.
#ifndef _WIN32

#include "EqFrameEditorSupport.h"

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Wrapper/CAudioWrapper.h"
#include "Core/CAttrMap.h"
#include "Core/CObject.h"
#include "Core/TestText.h"
#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"
#include "Platform/Posix/CStandInWindows.h"
#include "Support/PngWriter.h"
#include "UI/Controls/CurveEditor/CControlSurface.h"
#include "UI/Controls/Meters/CLevelMeter.h"
#include "UI/Controls/Rulers/CRuler.h"
#include "UI/Controls/Scrollers/CScrollerBar.h"
#include "UI/Controls/Spectrum/CSpectrum.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CMinMax.h"
#include "UI/Params/CParamBridge.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/CUIParamValue.h"
#include "UI/Presets/CQuickPresetSelector.h"
#include "UI/Text/CTextParagraph.h"
#include "UI/Text/CTextView.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Windows/CWindowRenderer.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

namespace zul::vst_test {
namespace {

const char* const kFrameContainer = "c.eq-frame.eq-parametric.main-container";
const char* const kSpectrumParams = "plugin.modMain.modTavelEQ.spectrum-params.";

// The widths of the smoothing choices, in octaves, as the list names them.
const double kSmoothingOctaves[] = {0, 1.0 / 6, 0.2, 0.25, 1.0 / 3, 0.5, 2.0 / 3, 0.75, 1.0, 1.5, 2.0, 2.5};

// Four neighbours around index + t, the first and the last repeated at the
// ends of the array.
double interpolate(const std::vector<double>& v, size_t i, double t)
{
    const size_t n = v.size();
    auto at = [&](long k) { return v[size_t(std::min<long>(std::max<long>(k, 0), long(n) - 1))]; };
    const double p0 = at(long(i) - 1), p1 = at(long(i)), p2 = at(long(i) + 1);
    const double p3 = i + 2 >= n ? p2 : at(long(i) + 2);
    const double c1 = (p2 - p0) / 2;
    const double c2 = p0 - 2.5 * p1 + 2 * p2 - 0.5 * p3;
    const double c3 = 1.5 * (p1 - p2) + 0.5 * (p3 - p0);
    return p1 + t * (c1 + t * (c2 + t * c3));
}

double hannSquared(double u)
{
    const double w = 0.5 - 0.5 * std::cos(2 * M_PI * u);
    return w * w;
}

// The level in dB of a window of the power spectrum centred (in Hz) on f,
// reaching down to f / 2^(1.5 octaves): narrow windows sample the dB curve
// twelve times, wide ones weigh every bin.
double smoothedLevel(const std::vector<double>& power, double sampleRate, double f, double octaves)
{
    const size_t n = power.size();
    const double binsPerHz = 2.0 * double(n - 1) / sampleRate;
    const double low = f / std::pow(2.0, 1.5 * octaves) * binsPerHz;
    const double high = 2 * f * binsPerHz - low;
    const double first = std::ceil(low);
    if (first >= double(n))
        return -200.0;
    const double last = std::min(std::max(std::floor(high), first), double(n - 1));
    double sum = 0, weights = 0;
    if (last - first < 12) {
        std::vector<double> db(n);
        for (size_t i = 0; i < n; ++i)
            db[i] = 20 * std::log10(std::fabs(power[i]) + 1e-20);
        for (int k = 0; low + k * (high - low) / 12 < high; ++k) {
            const double x = low + k * (high - low) / 12;
            const size_t i = size_t(std::floor(x));
            if (i >= n)
                break;
            const double w = hannSquared(k / 12.0);
            sum += w * std::pow(10.0, interpolate(db, i, x - double(i)) / 20);
            weights += w;
        }
    } else {
        for (size_t i = size_t(first); i <= size_t(last); ++i) {
            const double w = hannSquared((double(i) - low) / (high - low));
            sum += w * power[i];
            weights += w;
        }
    }
    return 10 * std::log10(std::fabs(sum / weights) + 1e-20);
}

// The rows of the view the smoothed curve takes, column by column, from the
// mean of the held spectra: levels on a semitone grid through 1 kHz,
// interpolated at each column's frequency (no tilt at 2048 bins, no shift).
std::vector<double> expectedSmoothedRows(const CSpectrum& view, double octaves, double gMin, double gMax, double fLow,
                                         double fHigh, int columns)
{
    std::vector<double> power;
    int taken = 0;
    double sampleRate = 0, blockSize = 0;
    for (int32_t k = 0; k < view.heldCount(); ++k) {
        if (!view.isHeldPresent(k))
            continue;
        const CAudioVizDataSpectrum& held = *view.heldSpectrum(k);
        if (power.empty()) {
            power.assign(held.values(), held.values() + held.count());
            sampleRate = held.sampleRate;
            blockSize = held.fftLength;
        } else {
            for (size_t i = 0; i < power.size(); ++i)
                power[i] += held.values()[i];
        }
        ++taken;
    }
    for (double& v : power)
        v /= taken;
    const double semitone = std::log(2.0) / 12;
    const double below = std::ceil(std::log(1000 / fLow) / semitone);
    const double above = std::ceil(std::log(fHigh / 1000) / semitone);
    std::vector<double> grid;
    for (int j = 0; j < int(below + above + 4); ++j)
        grid.push_back(smoothedLevel(power, sampleRate, 1000 * std::exp(semitone * (j - below - 1)), octaves));
    const double start = below + 1 - std::log(1000 / fLow) / semitone;
    const double step = (below + 1 - std::log(1000 / fHigh) / semitone - start) / (columns - 1);
    const CRectD& total = view.area->total();
    const double tilt = 10 * std::log10(blockSize / 2048);
    std::vector<double> rows;
    for (int x = 0; x < columns; ++x) {
        const double g = start + x * step;
        const size_t i = size_t(std::floor(g));
        const double level = interpolate(grid, i, g - double(i)) + tilt;
        rows.push_back(total.y + total.height * (1 - (level - gMin) / (gMax - gMin)));
    }
    return rows;
}

class EqFrameControls : public EqFrameEditor {
protected:
    void SetUp() override
    {
        EqFrameEditor::SetUp();
        ASSERT_TRUE(open());
    }

    double paramValue(const std::string& name, int element = 0) const
    {
        CAudioParam* found = effectObject(effect)->collector->getParam(CString(name.c_str()));
        if (!found)
            return std::nan("");
        CAudioParamGuard guard(*found, nullptr);
        return found->current().value(0, element);
    }
    std::string modeName() const
    {
        CAudioParam* found =
            effectObject(effect)->collector->getParam(CString((std::string(kSpectrumParams) + "mode-name").c_str()));
        if (!found)
            return "";
        CAudioParamGuard guard(*found, nullptr);
        return test::text(found->getStringValue(0, 0));
    }
    double spectrumParam(const char* name) const { return paramValue(std::string(kSpectrumParams) + name); }

    // The view of the instance's own spectrum in the container.
    CSpectrum* ownSpectrum() const
    {
        CObject* container = mainObject(std::string(kFrameContainer) + ".spectrum-container.switched-view");
        for (int i = 0; container && i < container->childCount(); ++i) {
            auto* view = dynamic_cast<CSpectrum*>(container->childAt(i));
            if (view && !view->isStatic() && view->getAttrInt(CString("export-slot"), 0) == -1 &&
                view->getAttrStringCopy(CString("viz-name")) == "plugin.modMain.modSpectrumHolder.modSpectrum" &&
                view->getAttrStringCopy(CString("group-selector")) == "ui.groupsel")
                return view;
        }
        return nullptr;
    }
    // Plays until the own spectrum is drawn from data that came.
    bool spectrumDrawn(CSpectrum& view)
    {
        CObject* exchange = find("ui.viz-exchange");
        return exchange && runAudioUntil([&] {
                   firstLine(exchange->runEvent(CString("on-timer")));
                   bool held = false;
                   for (int32_t k = 0; k < view.heldCount(); ++k)
                       held = held || view.isHeldPresent(k);
                   return held && !view.isCurveDirty() && view.curve().count() > 10;
               });
    }
    // A view's centre in window pixels.
    void centreOf(const char* path, int& x, int& y) const
    {
        auto* view = dynamic_cast<CView*>(mainObject(path));
        ASSERT_NE(view, nullptr) << path;
        const CRectD& total = view->area->total();
        x = int(total.x + total.width / 2);
        y = int(total.y + total.height / 2);
    }
    // A press on the view, then the mouse up a pixel at a time until the
    // condition holds (at most 400 pixels), then the release.
    bool dragUpUntil(const char* path, const std::function<bool()>& condition)
    {
        int x = 0, y = 0;
        centreOf(path, x, y);
        move(x, y);
        press(x, y);
        const int reach = mouseUntil(-1, 400, condition);
        releaseWhereThePointerIs(renderer()->window());
        return reach > 0;
    }
    // The mouse as a device moves it, a pixel at a time up (-1) or down (1)
    // from wherever the pointer is, the left button held, until the condition
    // holds; the pixels it took, 0 when it did not hold within the limit.
    // The drags put the pointer back from time to time, as the system then
    // does, and the moves go on from there.
    int mouseUntil(int direction, int limit, const std::function<bool()>& condition)
    {
        for (int reach = 1; reach <= limit; ++reach) {
            CStandInWindows::moveMouseBy(0, direction, 0x0001);
            CWindowSystem::pumpMessages();
            if (condition())
                return reach;
        }
        return 0;
    }
    void releaseWhereThePointerIs(WindowHandle window)
    {
        WindowRect rect;
        ASSERT_TRUE(CVisibleWindows::windowRect(window, rect));
        int x = 0, y = 0;
        {
            std::lock_guard<std::mutex> locked(CStandInWindows::instance().lock);
            x = CStandInWindows::instance().cursorX - rect.left;
            y = CStandInWindows::instance().cursorY - rect.top;
        }
        CVisibleWindows::sendMessage(window, 0x0202, 0, intptr_t((uint32_t(uint16_t(y)) << 16) | uint16_t(x)));
        CWindowSystem::pumpMessages();
    }
    // The centre of a band's marker in window pixels; false when it has none.
    bool markerAt(int band, double& x, double& y) const
    {
        auto* surface = dynamic_cast<CControlSurface*>(curveEditor());
        int left = 0, top = 0, width = 0, height = 0;
        curveRect(left, top, width, height);
        for (const CSPointMarker* marker : surface->markers)
            if (marker->point.point == band) {
                x = marker->centreX + left;
                y = marker->centreY + top;
                return true;
            }
        return false;
    }
    void setBand(const char* param, int band, double plain)
    {
        auto* found =
            dynamic_cast<CUIParam*>(mainObject(std::string(kFrameContainer) + ".control-surface.eq." + param));
        ASSERT_NE(found, nullptr) << param;
        found->setValue(band, CUIParamValue{plain, 0, 0, 0}, -1);
    }
    void click(const char* path)
    {
        int x = 0, y = 0;
        centreOf(path, x, y);
        move(x, y);
        // The hover look settles before the press, as it does between a
        // user's moves.
        waitFor([] { return true; });
        press(x, y);
        release(x, y);
    }
    // Plays blocks of a sine of the frequency and amplitude through the instance, with the
    // visualisation exchange's timer and a render pass after every four, as
    // the editor's timers run them.
    void play(int blocks, double frequency, double amplitude)
    {
        CObject* exchange = find("ui.viz-exchange");
        std::vector<float> in(512), out[2] = {std::vector<float>(512), std::vector<float>(512)};
        for (int b = 0; b < blocks; ++b) {
            for (float& sample : in) {
                sample = float(amplitude * std::sin(phase));
                phase += 2.0 * M_PI * frequency / 48000.0;
            }
            float* ins[2] = {in.data(), in.data()};
            float* outs[2] = {out[0].data(), out[1].data()};
            effect->processReplacing(effect, ins, outs, 512);
            if (b % 4 == 3) {
                CWindowSystem::pumpMessages();
                firstLine(exchange->runEvent(CString("on-timer")));
                firstLine(renderer()->render());
            }
        }
    }
    std::vector<CLevelMeterDrawItem> meterItems() const
    {
        auto* meter = dynamic_cast<CLevelMeter*>(find("ui.main-window.c.meter-column.output-meter-view.output-meter"));
        std::vector<CLevelMeterDrawItem> items;
        for (int i = 0; meter && i < meter->drawItems.count(); ++i)
            items.push_back(meter->drawItems[i]);
        return items;
    }
    static std::vector<double> rowsOf(const CSpectrumCurvePoints& curve)
    {
        std::vector<double> rows;
        for (int i = 0; i < curve.count(); ++i)
            rows.push_back(curve[i].y);
        return rows;
    }
    // The shown pop-up window that the view's "popup-toggle" opened, or null.
    CWindowRenderer* shownPopupOf(const char* path) const
    {
        CObject* opener = mainObject(path);
        auto* view = dynamic_cast<CView*>(opener);
        if (!view || view->popupName.isEmpty())
            return nullptr;
        auto* popup = dynamic_cast<CWindowRenderer*>(view->findObject(view->popupName));
        WindowRect rect;
        return popup && CVisibleWindows::windowRect(popup->window(), rect) && rect.right > rect.left ? popup : nullptr;
    }
    // A press on a view of the window, then the mouse up or down a pixel at a
    // time until the condition holds (at most 600 pixels), then the release.
    bool dragIn(CWindowRenderer& window, const char* path, int direction, const std::function<bool()>& condition)
    {
        auto* view = dynamic_cast<CView*>(window.rootView()->findObject(CString(path)));
        if (!view)
            return false;
        pressOn(window, *view);
        const int reach = mouseUntil(direction, 600, condition);
        releaseWhereThePointerIs(window.window());
        firstLine(renderer()->render());
        return reach > 0;
    }
    // The pointer onto the view's centre, the hover settled, the left button
    // pressed there.
    void pressOn(CWindowRenderer& window, CView& view)
    {
        const CRectD& total = view.area->total();
        const int x = int(total.x + total.width / 2), y = int(total.y + total.height / 2);
        sendTo(window, 0x0200, 0, x, y);
        waitFor([] { return true; });
        sendTo(window, 0x0201, 1, x, y);
    }
    // A right-button drag on a pan, left and down by reach pixels: it zooms
    // the pan's two axes about their middle.
    void zoomWithPan(const char* path, int reach)
    {
        int x = 0, y = 0;
        centreOf(path, x, y);
        move(x, y);
        waitFor([] { return true; });
        const auto send = [&](uint32_t message, uintptr_t buttons, int px, int py) {
            placeCursor(px, py);
            CVisibleWindows::sendMessage(renderer()->window(), message, buttons,
                                         intptr_t((uint32_t(uint16_t(py)) << 16) | uint16_t(px)));
            CWindowSystem::pumpMessages();
        };
        send(0x0204, 0x0002, x, y);
        for (int d = 1; d <= reach; ++d)
            send(0x0200, 0x0002, x - d, y + d);
        send(0x0205, 0, x - reach, y + reach);
    }
    // The choice of a mode in the selector's open pop-up list, as the list
    // hands it to its opener.
    void chooseIn(CQuickPresetSelector& selector, int32_t index)
    {
        CAttrMap choice;
        ASSERT_EQ(firstLine(selector.getListAttributes(0, index, choice)), "");
        choice.findOrInsert("index")->setInt(index);
        ASSERT_EQ(firstLine(selector.runEvent(CString("popup-result"), choice)), "");
    }
    double phase = 0.0;

    static bool setValue(CUIParam* param, double plain)
    {
        if (!param || !param->bridge())
            return false;
        CUIParamValue value;
        value[0] = param->bridge()->valueToNorm(plain, 0);
        param->setNormalizedValue(0, value, -1);
        return true;
    }
};

// A new instance draws its spectrum filled and smoothed by a third of an
// octave, flat (no tilt), over -90 .. 0 dB: the mode that the spectrum
// parameters start with, which the views take from the instance.
TEST_F(EqFrameControls, TheSpectrumStartsFilledAndSmoothedAsTheParametersSay)
{
    EXPECT_EQ(spectrumParam("smoothing"), 4.0);
    EXPECT_EQ(spectrumParam("fill"), 1.0);
    EXPECT_EQ(spectrumParam("slope"), 0.0);
    CSpectrum* view = ownSpectrum();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(waitFor([&] { return view->smoothing() == 4 && view->isFilled(); }));
    EXPECT_EQ(view->slope(), 0.0);
    auto* range = dynamic_cast<CMinMax*>(find("ui.spectrum-min-max"));
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->minimum(), -90.0);
    EXPECT_EQ(range->maximum(), 0.0);
}

// With smoothing of one octave the curve of a sine is the squared-Hann
// average over the octave around each column's frequency, computed here
// from the held spectra, column by column.
TEST_F(EqFrameControls, OneOctaveOfSmoothingAveragesTheSpectrumOverAnOctave)
{
    CSpectrum* view = ownSpectrum();
    ASSERT_NE(view, nullptr);
    auto* smoothing = dynamic_cast<CUIParam*>(view->findObject(CString(".ui-param-smoothing")));
    ASSERT_TRUE(setValue(smoothing, 8.0));
    ASSERT_TRUE(waitFor([&] { return spectrumParam("smoothing") == 8.0 && view->smoothing() == 8; }));
    ASSERT_TRUE(spectrumDrawn(*view));
    const CRectD& total = view->area->total();
    const CRectD& clip = view->area->clip();
    ASSERT_EQ(clip.x, total.x);
    ASSERT_EQ(clip.width, total.width);
    const int columns = int(std::lround(clip.width));
    const std::vector<double> rows = expectedSmoothedRows(*view, kSmoothingOctaves[8], -90, 0, 20, 20000, columns);
    const CSpectrumCurvePoints& curve = view->curve();
    ASSERT_EQ(curve.count(), columns);
    double lowest = rows[0], highest = rows[0];
    for (int x = 0; x < columns; ++x) {
        ASSERT_NEAR(curve[x].y, rows[size_t(x)], 1e-6) << "column " << x;
        lowest = std::min(lowest, rows[size_t(x)]);
        highest = std::max(highest, rows[size_t(x)]);
    }
    // A sine is no flat spectrum: the smoothed peak stands well above the
    // leakage around it.
    EXPECT_GT(highest - lowest, 0.2 * total.height);
}

// The gain range selector widens the curve editor's gain axis: a +20 dB
// bell, above the view at 15 dB, stands where 20 dB lies on a 30 dB axis,
// and the gain scale, the response graph and the EQ areas take the same
// axis; the spectrum keeps its own.
TEST_F(EqFrameControls, ARangeOf30DbBringsA20DbBandIntoTheView)
{
    setBand("ui-param-filter-mode", 2, 1);
    setBand("ui-param-x", 2, 1000);
    setBand("ui-param-y", 2, 10.0);
    int left = 0, top = 0, width = 0, height = 0;
    curveRect(left, top, width, height);
    double x = 0, y = 0;
    ASSERT_TRUE(waitFor([&] { return markerAt(2, x, y); }));
    // Held at the top edge.
    EXPECT_LE(y, top);
    auto* gain = dynamic_cast<CMinMax*>(mainObject("c.eq-frame.min-max-gain"));
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->maximum(), 15.0);
    ASSERT_TRUE(dragUpUntil("c.eq-frame.tools.range.value",
                            [&] { return paramValue("plugin.modMain.modTavelEQ.eqrange") == 7.0; }));
    const double expected = top + (height - 1) * (30.0 - 20.0) / 60.0;
    EXPECT_TRUE(waitFor([&] { return markerAt(2, x, y) && std::fabs(y - expected) <= 1.0; })) << y << " " << expected;
    EXPECT_EQ(gain->minimum(), -30.0);
    EXPECT_EQ(gain->maximum(), 30.0);
    EXPECT_EQ(mainObject("c.eq-frame.tools.range.value")->getAttrStringCopy(CString("title")), "30 dB");
    EXPECT_EQ(mainObject("c.eq-frame.ruler-gain")->getAttrDouble(CString("step-major"), 0), 10.0);
    auto* spectrum = dynamic_cast<CMinMax*>(find("ui.spectrum-min-max"));
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->minimum(), -90.0);
    EXPECT_EQ(spectrum->maximum(), 0.0);
}

// The freeze button holds the own spectrum and the output meter as they
// are while the sound changes, lit until a second click lets them run.
TEST_F(EqFrameControls, FreezeHoldsTheSpectrumAndTheMeterWhileTheSoundChanges)
{
    CSpectrum* view = ownSpectrum();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(spectrumDrawn(*view));
    play(16, 1000, 0.5);
    const char* const button = "c.eq-frame.tools.freeze";
    click(button);
    ASSERT_TRUE(waitFor([&] { return view->isFrozen(); }));
    EXPECT_TRUE(dynamic_cast<CView*>(mainObject(button))->isStateActive(CString("active")));
    const std::vector<double> held = rowsOf(view->curve());
    const std::vector<CLevelMeterDrawItem> meter = meterItems();
    ASSERT_FALSE(meter.empty());
    // A higher and quieter sound: a live picture would move.
    play(64, 6000, 0.05);
    EXPECT_EQ(rowsOf(view->curve()), held);
    EXPECT_TRUE(meterItems() == meter);
    click(button);
    ASSERT_TRUE(waitFor([&] { return !view->isFrozen(); }));
    EXPECT_FALSE(dynamic_cast<CView*>(mainObject(button))->isStateActive(CString("active")));
    play(64, 6000, 0.05);
    EXPECT_NE(rowsOf(view->curve()), held);
    EXPECT_FALSE(meterItems() == meter);
}

// The Spectrum Mode Editor opens from the EQ frame; its values write the
// edited group's spectrum parameters, which the spectrum follows, and a
// stored mode that names none of the display settings gives them their
// defaults.
TEST_F(EqFrameControls, TheSpectrumModeEditorSetsHowTheSpectrumIsDrawn)
{
    CSpectrum* view = ownSpectrum();
    ASSERT_NE(view, nullptr);
    click("c.eq-frame.tools.spectrum");
    CWindowRenderer* window = nullptr;
    ASSERT_TRUE(waitFor([&] { return (window = shownPopupOf("c.eq-frame.tools.spectrum")) != nullptr; }));
    EXPECT_EQ(window->rootView()->getAttrStringCopy(CString("title")), "Spectrum Mode Editor");
    ASSERT_TRUE(dragIn(*window, ".c.display.smoothing.value", -1, [&] { return spectrumParam("smoothing") == 8.0; }));
    ASSERT_TRUE(dragIn(*window, ".c.display.fill.value", 1, [&] { return spectrumParam("fill") == 0.0; }));
    ASSERT_TRUE(dragIn(*window, ".c.display.range-low.value", 1, [&] { return spectrumParam("range-low") <= -120; }));
    EXPECT_TRUE(waitFor([&] { return view->smoothing() == 8 && !view->isFilled(); }));
    auto* range = dynamic_cast<CMinMax*>(find("ui.spectrum-min-max"));
    ASSERT_NE(range, nullptr);
    EXPECT_NEAR(range->minimum(), spectrumParam("range-low"), 0.01);
    EXPECT_EQ(mainObject("c.eq-frame.tools.range.value")->getAttrStringCopy(CString("title")), "15 dB");
    CLinearBitmap shot;
    ASSERT_TRUE(capture(*window, shot));
    EXPECT_TRUE(test::PngWriter::write(shot, "eq-frame-spectrum-mode-editor.png"));
    // "Fast" names the analysis settings only.
    auto* presets = dynamic_cast<CQuickPresetSelector*>(window->rootView()->findObject(CString(".c.mode-row.presets")));
    ASSERT_NE(presets, nullptr);
    // An edited mode is the user's own.
    EXPECT_EQ(test::text(presets->getAttrStringCopy(CString("title"))), "User");
    // The choice closes the window.
    chooseIn(*presets, 1);
    EXPECT_TRUE(waitFor([&] { return modeName() == "Fast"; })) << modeName();
    EXPECT_EQ(spectrumParam("block-size"), 4.0);
    EXPECT_EQ(spectrumParam("smoothing"), 4.0);
    EXPECT_EQ(spectrumParam("fill"), 1.0);
    EXPECT_EQ(spectrumParam("range-low"), -90.0);
    EXPECT_TRUE(waitFor([&] { return view->smoothing() == 4 && view->isFilled() && range->minimum() == -90.0; }));
}

// Every enumerated row of the Spectrum Mode Editor steps a choice on one
// wheel notch, and a choice per 16 pixels of a drag whatever the number of
// its choices: the mouse moves a pixel at a time as a device moves it, down
// through every choice to the first and up through every one to the last,
// and the system's pointer is put back on the way, from where the moves go
// on.
TEST_F(EqFrameControls, EveryEnumeratedSpectrumModeRowStepsOnAWheelNotchAndAShortDrag)
{
    click("c.eq-frame.tools.spectrum");
    CWindowRenderer* window = nullptr;
    ASSERT_TRUE(waitFor([&] { return (window = shownPopupOf("c.eq-frame.tools.spectrum")) != nullptr; }));
    struct Row {
        const char* path;
        const char* param;
        double last;
    } const rows[] = {
        {".c.analysis.type.value", "type", 3},           {".c.analysis.block-size.value", "block-size", 9},
        {".c.analysis.sectype.value", "sectype", 3},     {".c.analysis.secenable.value", "secenable", 1},
        {".c.display.smoothing.value", "smoothing", 11}, {".c.display.fill.value", "fill", 1},
    };
    const int kPixelsPerChoice = 16;
    WindowRect rect;
    ASSERT_TRUE(CVisibleWindows::windowRect(window->window(), rect));
    int putBacks = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.param);
        auto* view = dynamic_cast<CView*>(window->rootView()->findObject(CString(row.path)));
        ASSERT_NE(view, nullptr);
        const CRectD& total = view->area->total();
        const int x = int(total.x + total.width / 2), y = int(total.y + total.height / 2);
        sendTo(*window, 0x0200, 0, x, y);
        waitFor([] { return true; });
        // Up a choice, or down from the last one.
        const double start = spectrumParam(row.param);
        const int notch = start < row.last ? 120 : -120;
        const double stepped = start + (notch > 0 ? 1 : -1);
        CVisibleWindows::sendMessage(window->window(), 0x020A, uintptr_t(uint16_t(int16_t(notch))) << 16,
                                     intptr_t(uint32_t(rect.top + y) << 16 | uint32_t(rect.left + x)));
        EXPECT_TRUE(waitFor([&] { return spectrumParam(row.param) == stepped; }))
            << "a notch gave " << spectrumParam(row.param) << " from " << start;
        CStandInWindows::instance().callLog.clear();
        pressOn(*window, *view);
        // Down (dragging down lowers) to the first choice, then up to the
        // last, each choice in turn within one choice's distance.
        for (const int direction : {1, -1}) {
            const double end = direction > 0 ? 0 : row.last;
            for (double next = spectrumParam(row.param) - direction; direction > 0 ? next >= end : next <= end;
                 next -= direction) {
                const int reach = mouseUntil(direction, kPixelsPerChoice,
                                             [&] { return spectrumParam(row.param) != next + direction; });
                ASSERT_GT(reach, 0) << "no step to " << next << " within " << kPixelsPerChoice << " pixels";
                ASSERT_EQ(spectrumParam(row.param), next);
            }
        }
        releaseWhereThePointerIs(window->window());
        for (const std::string& call : CStandInWindows::instance().callLog)
            putBacks += call.rfind("SetCursorPos", 0) == 0 ? 1 : 0;
    }
    // The long rows' drags went past the pointer's reach from its start.
    EXPECT_GT(putBacks, 6);
}

// Fill draws the area below the spectrum: with the spectrum held, turning
// it off in the Spectrum Mode Editor changes the pixels below the curve and
// none above it.
TEST_F(EqFrameControls, FillFillsTheAreaBelowTheSpectrum)
{
    CSpectrum* view = ownSpectrum();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(spectrumDrawn(*view));
    click("c.eq-frame.tools.freeze");
    ASSERT_TRUE(waitFor([&] { return view->isFrozen(); }));
    CLinearBitmap filled;
    ASSERT_TRUE(capture(filled));
    click("c.eq-frame.tools.spectrum");
    CWindowRenderer* window = nullptr;
    ASSERT_TRUE(waitFor([&] { return (window = shownPopupOf("c.eq-frame.tools.spectrum")) != nullptr; }));
    ASSERT_TRUE(dragIn(*window, ".c.display.fill.value", 1, [&] { return spectrumParam("fill") == 0.0; }));
    ASSERT_TRUE(waitFor([&] { return !view->isFilled(); }));
    ASSERT_EQ(firstLine(window->rootView()->runEvent(CString("close-window"))), "");
    CLinearBitmap outline;
    ASSERT_TRUE(capture(outline));
    // The column of the curve's highest point, the sine's.
    const CSpectrumCurvePoints& curve = view->curve();
    int peak = 0;
    for (int i = 1; i < curve.count(); ++i)
        if (curve[i].y < curve[peak].y)
            peak = i;
    const int x = int(curve[peak].x);
    const CRectD& clip = view->area->clip();
    auto differs = [&](int y) { return std::memcmp(filled.pixelAt(x, y), outline.pixelAt(x, y), 4) != 0; };
    int below = 0, rows = 0;
    for (int y = int(curve[peak].y) + 3; y < int(clip.y + clip.height) - 1; ++y, ++rows)
        below += differs(y) ? 1 : 0;
    int above = 0;
    for (int y = int(clip.y) + 1; y < int(curve[peak].y) - 3; ++y)
        above += differs(y) ? 1 : 0;
    ASSERT_GT(rows, 20);
    EXPECT_GT(below, rows * 9 / 10);
    EXPECT_EQ(above, 0);
}

// A right-button drag on the spectrum's pan zooms the frequency and the
// spectrum level axes about their middle; the curve editor then maps its pixels onto the zoomed
// window exactly, and a double click on the pan brings the whole axes back.
TEST_F(EqFrameControls, AZoomedPanMapsThePixelsToTheWindowItShows)
{
    const std::string scroller = "plugin.modMain.modTavelEQ.scroller-params.";
    zoomWithPan("c.eq-frame.scroll-row.spec-pan", 60);
    int x = 0, y = 0;
    centreOf("c.eq-frame.scroll-row.spec-pan", x, y);
    const double offset = paramValue(scroller + "freq-offset"), scale = paramValue(scroller + "freq-scale");
    ASSERT_LT(scale, 0.9);
    ASSERT_GT(offset, 0.0);
    EXPECT_LT(paramValue(scroller + "spec-scale"), 0.9);
    auto* freq = dynamic_cast<CMinMax*>(mainObject("c.eq-frame.min-max-freq"));
    ASSERT_NE(freq, nullptr);
    const double low = 20.0 * std::pow(1000.0, offset), high = 20.0 * std::pow(1000.0, offset + scale);
    ASSERT_TRUE(waitFor([&] { return std::fabs(freq->minimum() - low) < 1e-6 * low; }));
    EXPECT_NEAR(freq->maximum(), high, 1e-6 * high);
    // The spectrum's level axis shows its window counted from the top, and
    // its scale shows the same.
    const double specOffset = paramValue(scroller + "spec-offset"), specScale = paramValue(scroller + "spec-scale");
    auto* level = dynamic_cast<CMinMax*>(find("ui.spectrum-min-max"));
    ASSERT_NE(level, nullptr);
    EXPECT_NEAR(level->maximum(), -90.0 * specOffset, 1e-9);
    EXPECT_NEAR(level->minimum(), -90.0 * (specOffset + specScale), 1e-9);
    auto* ruler = dynamic_cast<CRuler*>(mainObject("c.eq-frame.ruler-spec"));
    ASSERT_NE(ruler, nullptr);
    EXPECT_TRUE(waitFor(
        [&] { return ruler->scale.minValue == level->minimum() && ruler->scale.maxValue == level->maximum(); }));
    // A band added at a third of the plot's width stands at a third of the
    // window, on the log scale, within a pixel.
    int left = 0, top = 0, width = 0, height = 0;
    curveRect(left, top, width, height);
    const int bx = left + int(std::lround((width - 1) / 3.0)), by = top + height / 2;
    const double before = paramValue("plugin.modMain.modTavelEQ.eq-params.band-count");
    doubleClick(bx, by);
    ASSERT_TRUE(waitFor([&] { return paramValue("plugin.modMain.modTavelEQ.eq-params.band-count") == before + 1; }));
    const double fraction = double(bx - left) / (width - 1);
    const double added = paramValue("plugin.modMain.modTavelEQ.eq-params.freq", int(before));
    EXPECT_NEAR(std::log(added / (low * std::pow(high / low, fraction))), 0.0, std::log(high / low) / (width - 1));
    // A double click on the pan swaps to the stored window: the whole axes.
    move(x, y);
    waitFor([] { return true; });
    doubleClick(x, y);
    EXPECT_TRUE(waitFor([&] { return paramValue(scroller + "freq-scale") == 1.0; }));
    EXPECT_TRUE(waitFor([&] { return freq->minimum() == 20.0 && freq->maximum() == 20000.0; }));
    EXPECT_EQ(paramValue(scroller + "spec-scale"), 1.0);
}

// Zoomed on all three axes, closed and opened again, the editor shows what
// it showed: the axes and the three scroller bars hold the zoomed windows
// (their offsets and ratios those of the instance's scroller parameters),
// and a drag on the frequency bar's thumb scrolls on from there.
TEST_F(EqFrameControls, AReopenedZoomedEditorShowsAndScrollsAsTheClosedOne)
{
    const std::string scroller = "plugin.modMain.modTavelEQ.scroller-params.";
    const char* const bars[3][3] = {
        {"c.eq-frame.scroll-row.freq-scroller.bar", "freq-offset", "freq-scale"},
        {"c.eq-frame.gain-scroller.bar", "gain-offset", "gain-scale"},
        {"c.eq-frame.spec-scroller.bar", "spec-offset", "spec-scale"},
    };
    zoomWithPan("c.eq-frame.scroll-row.spec-pan", 60);
    zoomWithPan("c.eq-frame.scroll-row.pan", 40);
    for (const auto& bar : bars)
        ASSERT_LT(paramValue(scroller + bar[2]), 0.9) << bar[2];
    // The pointer rests in a corner of the top bar, where no control shows
    // a hover.
    move(1, 1);
    waitFor([] { return true; });
    CLinearBitmap closed, reopened;
    ASSERT_TRUE(capture(closed));
    closeEditor();
    ASSERT_TRUE(open());
    move(1, 1);
    waitFor([] { return true; });
    ASSERT_TRUE(capture(reopened));
    ASSERT_EQ(reopened.width(), closed.width());
    ASSERT_EQ(reopened.height(), closed.height());
    int differing = 0;
    for (int32_t y = 0; y < closed.height(); ++y)
        for (int32_t x = 0; x < closed.width(); ++x)
            differing += std::memcmp(closed.pixelAt(x, y), reopened.pixelAt(x, y), 4) != 0;
    EXPECT_EQ(differing, 0);
    for (const auto& bar : bars) {
        SCOPED_TRACE(bar[0]);
        auto* view = dynamic_cast<CScrollerBar*>(mainObject(bar[0]));
        ASSERT_NE(view, nullptr);
        EXPECT_NEAR(view->ratio, paramValue(scroller + bar[2]), 1e-6);
        EXPECT_NEAR(view->offset, paramValue(scroller + bar[1]), 1e-6);
    }
    // The thumb dragged 20 pixels to the right scrolls the frequency axis.
    auto* frequency = dynamic_cast<CScrollerBar*>(mainObject(bars[0][0]));
    ASSERT_NE(frequency, nullptr);
    const CRectD& total = frequency->area->total();
    const int x = int(total.x + (frequency->thumbStart + frequency->thumbSize / 2) * total.width);
    const int y = int(total.y + total.height / 2);
    const double before = paramValue(scroller + "freq-offset");
    move(x, y);
    waitFor([] { return true; });
    press(x, y);
    for (int d = 1; d <= 20; ++d)
        move(x + d, y, true);
    release(x + 20, y);
    EXPECT_TRUE(waitFor([&] { return paramValue(scroller + "freq-offset") > before + 0.01; }))
        << paramValue(scroller + "freq-offset") << " from " << before;
}

} // namespace
} // namespace zul::vst_test

#endif
