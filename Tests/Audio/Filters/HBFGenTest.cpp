/*
 * Checks a generator that turns two decimal coefficient lists, 'a' and 'b', into one stage of
 * parallel all-pass chains. The tests create the generator from attributes, build its stage and
 * judge it by two routes: halfBandMagnitude evaluates the transfer function from the stage's
 * lists, while kernelImpulseResponse runs the stage's kernels and dtftMagnitude transforms their
 * output. Both are held against the same reference rows, so a wrong list and a wrong kernel can be
 * told apart. Further tests pin the list parser, the refusal messages and the choice of kernels by
 * list length.
 */
#include "Audio/Filters/CAudioFilterDecimalList.h"
#include "Audio/Filters/CAudioFilterHBFGen.h"
#include "Audio/Filters/CAudioFilterKernelSet.h"
#include "Audio/Kernels/CTRVEKHalfBandKernels.h"
#include "Audio/Kernels/KernelRunner.h"
#include "FilterTestSupport.h"

#include <map>

namespace zul {
namespace {

// The shared tree's half-band sets, read from the product's description.
class HBFGen : public FilterTest {
protected:
    // The counter gives every object of a test its own name, hbf1, hbf2 and so on; initMessage
    // draws on the same counter.
    CAudioFilterHBFGen* make(const char* a, const char* b)
    {
        const std::string name = "hbf" + std::to_string(++m_count);
        return generator<CAudioFilterHBFGen>({"audio:fltgen-hbf", name, {{"a", a}, {"b", b}}, {}});
    }
    std::string initMessage(std::vector<std::pair<std::string, std::string>> attrs)
    {
        return buildMessage({"audio:fltgen-hbf", "bad" + std::to_string(++m_count), std::move(attrs), {}}, fltFolder());
    }

    int m_count = 0;
};

// |0.5 (A(z) + z^-1 B(z))| of a stage at x of the sample rate, from its two lists.
double halfBandMagnitude(const StageCopy& stage, double x)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * x);
    const std::complex<double> z2 = z1 * z1;
    // Each c is an all-pass section in z^-2, with magnitude 1 for real c, so only the phases of
    // the two chains shape the result. At x = 0.25 z2 is -1 and a section is (c - 1) / (1 - c) =
    // -1; two lists of equal length then agree in sign and leave |0.5 (1 - i)| = 0.7071, which is
    // -3.01 dB.
    auto chain = [&](const std::vector<double>& list) {
        std::complex<double> h = 1.0;
        for (double c : list)
            h *= (c + z2) / (1.0 + c * z2);
        return h;
    };
    return std::abs(0.5 * (chain(stage.numerator) + z1 * chain(stage.denominator)));
}

// The impulse response of the stage as its own kernels compute it.
std::vector<double> kernelImpulseResponse(const CAudioFilterStage& stage, size_t length)
{
    test::KernelRunner r;
    // The kernels take one buffer, all of 'a' followed by all of 'b', and the count passed on
    // covers both: 16 for two lists of eight.
    std::vector<double> coefficients(stage.numerator.begin(), stage.numerator.end());
    coefficients.insert(coefficients.end(), stage.denominator.begin(), stage.denominator.end());
    const int32_t coefSlot = r.buffer(coefficients);
    const int32_t state = r.ctx.allocSlot(stage.kernelSet->stateSize);
    // The init kernel has to run on the state before the process kernel uses it.
    r.run(*stage.kernelSet->initKernel, static_cast<int32_t>(coefficients.size()), 44100.0, {state, coefSlot});
    std::vector<double> impulse(length, 0.0);
    impulse[0] = 1.0;
    std::vector<double> out = r.filter(*stage.kernelSet->processKernel, state, impulse);
    r.ctx.releaseSlot(state);
    r.ctx.releaseSlot(coefSlot);
    return out;
}

// Sums the response at x of the sample rate directly. The result is only as good as h has died
// away by its last sample; EverySetMeetsItsResponse passes 4096 samples.
double dtftMagnitude(const std::vector<double>& h, double x)
{
    std::complex<double> sum = 0.0;
    for (size_t n = 0; n < h.size(); ++n)
        sum += h[n] * std::polar(1.0, -2.0 * kPi * x * static_cast<double>(n));
    return std::abs(sum);
}

