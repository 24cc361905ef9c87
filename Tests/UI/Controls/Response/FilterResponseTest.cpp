#include "MetersTestSupport.h"
#include "ResponseTestSupport.h"

#include "Audio/Filters/CAudioFilterGen.h"
#include "Audio/Filters/CAudioFilterStage.h"
#include "Audio/Filters/CAudioFilterStageList.h"
#include "Core/CAttrMap.h"
#include "UI/Controls/Meters/CSampleRateMonitor.h"
#include "UI/Controls/Response/CFilterResponse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>

namespace zul::meters_test {
namespace {

using response_test::kPi;
using response_test::sevenPointRule;

using uiparams_test::CListBridge;

// |H(e^jw)|^2 of a section from its coefficients, through complex numbers.
double sectionPower(const CAudioFilterStage& stage, double w)
{
    const std::complex<double> z1 = std::polar(1.0, -w);
    std::complex<double> num = 0.0;
    std::complex<double> den = 1.0;
    std::complex<double> zk = 1.0;
    for (int k = 0; k < stage.numerator.count(); ++k, zk *= z1)
        num += stage.numerator[k] * zk;
    zk = z1;
    for (int k = 0; k < stage.denominator.count(); ++k, zk *= z1)
        den += stage.denominator[k] * zk;
    return std::norm(num) / std::norm(den);
}

class FilterResponse : public MetersTest {
protected:
    void SetUp() override
    {
        MetersTest::SetUp();
        CObject* made = nullptr;
        ASSERT_EQ(
            firstLine(buildCodeNode(
                *ui, node("ui:sample-rate-monitor", "monitor", {{"interface-client", "ui.interface-client"}}), &made)),
            "");
        monitor = dynamic_cast<CSampleRateMonitor*>(made);
        ASSERT_NE(monitor, nullptr);
        for (const char* name : {"freq", "gain", "bw", "type"}) {
            bridges[name] = uiparams_test::built<CListBridge>(ui, "test:list-bridge", name);
            ASSERT_NE(bridges[name], nullptr);
        }
    }

    // Sets the bands' parameters: frequency in Hz, linear gain, octaves, type.
    void setBands(const std::vector<std::array<double, 4>>& bands)
    {
        const char* names[] = {"freq", "gain", "bw", "type"};
        for (int p = 0; p < 4; ++p) {
            bridges[names[p]]->values.clear();
            for (const auto& band : bands)
                bridges[names[p]]->values.push_back(band[size_t(p)]);
        }
    }

    // A response "ui.<name>" over the four bridges with bandCount bands.
    CFilterResponse* makeResponse(const std::string& name, int bandCount, Attrs extra = {},
                                  std::vector<CodeNode> more = {})
    {
        Attrs attrs = {{"sample-rate-monitor", "ui.monitor"},
                       {"gen-array", "shared::audio.tavelfilters"},
                       {"filter-count", std::to_string(bandCount)},
                       {"inactive-timeout", "0.5"},
                       {"combo-mode", "max"}};
        attrs.insert(attrs.end(), extra.begin(), extra.end());
        std::vector<CodeNode> children = {
            node("ui:ui-param", "filter-type-param", {{"bridge", "ui.type"}}),
            node("ui:ui-param", "frequency", {{"bridge", "ui.freq"}, {"index", "0"}}),
            node("ui:ui-param", "gain", {{"bridge", "ui.gain"}, {"index", "1"}}),
            node("ui:ui-param", "bandwidth", {{"bridge", "ui.bw"}, {"index", "2"}}),
        };
        children.insert(children.end(), more.begin(), more.end());
        CObject* made = nullptr;
        EXPECT_EQ(firstLine(buildCodeNode(*ui, node("ui:filter-response", name.c_str(), attrs, children), &made)), "");
        auto* response = dynamic_cast<CFilterResponse*>(made);
        counter = uiparams_test::built<CUpdateCounter>(ui, "test:update-counter", (name + "-counter").c_str());
        if (response && counter)
            counter->listenTo(*response);
        return response;
    }

