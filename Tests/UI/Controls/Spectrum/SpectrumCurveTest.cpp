#include "UI/Controls/Spectrum/SpectrumCurve.h"
#include "Audio/Viz/CAudioVizDataSpectrum.h"
#include "UI/Controls/Spectrum/CHannRecurrence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace zul {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// A curve computation over spectra made in the test: level range -100..0 dB
// over a view 100 pixels high, so a point's height reads back as its level.
class SpectrumCurve : public ::testing::Test {
public:
    SpectrumCurve()
    {
        input.hasRanges = true;
        input.gainMin = -100.0;
        input.gainMax = 0.0;
        input.axis = CSpectrumFrequencyAxis{20.0, 20000.0, true, 1.0};
        setColumns(400);
    }

    // n bins (the block is 2 (n - 1) samples) of one power each, or values.
    CAudioVizDataSpectrum& add(std::vector<double> values, double sampleRate = 48000.0, int32_t mode = 0,
                               bool present = true)
    {
        auto spectrum = std::make_unique<CAudioVizDataSpectrum>();
        EXPECT_TRUE(spectrum->allocateValues(int32_t(values.size())));
        for (size_t i = 0; i < values.size(); ++i)
            spectrum->values()[i] = values[i];
        spectrum->sampleRate = sampleRate;
        spectrum->fftLength = values.size() > 1 ? int32_t(2 * (values.size() - 1)) : 2048;
        spectrum->mode = mode;
        held.push_back(std::move(spectrum));
        flags.push_back(present ? 1 : 0);
        return *held.back();
    }

    static std::vector<double> flat(int32_t n, double power = 1.0) { return std::vector<double>(size_t(n), power); }

    void setColumns(int32_t columns, double x = 0.0)
    {
        input.total = CRectD{x, 10.0, double(columns), 100.0};
        input.clip = input.total;
    }

    void run()
    {
        pointers.clear();
        for (auto& spectrum : held)
            pointers.push_back(spectrum.get());
        input.spectra = pointers.data();
        input.present = flags.data();
        input.count = int32_t(held.size());
        computeCurve(input, work, curve);
    }

    double levelAt(int32_t x) const
    {
        const double range = input.gainMax - input.gainMin;
        return input.gainMin + range * (1.0 - (curve[x].y - input.total.y) / input.total.height);
    }

    std::vector<std::unique_ptr<CAudioVizDataSpectrum>> held;
    std::vector<CAudioVizDataSpectrum*> pointers;
    std::vector<uint8_t> flags;
    CSpectrumCurveInput input;
    CSpectrumCurveWork work;
    CSpectrumCurvePoints curve;
};

// "Avg" takes the mean and "RT Max" the maximum of the channels; spectra of
// another bin count or rate than the first present one are left out, as are
// absent ones.
TEST_F(SpectrumCurve, ChannelsCombineByTheirAnalysisType)
{
    const struct {
        int32_t mode;
        double expected;
    } rows[] = {{2, 2.0}, {0, 2.0}, {3, 3.0}, {1, 3.0}};
    for (const auto& row : rows) {
        held.clear();
        flags.clear();
        add(flat(5, 7.0), 48000.0, row.mode, false);
        add(flat(5, 1.0), 48000.0, row.mode);
        add(flat(5, 3.0), 48000.0, row.mode);
        add(flat(6, 50.0), 48000.0, row.mode);
        add(flat(5, 50.0), 44100.0, row.mode);
        input.smoothing = 1;
        run();
        ASSERT_EQ(work.combined.count(), 5) << row.mode;
        EXPECT_FALSE(work.valuesAreDb);
        EXPECT_DOUBLE_EQ(work.combined.values()[2], row.expected) << row.mode;
        EXPECT_EQ(work.combined.mode, row.mode);
        // Without smoothing the computation leaves the combination in dB.
        input.smoothing = 0;
        run();
        EXPECT_TRUE(work.valuesAreDb);
        EXPECT_NEAR(work.combined.values()[2], 10.0 * std::log10(row.expected), 1e-12) << row.mode;
    }
}

