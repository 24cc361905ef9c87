#include "MetersTestSupport.h"
#include "ResponseTestSupport.h"

#include "Graphics/CLinearBitmap.h"
#include "Support/PngWriter.h"
#include "Support/UI/CHeadlessRenderer.h"
#include "UI/Controls/Meters/CSampleRateMonitor.h"
#include "UI/Controls/Response/CFilterResponse.h"
#include "UI/Controls/Response/CGraph.h"
#include "UI/Params/Base/EditorOnInstance.h"
#include "UI/Views/CRenderClock.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace zul::meters_test {
namespace {

using response_test::kPi;
using response_test::sevenPointRule;

using uiparams_test::EditorOnInstance;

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
public:
    // The instance at the host rate with the editor's response and graph;
    // with oversampling 2 its bands run at twice that rate.
    void open(double rate, int oversampling)
    {
        ASSERT_EQ(instance.open(rate), "");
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
                            {"inverted-types", "2"},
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
        // The graph over the response as the editor draws it: 200 columns,
        // 60 dB over 200 rows.
        ASSERT_NE(buildWindow(*instance.ui), nullptr);
        ASSERT_EQ(response_test::buildGraph(*instance.ui, "ui.filter-response", -30.0, 30.0), "");
        graph = dynamic_cast<CGraph*>(instance.ui->findObject(CString("ui.root.graph")));
        ASSERT_NE(graph, nullptr);
        renderer = dynamic_cast<CHeadlessRenderer*>(instance.ui->findChild(CString("window")));
        ASSERT_NE(renderer, nullptr);
        if (oversampling > 1)
            write(dynamic_cast<CUIParam*>(monitor->findChild(CString("quality-param"))), 0, 2.0);
        ASSERT_EQ(monitor->hostSampleRate, rate);
        ASSERT_EQ(monitor->processingSampleRate, rate * oversampling);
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
        // Long enough for the narrowest band of the settings to ring out
        // below -120 dB.
        std::vector<double> impulse(8192, 0.0);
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
    CGraph* graph = nullptr;
    CHeadlessRenderer* renderer = nullptr;
};

// The settings the response is held against: every type but the saturating
// one (3), one band and up to eight, bands near half the rate. Type 2, the
// inverted band, does nothing at 0 % dynamics, and its share of the total
// is flat.
const Setting kAgreementSettings[] = {
    {"off", {{0.0, 1000.0, 4.0, 1.0}}},
    {"one peak", {{1.0, 1000.0, 4.0, 1.0}}},
    {"an inverted peak", {{2.0, 1000.0, 2.0, 1.0}}},
    {"a narrow plain cut", {{4.0, 700.0, 0.3, 0.2}}},
    {"a low shelf", {{5.0, 120.0, 2.0, 1.5}}},
    {"a high shelf", {{6.0, 8000.0, 0.5, 1.0}}},
    {"a low-pass near Nyquist", {{7.0, 19500.0, 1.0, 1.0}}},
    {"a high-pass", {{8.0, 60.0, 1.0, 1.0}}},
    {"a 24 dB low-pass", {{9.0, 3000.0, 1.0, 1.0}}},
    {"a 24 dB high-pass", {{10.0, 200.0, 1.0, 1.0}}},
    {"a notch", {{11.0, 3000.0, 1.0, 0.5}}},
    {"four notches", {{12.0, 150.0, 1.0, 0.3}}},
    {"eight notches", {{13.0, 120.0, 1.0, 0.3}}},
    {"four peaks", {{14.0, 300.0, 2.0, 0.5}}},
    {"eight peaks", {{15.0, 200.0, 0.5, 0.5}}},
    {"a band-pass", {{16.0, 400.0, 2.0, 2.0}}},
    {"a peak near Nyquist", {{1.0, 20500.0, 2.5, 0.5}}},
    {"shelves", {{5.0, 120.0, 2.0, 1.5}, {6.0, 8000.0, 0.5, 1.0}}},
    {"a narrow notch on a shelf", {{6.0, 2000.0, 3.98, 1.0}, {11.0, 5000.0, 1.0, 0.05}}},
    {"near Nyquist", {{1.0, 21000.0, 0.4, 0.3}, {7.0, 21500.0, 1.0, 1.0}, {11.0, 100.0, 1.0, 1.0}}},
    {"eight bands",
     {{1.0, 200.0, 0.5, 2.0},
      {4.0, 700.0, 1.8, 0.7},
      {2.0, 60.0, 1.4, 1.0},
      {9.0, 12000.0, 0.8, 1.0},
      {5.0, 5000.0, 1.5, 1.0},
      {14.0, 2500.0, 0.7, 1.0},
      {16.0, 400.0, 2.0, 2.0},
      {1.0, 20500.0, 2.5, 0.5}}},
};

// What the instance does to an impulse with each band of the setting on its
// own (the others off), at the seven fine points of every grid point
// reduced by the seven-point rule, the bands' decibels added: the curve
// the rule gives the setting, measured.
std::vector<double> measuredCurve(ResponseOnInstance& test, const Setting& setting, int32_t points, double fs,
                                  int oversampling)
{
    const double w0 = 2.0 * kPi * 20.0 / fs;
    const double r = std::exp(std::log(20000.0 / 20.0) / (points - 1));
    const double s = std::pow(r, 1.0 / 7.0);
    std::vector<double> curve(size_t(points), 0.0);
    for (size_t band = 0; band < setting.bands.size(); ++band) {
        Setting alone = setting;
        for (size_t other = 0; other < alone.bands.size(); ++other)
            if (other != band)
                alone.bands[other].type = 0.0;
        const std::vector<double> h = test.impulseResponse(alone);
        double w = w0 / (s * s * s);
        for (int32_t i = 0; i < points; ++i) {
            double fine[7];
            for (int k = 0; k < 7; ++k, w *= s)
                fine[k] = measuredPower(h, w * oversampling);
            curve[size_t(i)] += 10.0 * std::log10(sevenPointRule(fine));
        }
    }
    return curve;
}

// The curve the editor draws for a setting is what the instance does to an
// impulse: the measured curve matches the total within the tolerance
// wherever it lies above -60 dB (and, with oversampling, below 0.45 x the
// host rate), and the graph's points lie within half a pixel of the
// measured curve on the graph's gain axis. A wrong parameter order or unit
// is off by decibels.
void expectAgreement(ResponseOnInstance& test, double rate, int oversampling, double tolerance, const char* png,
                     const std::vector<std::string>& only = {})
{
    const int32_t points = 200;
    const double fs = rate * oversampling;
    const double r = std::exp(std::log(20000.0 / 20.0) / (points - 1));
    double time = 20.0;
    for (const Setting& setting : kAgreementSettings) {
        if (!only.empty() && std::find(only.begin(), only.end(), setting.name) == only.end())
            continue;
        const std::vector<double> measuredDb = measuredCurve(test, setting, points, fs, oversampling);
        test.apply(setting);
        CRenderClock::set(time += 1.0);
        ASSERT_EQ(firstLine(test.renderer->render()), "");
        ASSERT_EQ(test.response->bandCount(), int32_t(setting.bands.size())) << setting.name;
        const CFilterResponse::Curve* total = test.response->getTotalResponse();
        ASSERT_NE(total, nullptr) << setting.name;
        ASSERT_EQ(total->count(), points) << setting.name;
        ASSERT_GE(test.graph->curves.count(), 1) << setting.name;
        const CGraphCurve& drawn = *test.graph->curves[0];
        ASSERT_EQ(drawn.points.count(), points) << setting.name;

        std::vector<double> measuredY(size_t(points), NAN);
        int compared = 0;
        for (int32_t i = 0; i < points; ++i) {
            const double measured = measuredDb[size_t(i)];
            measuredY[size_t(i)] = (1.0 - (measured + 30.0) / 60.0) * 200.0;
            const double hz = 20.0 * std::pow(r, i);
            if ((*total)[i] < -60.0 || (oversampling > 1 && hz > 0.45 * rate))
                continue;
            ++compared;
            EXPECT_NEAR(measured, (*total)[i], tolerance) << setting.name << " at " << hz << " Hz (point " << i << ")";
            EXPECT_NEAR(drawn.points[i].y, measuredY[size_t(i)], 0.5)
                << setting.name << " drawn at " << hz << " Hz (point " << i << ")";
        }
        EXPECT_GT(compared, points / 4) << setting.name;
        if (png && std::string(setting.name) == "eight bands") {
            // The graph with the measured curve over it, white.
            CLinearBitmap image;
            ASSERT_TRUE(test.renderer->windowImage(image));
            for (int32_t i = 0; i < points; ++i) {
                const double y = std::round(measuredY[size_t(i)]);
                if (y >= 0.0 && y < image.height())
                    std::fill(image.pixelAt(i, int(y)), image.pixelAt(i, int(y)) + 3, uint8_t(255));
            }
            EXPECT_TRUE(test::PngWriter::write(image, png));
        }
    }
}

// What the oversampled cases run: the resamplers are the same for every
// band, so a few shapes near and far from the host's Nyquist do.
const std::vector<std::string> kOversampledSettings = {"one peak",     "a high shelf",        "a 24 dB low-pass",
                                                       "four notches", "a peak near Nyquist", "eight bands"};

TEST_F(ResponseOnInstance, theDrawnResponseIsTheMeasuredResponseAt44100)
{
    open(44100.0, 1);
    expectAgreement(*this, 44100.0, 1, 0.02, "response-measured-44100.png");
}

TEST_F(ResponseOnInstance, theDrawnResponseIsTheMeasuredResponseAt48000)
{
    open(48000.0, 1);
    expectAgreement(*this, 48000.0, 1, 0.02, "response-measured-48000.png");
}

// With 2x oversampling the bands run at twice the host rate: the response,
// designed at the monitor's processing rate, matches what the instance
// does between its resamplers, below 0.45 x the host rate, within the
// resamplers' ripple.
TEST_F(ResponseOnInstance, withOversamplingTheResponseIsDesignedAtTheProcessingRate)
{
    open(44100.0, 2);
    expectAgreement(*this, 44100.0, 2, 0.05, nullptr, kOversampledSettings);
}

TEST_F(ResponseOnInstance, withOversamplingAt48000)
{
    open(48000.0, 2);
    expectAgreement(*this, 48000.0, 2, 0.05, "response-measured-96000.png", kOversampledSettings);
}

} // namespace
} // namespace zul::meters_test