TEST_F(HBFGen, ListsReadTheRestrictedDecimalForm)
{
    // Empty entries are dropped, so the first text gives two values. A malformed entry keeps its
    // place as the fallback 0.0 and is logged; a plus sign, an exponent, a blank and a point
    // without digits on both sides all count as malformed.
    struct Case {
        const char* text;
        std::vector<double> values;
        bool logs;
    } cases[] = {
        {"0.25,,-0.5,", {0.25, -0.5}, false},
        {"0.1, 0.2", {0.1, 0.0}, true},
        {"1e-3,0.5", {0.0, 0.5}, true},
        {"+0.5", {0.0}, true},
        {"0.5.1", {0.0}, true},
        {".5", {0.0}, true},
        {"5.", {0.0}, true},
        {"-", {0.0}, true},
        {"12,0.000000000000000000001", {12.0, 1e-21}, false},
    };
    for (const Case& c : cases) {
        m_log.clear();
        CArray<double> values;
        // Malformed entries do not make read return false; only the log tells them apart.
        ASSERT_TRUE(CAudioFilterDecimalList::read(CString(c.text), 0.0, values, CString("a"), CString("flt.x")));
        ASSERT_EQ(values.count(), static_cast<int>(c.values.size())) << c.text;
        for (int i = 0; i < values.count(); ++i)
            EXPECT_TRUE(closeTo(values[i], c.values[i], 1e-15, 0.0)) << c.text << " " << i;
        EXPECT_EQ(!m_log.empty(), c.logs) << c.text;
    }
    m_log.clear();
    CArray<double> values;
    CAudioFilterDecimalList::read(CString("0.5,x1"), 0.0, values, CString("a"), CString("flt.x"));
    EXPECT_EQ(m_log, (std::vector<std::string>{"Invalid number 'x1' in attribute 'a'; 0 is used instead // flt.x"}));
}

TEST_F(HBFGen, InitRefusesListsItCannotRun)
{
    EXPECT_EQ(initMessage({{"b", "0.5"}}), "Not enough 'a' coefficients defined.");
    // ',,' holds no entry at all, so it is refused just like a missing list.
    EXPECT_EQ(initMessage({{"a", ",,"}, {"b", "0.5"}}), "Not enough 'a' coefficients defined.");
    EXPECT_EQ(initMessage({{"a", "0.5"}, {"b", ""}}), "Not enough 'b' coefficients defined.");
    EXPECT_EQ(initMessage({{"a", "0.1,0.2"}, {"b", "0.5"}}),
              "Coefficient count should match in 'a' and 'b' coefficient lists.");
    // Nine values would take the kernel set of a first-order section.
    const char* nine = "0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9";
    // The lists match in length, so the refusal comes from the limit and not from the count check
    // above.
    EXPECT_EQ(initMessage({{"a", nine}, {"b", nine}}), "Too many coefficients defined: 9 per list, at most 8.");
    EXPECT_TRUE(loggedContaining("attr not found: a (string)"));
}

TEST_F(HBFGen, OneStageOfTheListsWhateverTheRateAndParameters)
{
    CTRVEKContext context;
    CAudioFilterHBFGen* one = make("0.138024994073021350", "0.584683257487323190");
    CAudioFilterHBFGen* eight = make("0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8", "0.15,0.25,0.35,0.45,0.55,0.65,0.75,0.85");
    std::vector<StageCopy> a = buildStages(*one, 44100.0, {}, &context);
    std::vector<StageCopy> b = buildStages(*one, 192000.0, {1000.0, 2.0, 3.0}, &context);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0].numerator, b[0].numerator);
    EXPECT_EQ(a[0].denominator, b[0].denominator);
    // Exact equality: the parser must yield the same double as the compiler does for this number.
    EXPECT_EQ(a[0].numerator, std::vector<double>{0.13802499407302135});
    // One coefficient per list selects the kernels for 2, eight per list those for 16.
    EXPECT_EQ(a[0].kernelSet->processKernel, &CTRVEKHalfBandKernels::flthbf2);
    EXPECT_EQ(a[0].kernelSet->initKernel, &CTRVEKHalfBandKernels::flthbf2i);
    EXPECT_EQ(a[0].kernelSet->stateSize, 160);
    std::vector<StageCopy> c = buildStages(*eight, 48000.0, {}, &context);
    EXPECT_EQ(c[0].kernelSet->processKernel, &CTRVEKHalfBandKernels::flthbf16);
    EXPECT_EQ(c[0].kernelSet->updateKernel, &CTRVEKHalfBandKernels::flthbf16i);
    EXPECT_EQ(c[0].kernelSet->stateSize, 720);
}