// The tilt pivots at 1 kHz; levels of other block sizes are brought to
// those of 2048 samples; the gain shift moves everything up.
TEST_F(SpectrumCurve, TiltBlockSizeAndGainShift)
{
    input.axis = CSpectrumFrequencyAxis{500.0, 2000.0, true, 1.0};
    setColumns(3);
    const double tenLogTwo = 10.0 * std::log10(2.0);
    const struct {
        int32_t bins;
        double slope;
        double shift;
        double expected[3];
    } rows[] = {
        {1025, 3.0, 0.0, {-3.0, 0.0, 3.0}},
        {1025, 0.0, 0.0, {0.0, 0.0, 0.0}},
        {2049, 0.0, 0.0, {tenLogTwo, tenLogTwo, tenLogTwo}},
        {2049, -6.0, 6.0, {12.0 + tenLogTwo, 6.0 + tenLogTwo, tenLogTwo}},
        {1025, 3.0, 6.0, {3.0, 6.0, 9.0}},
    };
    input.gainMin = -50.0;
    input.gainMax = 50.0;
    for (const auto& row : rows) {
        held.clear();
        flags.clear();
        add(flat(row.bins));
        input.slope = row.slope;
        input.gainShift = row.shift;
        run();
        ASSERT_EQ(curve.count(), 3) << row.bins << " " << row.slope;
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_NEAR(levelAt(x), row.expected[x], 1e-9) << row.bins << " " << row.slope << " column " << x;
        EXPECT_DOUBLE_EQ(curve[2].x, 2.0);
    }
}

// A column whose neighbour lies a bin or more further keeps the largest bin
// it spans; closer columns interpolate between the bins' levels.
TEST_F(SpectrumCurve, ColumnsTakeTheirPeakOrInterpolate)
{
    const double binHz = 48000.0 / 2048.0;
    std::vector<double> values = flat(1025);
    values[150] = 1000.0;
    const double levels[] = {0.0, 10.0, 20.0, 40.0};
    for (int i = 0; i < 4; ++i)
        values[size_t(600 + i)] = std::pow(10.0, levels[i] / 10.0);
    add(values);
    input.gainMin = -50.0;
    input.gainMax = 50.0;

    // Bins 100 and 200: the first column spans bins 100..199.
    input.axis = CSpectrumFrequencyAxis{100.0 * binHz, 200.0 * binHz, true, 1.0};
    setColumns(2);
    run();
    ASSERT_EQ(curve.count(), 2);
    EXPECT_NEAR(levelAt(0), 30.0, 1e-9);
    EXPECT_NEAR(levelAt(1), 0.0, 1e-9);

    // Columns a tenth of a bin apart from bin 601.25 on.
    input.axis = CSpectrumFrequencyAxis{601.25 * binHz, 601.25 * binHz * std::pow(1.00015, 9), true, 1.0};
    setColumns(10);
    run();
    ASSERT_EQ(curve.count(), 10);
    const double t = 0.25, vm = 0.0, v0 = 10.0, v1 = 20.0, v2 = 40.0;
    const double expected =
        v0 + t * ((v1 - vm) / 2 + t * ((vm - 2.5 * v0 + 2 * v1 - 0.5 * v2) + t * (1.5 * (v0 - v1) + 0.5 * (v2 - vm))));
    EXPECT_NEAR(levelAt(0), expected, 1e-9);
}

// The edge rules read nothing outside the array: the first sample stands in
// before it, the last one after it.
TEST_F(SpectrumCurve, CatmullRomAtTheEdges)
{
    const double a[] = {1.0, 2.0, 4.0, 8.0};
    const struct {
        int32_t count, index;
        double t;
        double vm, v0, v1, v2;
    } rows[] = {
        {4, 0, 0.5, 1, 1, 2, 4}, {4, 1, 0.5, 1, 2, 4, 8}, {4, 2, 0.5, 2, 4, 8, 8}, {4, 3, 0.5, 4, 8, 8, 8},
        {1, 0, 0.7, 1, 1, 1, 1}, {2, 0, 0.3, 1, 1, 2, 2}, {2, 1, 0.3, 1, 2, 2, 2}, {3, 0, 0.0, 1, 1, 2, 4},
    };
    for (const auto& r : rows) {
        const double expected =
            r.v0 + r.t * ((r.v1 - r.vm) / 2 + r.t * ((r.vm - 2.5 * r.v0 + 2 * r.v1 - 0.5 * r.v2) +
                                                     r.t * (1.5 * (r.v0 - r.v1) + 0.5 * (r.v2 - r.vm))));
        EXPECT_DOUBLE_EQ(catmullRom(a, r.count, r.index, r.t), expected) << r.count << " " << r.index;
    }
}