    // The reference curve of one band: its sections designed by the same
    // generator, evaluated as complex rational functions on the fine grid.
    // With fineOut, the seven fine power values of every point too.
    std::vector<double> referenceCurve(const std::array<double, 4>& band, double fs, double first, double last,
                                       int points, std::vector<double>* fineOut = nullptr)
    {
        auto* genArray = dynamic_cast<CAudioFilterGenArray*>(ui->findObject(CString("shared::audio.tavelfilters")));
        EXPECT_NE(genArray, nullptr);
        if (!genArray)
            return {};
        const CAudioFilterGen* gen = genArray->getGen(int(std::lround(band[3])));
        EXPECT_NE(gen, nullptr);
        CAudioFilterStageList sections;
        gen->build(&sections, fs, band.data(), 3, nullptr);
        const double w0 = 2.0 * kPi * first / fs;
        const double r = std::exp(std::log(last / first) / (points - 1));
        const double s = std::pow(r, 1.0 / 7.0);
        std::vector<double> curve;
        double w = w0 / (s * s * s);
        for (int i = 0; i < points && w0 * std::pow(r, i) < kPi; ++i) {
            // The rule reduces the band's response, the product of its
            // sections, not each section apart.
            double fine[7];
            for (int k = 0; k < 7; ++k, w *= s) {
                fine[k] = 1.0;
                for (int st = 0; st < sections.count(); ++st)
                    fine[k] *= sectionPower(*sections.at(st), w);
            }
            const double db = 10.0 * std::log10(sevenPointRule(fine));
            if (fineOut)
                fineOut->insert(fineOut->end(), fine, fine + 7);
            curve.push_back(db);
        }
        return curve;
    }

    // A value change of elements first .. first + count - 1 of a bridge.
    void notify(const char* bridge, int first, int count)
    {
        CAttrMap attrs;
        attrs.findOrInsert("group")->setInt(0);
        attrs.findOrInsert("element-offset")->setInt(first);
        attrs.findOrInsert("element-count")->setInt(count);
        EXPECT_EQ(firstLine(bridges[bridge]->sendEvent(CString("param-change"), attrs, false)), "");
    }

