#include "MetersTestSupport.h"
#include "ResponseTestSupport.h"

#include "UI/Controls/Meters/CSampleRateMonitor.h"
#include "UI/Controls/Response/CFilterResponse.h"
#include "UIParams/EditorOnInstance.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace zul::meters_test {
namespace {

using response_test::sevenPointRule;

using uiparams_test::EditorOnInstance;

const double kPi = 3.14159265358979323846;

// One band as the editor writes it: filter type, frequency in Hz, gain as a
// factor, bandwidth in octaves (dynamics stay at 0 %).
struct EqBand {
    double type;
    double freq;
    double gain;
    double bw;
};

struct Setting {
    const char* name;
    std::vector<EqBand> bands;
};

// |DTFT(h)|^2 at w radians per sample, by a rotating phasor.
double measuredPower(const std::vector<double>& h, double w)
{
    const std::complex<double> step = std::polar(1.0, -w);
    std::complex<double> phasor = 1.0;
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < h.size(); ++n, phasor *= step)
        sum += h[n] * phasor;
    return std::norm(sum);
}

// A real instance with its editor; a filter response in the editor follows
// the instance's band parameters through bridges, as the editor's own
// response does, while impulses run through the instance.
class ResponseOnInstance : public MetersTest {
protected:
    void SetUp() override
    {
        MetersTest::SetUp();
        ASSERT_EQ(instance.open(), "");
        for (const char* param : {"mode", "freq", "gain", "bw", "dyn", "band-count"}) {
            CObject* made = nullptr;
            const std::string path = std::string("plugin.modMain.modTavelEQ.eq-params.") + param;
            ASSERT_EQ(firstLine(buildCodeNode(*instance.ui,
                                              node("ui:param-bridge", (std::string(param) + "-bridge").c_str(),
                                                   {{"interface-client", "ui.interface-client"}, {"param", path}}),
                                              &made)),
                      "");
        }
        for (const char* param : {"oversampling", "host-oversampling-mode"}) {
            CObject* made = nullptr;
            const std::string path = std::string("plugin.modMain.") + param;
            ASSERT_EQ(firstLine(buildCodeNode(*instance.ui,
                                              node("ui:param-bridge", (std::string(param) + "-bridge").c_str(),
                                                   {{"interface-client", "ui.interface-client"}, {"param", path}}),
                                              &made)),
                      "");
        }
        CObject* made = nullptr;
        ASSERT_EQ(
            firstLine(buildCodeNode(
                *instance.ui,
                node("ui:sample-rate-monitor", "sample-rate-monitor", {{"interface-client", "ui.interface-client"}},
                     {node("ui:ui-param", "quality-param", {{"bridge", "ui.oversampling-bridge"}}),
                      node("ui:ui-param", "host-quality-param", {{"bridge", "ui.host-oversampling-mode-bridge"}})}),
                &made)),
            "");
        monitor = dynamic_cast<CSampleRateMonitor*>(made);
        ASSERT_NE(monitor, nullptr);
        made = nullptr;
        ASSERT_EQ(firstLine(buildCodeNode(
                      *instance.ui,
                      node("ui:filter-response", "filter-response",
                           {{"sample-rate-monitor", "ui.sample-rate-monitor"},
                            {"gen-array", "shared::audio.tavelfilters"},
                            {"combo-mode", "max"}},
                           {node("ui:ui-param", "filter-count-param", {{"bridge", "ui.band-count-bridge"}}),
                            node("ui:ui-param", "filter-type-param", {{"bridge", "ui.mode-bridge"}}),
                            node("ui:ui-param", "freq", {{"bridge", "ui.freq-bridge"}, {"index", "0"}}),
                            node("ui:ui-param", "gain", {{"bridge", "ui.gain-bridge"}, {"index", "1"}}),
                            node("ui:ui-param", "bw", {{"bridge", "ui.bw-bridge"}, {"index", "2"}})}),
                      &made)),
                  "");
        response = dynamic_cast<CFilterResponse*>(made);
        ASSERT_NE(response, nullptr);
        made = nullptr;
        ASSERT_EQ(firstLine(buildCodeNode(*instance.ui, node("test:param-owner", "dyn-owner", {}, {}), &made)), "");
        ASSERT_EQ(firstLine(buildCodeNode(*made, node("ui:ui-param", "dyn", {{"bridge", "ui.dyn-bridge"}}), &made)),
                  "");
        dynParam = dynamic_cast<CUIParam*>(made);
        ASSERT_NE(dynParam, nullptr);
    }