// The window weights of the two-term recurrence are those of a cosine per
// sample, over twelve sub-samples and over thousands of bins.
TEST_F(SpectrumCurve, WindowRecurrenceMatchesCosines)
{
    CHannRecurrence narrow(-kPi / 2.0, 2.0 * kPi / 12.0);
    for (int k = 0; k <= 12; ++k, narrow.advance()) {
        const double direct = 0.5 - 0.5 * std::cos(2.0 * kPi * k / 12.0);
        EXPECT_NEAR(narrow.weight(), direct * direct, 1e-12) << k;
    }
    for (double cLow : {3.3, 1234.56}) {
        const double span = 16000.75;
        const double lo = std::ceil(cLow);
        CHannRecurrence wide(kPi * (2.0 * (lo - cLow) / span - 0.5), 2.0 * kPi / span);
        for (int i = int(lo); i <= int(cLow + span); ++i, wide.advance()) {
            const double direct = 0.5 - 0.5 * std::cos(2.0 * kPi * (i - cLow) / span);
            ASSERT_NEAR(wide.weight(), direct * direct, 1e-12) << cLow << " " << i;
        }
    }
}

// A smoothed grid point whose window starts beyond the last bin has -200 dB;
// the smoothed curve ends one column beyond the Nyquist frequency and keeps
// a flat spectrum flat.
TEST_F(SpectrumCurve, SmoothedCurveEndsPastNyquist)
{
    add(flat(1025, 0.01));
    input.axis = CSpectrumFrequencyAxis{20.0, 40000.0, true, 1.0};
    for (int32_t smoothing : {1, 5, 8, 11, 40}) {
        input.smoothing = smoothing;
        setColumns(400);
        run();
        ASSERT_GT(work.levels.count(), 0) << smoothing;
        // The grid reaches 45 kHz: narrow windows start beyond 24 kHz there.
        if (smoothing <= 5) {
            EXPECT_EQ(work.levels[work.levels.count() - 1], -200.0) << smoothing;
        }
        const double q = std::pow(40000.0 / 20.0, 1.0 / 399.0);
        int32_t expected = 0;
        while (expected < 400 && 20.0 * std::pow(q, expected) < 24000.0)
            ++expected;
        // The first column at or beyond 24 kHz is the last.
        EXPECT_EQ(curve.count(), expected + 1) << smoothing;
        for (int32_t x = 0; x < 300; ++x)
            ASSERT_NEAR(levelAt(x), -20.0, 1e-6) << smoothing << " column " << x;
    }
}