    CSampleRateMonitor* monitor = nullptr;
    std::map<std::string, CListBridge*> bridges;
    CUpdateCounter* counter = nullptr;
};

// Every filter type of the equalizer, each a band of its own, against the
// same generators' sections evaluated through complex numbers; the total is
// the sum of the bands' curves. The type "Off" is flat.
TEST_F(FilterResponse, everyTypeMatchesAComplexEvaluation)
{
    std::vector<std::array<double, 4>> bands;
    for (int type = 0; type <= 16; ++type)
        bands.push_back({150.0 * std::pow(1.4, type), type % 2 ? 2.0 : 0.35, 0.4 + 0.15 * type, double(type)});
    setBands(bands);
    for (double fs : {44100.0, 96000.0}) {
        client->handleSampleRate(fs);
        CFilterResponse* response = makeResponse("all-" + std::to_string(int(fs)), 17);
        ASSERT_NE(response, nullptr);
        ASSERT_EQ(response->bandCount(), 17);
        response->setRange(20.0, 20000.0, 640);
        const CFilterResponse::Curve* total = response->getTotalResponse();
        ASSERT_NE(total, nullptr);
        std::vector<double> sum(size_t(total->count()), 0.0);
        for (int band = 0; band < 17; ++band) {
            const std::vector<double> expected = referenceCurve(bands[size_t(band)], fs, 20.0, 20000.0, 640);
            for (size_t i = 0; i < sum.size() && i < expected.size(); ++i)
                sum[i] += expected[i];
            const CFilterResponse::Curve* curve = response->getBandResponse(band);
            ASSERT_NE(curve, nullptr) << "type " << band;
            ASSERT_EQ(curve->count(), int(expected.size())) << "type " << band;
            for (int i = 0; i < curve->count(); ++i) {
                // Deep in a stop band both evaluations cancel: there the
                // agreement is relative.
                const double tolerance = std::max(1e-9, 1e-11 * std::fabs(expected[size_t(i)]));
                ASSERT_NEAR((*curve)[i], expected[size_t(i)], tolerance) << "type " << band << " point " << i;
            }
            for (int i = 0; band == 0 && i < curve->count(); ++i)
                ASSERT_EQ((*curve)[i], 0.0) << "Off is flat";
        }
        for (int i = 0; i < total->count(); ++i)
            EXPECT_NEAR((*total)[i], sum[size_t(i)], std::max(1e-9, 1e-11 * std::fabs(sum[size_t(i)])))
                << "total point " << i;
    }
}

// Bands side by side, each reduced on its own and added: a narrow notch on
// a shelf's boost keeps its deepest fine value at every position between
// two columns, and where one band's seven fine values lie on both sides of
// unity it adds their mean to the other band's extreme.
TEST_F(FilterResponse, theTotalAddsEachBandReducedOnItsOwn)
{
    client->handleSampleRate(44100.0);
    // Columns of the editor's frame, 20 Hz to 20 kHz.
    const int points = 664;
    const double column = std::pow(1000.0, 1.0 / (points - 1));
    struct Case {
        const char* name;
        std::vector<std::array<double, 4>> bands;
        double deepest;
    };
    std::vector<Case> cases;
    for (int step = 0; step < 5; ++step)
        cases.push_back({"notch on a shelf",
                         {{2000.0, std::pow(10.0, 12.0 / 20.0), 1.0, 6.0},
                          {5000.0 * std::pow(column, step / 5.0), 1.0, 0.05, 11.0}},
                         -10.0});
    cases.push_back({"resonant low-pass under a bell", {{1000.0, 1.0, 0.2, 7.0}, {700.0, 2.0, 1.0, 1.0}}, 0.0});
    bool meanSeen = false;
    for (size_t c = 0; c < cases.size(); ++c) {
        const Case& test = cases[c];
        setBands(test.bands);
        CFilterResponse* response = makeResponse("bands-" + std::to_string(c), int(test.bands.size()));
        ASSERT_NE(response, nullptr);
        response->setRange(20.0, 20000.0, points);
        const CFilterResponse::Curve* total = response->getTotalResponse();
        ASSERT_NE(total, nullptr);
        std::vector<double> sum(size_t(total->count()), 0.0);
        for (size_t b = 0; b < test.bands.size(); ++b) {
            std::vector<double> fine;
            const std::vector<double> curve = referenceCurve(test.bands[b], 44100.0, 20.0, 20000.0, points, &fine);
            ASSERT_EQ(curve.size(), sum.size()) << test.name;
            for (size_t i = 0; i < sum.size(); ++i) {
                sum[i] += curve[i];
                const double* seven = &fine[7 * i];
                const bool straddles =
                    *std::max_element(seven, seven + 7) > 1.0 && *std::min_element(seven, seven + 7) <= 1.0;
                if (straddles) {
                    meanSeen = true;
                    double mean = 0.0;
                    for (int k = 0; k < 7; ++k)
                        mean += seven[k] / 7.0;
                    EXPECT_NEAR((*response->getBandResponse(int(b)))[int(i)], 10.0 * std::log10(mean), 1e-9)
                        << test.name << " band " << b << " point " << i;
                }
            }
        }
        for (int i = 0; i < total->count(); ++i)
            ASSERT_NEAR((*total)[i], sum[size_t(i)], 1e-9) << test.name << " point " << i;
        EXPECT_LT(*std::min_element(total->data(), total->data() + total->count()), test.deepest)
            << test.name << " " << c;
    }
    EXPECT_TRUE(meanSeen) << "no band's fine values lay on both sides of unity";
}

// The curves end at the last grid point below half the sample rate.
TEST_F(FilterResponse, curvesStopBelowHalfTheSampleRate)
{
    setBands({{1000.0, 2.0, 1.0, 1.0}});
    client->handleSampleRate(44100.0);
    CFilterResponse* response = makeResponse("nyquist", 1);
    ASSERT_NE(response, nullptr);
    response->setRange(20.0, 40000.0, 500);
    const CFilterResponse::Curve* curve = response->getBandResponse(0);
    ASSERT_NE(curve, nullptr);
    const double r = std::exp(std::log(40000.0 / 20.0) / 499.0);
    EXPECT_LT(20.0 * std::pow(r, curve->count() - 1), 22050.0);
    EXPECT_GE(20.0 * std::pow(r, curve->count()), 22050.0);
    EXPECT_EQ(response->getTotalResponse()->count(), curve->count());
    // A first frequency above half the rate computes nothing.
    response->setRange(30000.0, 40000.0, 500);
    EXPECT_EQ(response->getBandResponse(0), nullptr);
}

// One band's change recomputes that band (and the total) only; "update" is
// raised by every marking and not by an unchanged range.
TEST_F(FilterResponse, oneBandChangeRecomputesThatBandOnly)
{
    setBands({{100.0, 2.0, 1.0, 1.0}, {1000.0, 0.5, 1.0, 5.0}, {5000.0, 2.0, 1.0, 6.0}});
    CFilterResponse* response = makeResponse("lazy", 3);
    ASSERT_NE(response, nullptr);
    response->setRange(20.0, 20000.0, 300);
    ASSERT_NE(response->getTotalResponse(), nullptr);
    const int computed = response->bandComputations();
    const double before = (*response->getTotalResponse())[100];
    int updates = counter->updates;
    response->setRange(20.0, 20000.0, 300);
    EXPECT_EQ(counter->updates, updates) << "unchanged range";
    EXPECT_EQ(response->bandComputations(), computed);

    bridges["gain"]->values[1] = 0.25;
    notify("gain", 1, 1);
    EXPECT_EQ(counter->updates, updates + 1);
    EXPECT_EQ(response->bandComputations(), computed) << "lazy";
    EXPECT_NE((*response->getTotalResponse())[100], before);
    EXPECT_EQ(response->bandComputations(), computed + 1);

    updates = counter->updates;
    ASSERT_EQ(firstLine(monitor->onSampleRateChange()), "");
    client->handleSampleRate(48000.0);
    EXPECT_EQ(counter->updates, updates + 1) << "the monitor's update";
    response->getTotalResponse();
    EXPECT_EQ(response->bandComputations(), computed + 4);
}

// A band without values (unknown type) leaves the others in the total.
TEST_F(FilterResponse, anEmptyBandDoesNotBlankTheTotal)
{
    setBands({{1000.0, 2.0, 1.0, 1.0}, {1000.0, 2.0, 1.0, 99.0}});
    CFilterResponse* response = makeResponse("partial", 2);
    ASSERT_NE(response, nullptr);
    response->setRange(20.0, 20000.0, 200);
    EXPECT_EQ(response->getBandResponse(1), nullptr);
    const CFilterResponse::Curve* total = response->getTotalResponse();
    const CFilterResponse::Curve* band = response->getBandResponse(0);
    ASSERT_NE(band, nullptr);
    ASSERT_EQ(total->count(), band->count());
    for (int i = 0; i < band->count(); ++i)
        EXPECT_EQ((*total)[i], (*band)[i]);
}

// A band of an inverted type rests at its input: it keeps its own curve,
// which shows what its dynamics move towards, but adds nothing to the total.
TEST_F(FilterResponse, anInvertedBandKeepsItsCurveButNotItsShareOfTheTotal)
{
    setBands({{1000.0, 2.0, 1.0, 2.0}, {5000.0, 2.0, 1.0, 1.0}});
    CFilterResponse* response = makeResponse("inverted", 2, {{"inverted-types", "2, 13"}});
    ASSERT_NE(response, nullptr);
    response->setRange(20.0, 20000.0, 200);
    const CFilterResponse::Curve* inverted = response->getBandResponse(0);
    ASSERT_NE(inverted, nullptr);
    EXPECT_NEAR(*std::max_element(inverted->data(), inverted->data() + inverted->count()), 6.02, 0.05);
    const CFilterResponse::Curve* total = response->getTotalResponse();
    const CFilterResponse::Curve* plain = response->getBandResponse(1);
    ASSERT_EQ(total->count(), plain->count());
    for (int i = 0; i < total->count(); ++i)
        ASSERT_EQ((*total)[i], (*plain)[i]) << i;
    bridges["type"]->values[0] = 1.0;
    notify("type", 0, 1);
    EXPECT_GT((*response->getTotalResponse())[120], (*plain)[120] + 1.0) << "type 1 adds its peak";
}

// Ranges without a usable spacing and a response without a monitor compute
// nothing.
TEST_F(FilterResponse, degenerateRangesAndNoMonitorComputeNothing)
{
    setBands({{1000.0, 2.0, 1.0, 1.0}});
    CFilterResponse* response = makeResponse("degenerate", 1);
    ASSERT_NE(response, nullptr);
    struct Range {
        double first, last;
        int points;
    };
    for (const Range& range : {Range{20.0, 20000.0, 1}, Range{1000.0, 1000.0, 100}, Range{20000.0, 20.0, 100},
                               Range{0.0, 20000.0, 100}, Range{20.0, 20000.0, -5}, Range{NAN, 20000.0, 100}}) {
        response->setRange(range.first, range.last, range.points);
        EXPECT_EQ(response->getBandResponse(0), nullptr) << range.first << " " << range.last << " " << range.points;
        ASSERT_NE(response->getTotalResponse(), nullptr);
        EXPECT_EQ(response->getTotalResponse()->count(), 0);
    }
    CFilterResponse* orphan = makeResponse("orphan", 1, {{"sample-rate-monitor", "ui.no-such-monitor"}});
    ASSERT_NE(orphan, nullptr);
    orphan->setRange(20.0, 20000.0, 100);
    EXPECT_EQ(orphan->getBandResponse(0), nullptr);
}

// The dynamic curve blends the band with flat by the listener's raw level,
// clamped to 0..1; older levels and levels inside a hold are ignored.
TEST_F(FilterResponse, dynamicsLevelsAndTheirHold)
{
    setBands({{1000.0, 4.0, 1.0, 1.0}});
    CFilterResponse* response = makeResponse("dynamic", 1, {}, {listenerNode("levels")});
    ASSERT_NE(response, nullptr);
    response->setRange(20.0, 20000.0, 200);
    const CFilterResponse::Curve* full = response->getBandDynamicResponse(0);
    ASSERT_EQ(full, response->getBandResponse(0)) << "weight 1 shows the static curve";
    const double peak = *std::max_element(full->data(), full->data() + full->count());

    deliver("meter", 0, 0.5, 0.5, 0, 0, 2.0);
    EXPECT_EQ(response->dynamicWeight(0), 0.5);
    const CFilterResponse::Curve* half = response->getBandDynamicResponse(0);
    ASSERT_NE(half, response->getBandResponse(0));
    const double halfPeak = *std::max_element(half->data(), half->data() + half->count());
    EXPECT_NEAR(halfPeak, 20.0 * std::log10(0.5 * std::pow(10.0, peak / 20.0) + 0.5), 1e-9);

    deliver("meter", 0, 0.9, 0.9, 0, 0, 1.0);
    EXPECT_EQ(response->dynamicWeight(0), 0.5) << "an older level";
    for (double raw : {-0.5, 0.0}) {
        deliver("meter", 0, raw, raw, 0, 0, 3.0);
        const CFilterResponse::Curve* flat = response->getBandDynamicResponse(0);
        for (int i = 0; i < flat->count(); ++i)
            ASSERT_EQ((*flat)[i], 0.0) << "weight " << raw << " clamps to flat";
    }
    response->holdBandLevels(0);
    EXPECT_EQ(response->levelTime(0), 3.55);
    EXPECT_EQ(response->dynamicWeight(0), 1.0);
    deliver("meter", 0, 0.5, 0.5, 0, 0, 3.5);
    EXPECT_EQ(response->dynamicWeight(0), 1.0) << "inside the hold";
    response->resetLevelTimes();
    EXPECT_EQ(response->levelTime(0), -0.55);
}

// The band count follows the parameters: a band parameter registered at
// index 2 alone leaves a hole, so there are no bands.
TEST_F(FilterResponse, aHoleInTheBandParametersMeansNoBands)
{
    setBands({{1000.0, 2.0, 1.0, 1.0}});
    CObject* made = nullptr;
    ASSERT_EQ(firstLine(buildCodeNode(*ui,
                                      node("ui:filter-response", "holes",
                                           {{"sample-rate-monitor", "ui.monitor"},
                                            {"gen-array", "shared::audio.tavelfilters"},
                                            {"combo-mode", "max"}},
                                           {node("ui:ui-param", "filter-type-param", {{"bridge", "ui.type"}}),
                                            node("ui:ui-param", "bandwidth", {{"bridge", "ui.bw"}, {"index", "2"}})}),
                                      &made)),
              "");
    auto* response = dynamic_cast<CFilterResponse*>(made);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->bandCount(), 0);
    EXPECT_EQ(response->getTotalResponse(), nullptr);
}

} // namespace
} // namespace zul::meters_test