using HBFSharedSets = SharedFilterTest;

// The magnitude of every set against the reference, computed from the stage's
// lists and, through the kernels, from its impulse response; and the stated
// attenuation, -3.01 dB at a quarter of the rate and a flat pass band.
TEST_F(HBFSharedSets, EverySetMeetsItsResponse)
{
    // Maps a set's name to pairs of k and expected magnitude, k counting 8000ths of the sample
    // rate.
    std::map<std::string, std::vector<std::pair<int, double>>> grid;
    for (const auto& row : referenceRows("hbf"))
        grid[row[0]].push_back({std::stoi(row[1]), number(row[2])});
    const auto summaries = referenceRows("hbfsum");
    ASSERT_EQ(summaries.size(), 11u);
    CTRVEKContext context;
    for (const auto& summary : summaries) {
        const std::string& name = summary[0];
        auto* gen = sharedAt<CAudioFilterHBFGen>("flt." + name);
        ASSERT_NE(gen, nullptr) << name;
        CAudioFilterStageList list;
        gen->build(&list, 48000.0, nullptr, 0, &context);
        ASSERT_EQ(list.count(), 1) << name;
        const StageCopy stage = copyStages(list)[0];

        // Sets whose name ends in t20, such as hbf212t20, are held to a narrow transition from
        // 0.225 to 0.275 of the rate (1800 / 8000 and 2200 / 8000), the others to one from 0.125
        // to 0.375. The length test keeps the unsigned subtraction from wrapping.
        const bool steep = name.size() > 3 && name.compare(name.size() - 3, 3, "t20") == 0;
        const int passEnd = steep ? 1800 : 1000;
        const int stopStart = steep ? 2200 : 3000;
        // passDb collects the largest deviation from 0 dB either way, stopDb the highest level.
        // Points inside the transition count for neither.
        double passDb = 0.0, stopDb = -1000.0;
        for (int k = 0; k <= 4000; ++k) {
            const double dB = 20.0 * std::log10(halfBandMagnitude(stage, k / 8000.0));
            if (k <= passEnd)
                passDb = std::max(passDb, std::fabs(dB));
            if (k >= stopStart)
                stopDb = std::max(stopDb, dB);
        }
        const double quarterDb = 20.0 * std::log10(halfBandMagnitude(stage, 0.25));
        EXPECT_LE(stopDb, -std::stod(summary[1])) << name;
        EXPECT_NEAR(stopDb, number(summary[4]), 1e-3) << name;
        EXPECT_NEAR(quarterDb, -3.0102999566398, 1e-9) << name;
        EXPECT_NEAR(passDb, number(summary[2]), 1e-9) << name;
        if (name == "hbf212t20") {
            EXPECT_LT(passDb, 4e-14);
        }

        const std::vector<double> impulse = kernelImpulseResponse(*list.at(0), 4096);
        ASSERT_EQ(grid[name].size(), 41u) << name;
        for (const auto& [k, expected] : grid[name]) {
            const double x = k / 8000.0;
            EXPECT_NEAR(halfBandMagnitude(stage, x), expected, 1e-14 + 1e-12 * expected) << name << " at " << x;
            // The bounds are wider than for the lists, as this route sums 4096 rounded samples and
            // cuts off the tail.
            EXPECT_NEAR(dtftMagnitude(impulse, x), expected, 1e-12 + 1e-9 * expected) << name << " at " << x;
        }
    }
}

} // namespace
} // namespace zul