// The smoothing windows kept from one computation to the next give the
// levels and points, to the bit, of windows weighed afresh each time: for
// every width and both weight forms, on narrow and wide views, as the
// spectrum changes under a kept plan and as the geometry changes under it.
TEST_F(SpectrumCurve, KeptWindowsGiveTheBitsOfWindowsWeighedAfresh)
{
    struct Geometry {
        int32_t bins;
        double sampleRate;
        int32_t columns;
        double low, high;
    };
    uint32_t seed = 5;
    const auto jagged = [&seed](int32_t n) {
        std::vector<double> values;
        for (int32_t i = 0; i < n; ++i) {
            seed = seed * 1664525u + 1013904223u;
            values.push_back(std::pow(10.0, -double(seed >> 8) / double(1u << 24) * 9.0) / (1.0 + i));
        }
        return values;
    };
    CSpectrumCurveWork direct;
    CSpectrumCurvePoints directCurve;
    for (const Geometry& g :
         {Geometry{1025, 44100.0, 700, 20.0, 20000.0}, Geometry{2049, 48000.0, 400, 30.0, 16000.0},
          Geometry{257, 44100.0, 120, 20.0, 22000.0}, Geometry{4097, 96000.0, 900, 10.0, 40000.0}}) {
        for (const bool plain : {false, true}) {
            for (int32_t smoothing = 1; smoothing < kSpectrumSmoothingCount; ++smoothing) {
                input.axis = CSpectrumFrequencyAxis{g.low, g.high, true, 1.0};
                input.smoothing = smoothing;
                input.plainWindows = plain;
                setColumns(g.columns);
                // Two spectra after another under one plan, then the next
                // geometry lays it out again.
                for (int round = 0; round < 2; ++round) {
                    held.clear();
                    flags.clear();
                    add(jagged(g.bins), g.sampleRate);
                    input.windowByWindow = false;
                    run();
                    CSpectrumCurveInput afresh = input;
                    afresh.windowByWindow = true;
                    computeCurve(afresh, direct, directCurve);
                    ASSERT_EQ(work.levels.count(), direct.levels.count()) << g.bins << " " << smoothing;
                    for (int32_t j = 0; j < work.levels.count(); ++j)
                        ASSERT_EQ(work.levels[j], direct.levels[j])
                            << g.bins << " " << smoothing << " " << plain << " grid point " << j;
                    ASSERT_EQ(curve.count(), directCurve.count());
                    for (int32_t x = 0; x < curve.count(); ++x)
                        ASSERT_EQ(curve[x].y, directCurve[x].y) << g.bins << " " << smoothing << " column " << x;
                    EXPECT_GT(curve.count(), 0);
                }
            }
        }
    }
}

// What cannot be drawn gives an empty curve, and nothing undefined happens
// on the way (the sanitizers watch the conversions).
TEST_F(SpectrumCurve, DegenerateInputsGiveNoCurve)
{
    const struct {
        const char* what;
        void (*change)(SpectrumCurve&);
    } rows[] = {
        {"one column", [](SpectrumCurve& c) { c.setColumns(1); }},
        {"narrower than a pixel", [](SpectrumCurve& c) { c.input.total.width = 0.5; }},
        {"no ranges", [](SpectrumCurve& c) { c.input.hasRanges = false; }},
        {"flat level range", [](SpectrumCurve& c) { c.input.gainMax = c.input.gainMin; }},
        {"NaN level range", [](SpectrumCurve& c) { c.input.gainMax = kNan; }},
        {"log axis from 0", [](SpectrumCurve& c) { c.input.axis.min = 0.0; }},
        {"log axis from -10", [](SpectrumCurve& c) { c.input.axis.min = -10.0; }},
        {"linear axis from 0",
         [](SpectrumCurve& c) {
             c.input.axis = CSpectrumFrequencyAxis{0.0, 20000.0, false, 1.0};
         }},
        {"empty axis", [](SpectrumCurve& c) { c.input.axis.max = c.input.axis.min; }},
        {"reversed axis",
         [](SpectrumCurve& c) {
             c.input.axis = CSpectrumFrequencyAxis{20000.0, 20.0, true, 1.0};
         }},
        {"NaN slope", [](SpectrumCurve& c) { c.input.slope = kNan; }},
        {"NaN gain shift", [](SpectrumCurve& c) { c.input.gainShift = kNan; }},
        {"NaN rectangle", [](SpectrumCurve& c) { c.input.total.y = kNan; }},
        {"NaN sample rate", [](SpectrumCurve& c) { c.held[0]->sampleRate = kNan; }},
        {"zero sample rate", [](SpectrumCurve& c) { c.held[0]->sampleRate = 0.0; }},
        {"tiny sample rate", [](SpectrumCurve& c) { c.held[0]->sampleRate = 1e-300; }},
        {"block size 0", [](SpectrumCurve& c) { c.held[0]->fftLength = 0; }},
        {"no bins", [](SpectrumCurve& c) { c.held[0]->allocateValues(0); }},
        {"nothing present", [](SpectrumCurve& c) { c.flags[0] = 0; }},
        {"view starts above Nyquist",
         [](SpectrumCurve& c) {
             c.input.axis.min = 30000.0;
             c.input.axis.max = 40000.0;
         }},
    };
    for (int32_t smoothing : {0, 3}) {
        for (const auto& row : rows) {
            held.clear();
            flags.clear();
            add(flat(1025));
            input = CSpectrumCurveInput();
            input.hasRanges = true;
            input.gainMin = -100.0;
            input.gainMax = 0.0;
            input.axis = CSpectrumFrequencyAxis{20.0, 20000.0, true, 1.0};
            input.smoothing = smoothing;
            setColumns(400);
            row.change(*this);
            run();
            EXPECT_EQ(curve.count(), 0) << row.what << " smoothing " << smoothing;
        }
    }
}