    void TearDown() override
    {
        instance.close();
        MetersTest::TearDown();
    }

    CUIParam* param(const char* name) { return dynamic_cast<CUIParam*>(response->findChild(CString(name))); }

    void write(CUIParam* target, int32_t element, double value)
    {
        ASSERT_NE(target, nullptr);
        CUIParamValue written;
        written[0] = value;
        target->beginChange(false, -1, nullptr);
        target->setValue(element, written, -1);
        target->endChange();
    }

    // The editor writes the setting, as a user's edits would.
    void apply(const Setting& setting)
    {
        write(param("filter-count-param"), 0, double(setting.bands.size()));
        for (size_t b = 0; b < setting.bands.size(); ++b) {
            const int32_t e = int32_t(b);
            write(param("filter-type-param"), e, setting.bands[b].type);
            write(param("freq"), e, setting.bands[b].freq);
            write(param("gain"), e, setting.bands[b].gain);
            write(param("bw"), e, setting.bands[b].bw);
            write(dynParam, e, 0.0);
        }
    }

    // The instance's impulse response once it has taken the setting.
    std::vector<double> impulseResponse(const Setting& setting)
    {
        apply(setting);
        run(std::vector<double>(8192, 0.0));
        std::vector<double> impulse(16384, 0.0);
        impulse[0] = 1.0;
        return run(impulse);
    }

    // The left output for input, in host blocks of 512 frames.
    std::vector<double> run(const std::vector<double>& input)
    {
        std::vector<double> output(input.size());
        const int32_t frames = 512;
        std::vector<double> outRight(frames);
        for (size_t at = 0; at < input.size(); at += frames) {
            const void* ins[2] = {input.data() + at, input.data() + at};
            void* outs[2] = {output.data() + at, outRight.data()};
            instance.wrapper->processBlock(ins, outs, frames);
        }
        return output;
    }

    EditorOnInstance instance;
    CSampleRateMonitor* monitor = nullptr;
    CFilterResponse* response = nullptr;
    CUIParam* dynParam = nullptr;
};