// Bins that hold no number count as no power and bins far beyond any level
// as the largest: with one such bin or all of them, in either channel, for
// the mean and the maximum, with and without smoothing and tilt, every point
// of the curve is a number.
TEST_F(SpectrumCurve, BinsThatHoldNoNumberOrHugeOnesGiveFinitePoints)
{
    const double bad[] = {
        kNan, INFINITY, -INFINITY, 1e300, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
    for (double value : bad) {
        for (bool everyBin : {false, true}) {
            for (int32_t mode : {2, 3}) {
                for (int32_t smoothing : {0, 3, 11}) {
                    SCOPED_TRACE(testing::Message() << value << (everyBin ? " every bin" : " bin 100") << " mode "
                                                    << mode << " smoothing " << smoothing);
                    held.clear();
                    flags.clear();
                    std::vector<double> values = flat(1025, 1e-4);
                    for (size_t b = 0; b < values.size(); ++b)
                        if (everyBin || b == 100)
                            values[b] = value;
                    add(values, 48000.0, mode);
                    add(flat(1025, 1e-4), 48000.0, mode);
                    input.smoothing = smoothing;
                    input.slope = 4.5;
                    run();
                    ASSERT_GT(curve.count(), 300);
                    for (int32_t x = 0; x < curve.count(); ++x)
                        ASSERT_TRUE(std::isfinite(curve[x].x) && std::isfinite(curve[x].y)) << "column " << x;
                }
            }
        }
    }
    // A NaN bin adds nothing to the mean: the other channel's half.
    held.clear();
    flags.clear();
    std::vector<double> values = flat(1025, 1e-4);
    values[100] = kNan;
    add(values, 48000.0, 2);
    add(flat(1025, 1e-4), 48000.0, 2);
    input.smoothing = 0;
    run();
    EXPECT_NEAR(work.combined.values()[100], 10.0 * std::log10(0.5e-4 + 1e-20), 1e-9);
}

// Curves that differ only far below the view draw the same pixels; a point
// that a segment carries into view counts.
TEST(SpectrumCurvePixels, CurvesDrawAlikeOnlyWhereNothingShows)
{
    constexpr double kFloor = 100.0;
    const auto curve = [](std::vector<double> ys) {
        CSpectrumCurvePoints points;
        for (size_t i = 0; i < ys.size(); ++i)
            points.add(CPointD{double(i), ys[i]});
        return points;
    };
    struct Case {
        std::vector<double> a, b;
        bool same;
    } cases[] = {
        {{10, 20, 30}, {10, 20, 30}, true},
        {{10, 20, 30}, {10, 21, 30}, false},
        {{200, 300, 400}, {250, 350, 450}, true},
        {{200, 300, 400, 50}, {200, 300, 410, 50}, false}, // the last segment rises into view
        {{50, 300, 400}, {50, 301, 400}, false},           // so does the first
        {{200, 300, 400}, {200, 99, 400}, false},
        {{200, 300}, {200, 300, 400}, false},
        {{}, {}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drawsSameCurve(curve(c.a), curve(c.b), kFloor), c.same) << c.a.size() << " " << c.b.size();
}

} // namespace
} // namespace zul