// The curve the editor computes for a setting is what the instance does to
// an impulse: the measured spectrum at the seven fine points of every grid
// point, reduced by the same rule, matches a single band within 0.02 dB
// wherever it lies above -60 dB. The types here design one section per band: for a
// series of sections the response reduces each section on its own, which
// near a unity crossing or between the notches of a series is not the
// reduction of their product: with several bands the points where the
// seven fine values spread by more than 0.25 dB are left out and the others
// agree within 0.25 dB (a wrong parameter order or unit is off by decibels).
TEST_F(ResponseOnInstance, theTotalResponseIsTheMeasuredResponse)
{
    const Setting settings[] = {
        {"one peak", {{1.0, 1000.0, 4.0, 1.0}}},
        {"a narrow cut", {{4.0, 700.0, 0.3, 0.2}}},
        {"shelves", {{5.0, 120.0, 2.0, 1.5}, {6.0, 8000.0, 0.5, 1.0}}},
        {"a notch", {{11.0, 3000.0, 1.0, 0.5}}},
        {"a low shelf", {{5.0, 120.0, 2.0, 1.5}}},
        {"a high shelf", {{6.0, 8000.0, 0.5, 1.0}}},
        {"a high-pass", {{8.0, 60.0, 1.0, 1.0}}},
        {"a low-pass near Nyquist", {{7.0, 21500.0, 1.0, 1.0}}},
        {"a band-pass", {{16.0, 400.0, 2.0, 2.0}}},
        {"a peak near Nyquist", {{1.0, 20500.0, 2.5, 0.5}}},
        {"eight bands",
         {{1.0, 200.0, 0.5, 2.0},
          {4.0, 700.0, 1.8, 0.7},
          {1.0, 60.0, 1.4, 1.0},
          {1.0, 12000.0, 0.8, 1.0},
          {5.0, 5000.0, 1.5, 1.0},
          {6.0, 2500.0, 0.7, 1.0},
          {16.0, 400.0, 2.0, 2.0},
          {1.0, 20500.0, 2.5, 0.5}}},
        {"near Nyquist", {{1.0, 21000.0, 0.4, 0.3}, {7.0, 21500.0, 1.0, 1.0}, {11.0, 100.0, 1.0, 1.0}}},
    };
    const double fs = 44100.0;
    ASSERT_EQ(monitor->processingSampleRate, fs);
    const int32_t points = 200;
    for (const Setting& setting : settings) {
        const std::vector<double> h = impulseResponse(setting);

        response->setRange(20.0, 20000.0, points);
        ASSERT_EQ(response->bandCount(), int32_t(setting.bands.size())) << setting.name;
        const CFilterResponse::Curve* total = response->getTotalResponse();
        ASSERT_NE(total, nullptr) << setting.name;
        ASSERT_EQ(total->count(), points) << setting.name;

        const double w0 = 2.0 * kPi * 20.0 / fs;
        const double r = std::exp(std::log(20000.0 / 20.0) / (points - 1));
        const double s = std::pow(r, 1.0 / 7.0);
        double w = w0 / (s * s * s);
        int compared = 0;
        const double tolerance = setting.bands.size() > 1 ? 0.25 : 0.02;
        for (int32_t i = 0; i < total->count(); ++i) {
            double fine[7];
            for (int k = 0; k < 7; ++k, w *= s)
                fine[k] = measuredPower(h, w);
            const double measured = 10.0 * std::log10(sevenPointRule(fine));
            // Where the seven fine values of a chain of several sections
            // spread, the per-section reduction may pick other fine points
            // than the reduction of the product does.
            const auto [low, high] = std::minmax_element(fine, fine + 7);
            const bool steep = setting.bands.size() > 1 && 10.0 * std::log10(*high / *low) > 0.25;
            if ((*total)[i] < -60.0 || steep)
                continue;
            ++compared;
            EXPECT_NEAR(measured, (*total)[i], tolerance)
                << setting.name << " at " << 20.0 * std::pow(r, i) << " Hz (point " << i << ")";
        }
        EXPECT_GT(compared, points / 4) << setting.name;
    }
}

// With 2x oversampling the bands run at twice the host rate: the response,
// designed at the monitor's processing rate, matches what the instance
// does between its resamplers, below 0.45 x the host rate.
TEST_F(ResponseOnInstance, withOversamplingTheResponseIsDesignedAtTheProcessingRate)
{
    const double host = 44100.0;
    write(dynamic_cast<CUIParam*>(monitor->findChild(CString("quality-param"))), 0, 2.0);
    ASSERT_EQ(monitor->processingSampleRate, 2.0 * host);
    const Setting settings[] = {
        {"a peak", {{1.0, 3000.0, 4.0, 1.0}}},
        {"a high shelf", {{6.0, 12000.0, 0.5, 1.0}}},
        {"a peak near the host's Nyquist", {{1.0, 19000.0, 2.0, 0.5}}},
    };
    const int32_t points = 200;
    for (const Setting& setting : settings) {
        const std::vector<double> h = impulseResponse(setting);
        response->setRange(20.0, 20000.0, points);
        const CFilterResponse::Curve* total = response->getTotalResponse();
        ASSERT_NE(total, nullptr) << setting.name;
        ASSERT_EQ(total->count(), points) << setting.name;
        const double w0 = 2.0 * kPi * 20.0 / (2.0 * host);
        const double r = std::exp(std::log(20000.0 / 20.0) / (points - 1));
        const double s = std::pow(r, 1.0 / 7.0);
        double w = w0 / (s * s * s);
        int compared = 0;
        for (int32_t i = 0; i < total->count(); ++i) {
            double fine[7];
            // The same frequencies, measured at the host rate.
            for (int k = 0; k < 7; ++k, w *= s)
                fine[k] = measuredPower(h, 2.0 * w);
            if (20.0 * std::pow(r, i) > 0.45 * host)
                break;
            ++compared;
            EXPECT_NEAR(10.0 * std::log10(sevenPointRule(fine)), (*total)[i], 0.05)
                << setting.name << " at " << 20.0 * std::pow(r, i) << " Hz";
        }
        EXPECT_GT(compared, points / 2) << setting.name;
    }
}

} // namespace
} // namespace zul::meters_test
