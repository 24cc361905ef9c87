/*
 * Runs the signal kernels on small buffers and compares what they leave there with scalar
 * formulas, to the last bit where the formula fixes it. Simple element-wise kernels share one
 * table of expressions and one test; kernels with block paths, running state or several outputs
 * have tests of their own. Arguments are handles into the runner's memory with the outputs first,
 * and an advanced handle starts a job inside a buffer, which is how overlaps and split runs are
 * made. Noise, crossfade and window keep their position in a state buffer, so their jobs must run
 * in sequence. The AVX routines are also called directly, but only where the processor has them.
 */
#include "Audio/Kernels/CTRVEKSignalKernels.h"

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/Kernels/CTRVEKNoiseGroups.h"
#include "Audio/Kernels/SignalLanesAvx.h"

#include "Audio/Kernels/KernelRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

using namespace zul;
using test::KernelRunner;

namespace {

// The columns are chosen together: sample 3 holds ties and an opposite sign, sample 4 zeros of
// both signs, sample 6 values near 1e-300. All the vectors need the same length, since the tests
// index them side by side.
const std::vector<double> kA = {1.5, -2.25, 0.1, 7.0, -0.0, 3.0, 1e-300, -5.5, 2.0, 0.3, 1.0, -1.0, 4.0, 9.5};
const std::vector<double> kB = {0.5, 4.0, 0.2, 7.0, 0.0, -3.0, 2e-300, 1.5, -2.0, 0.7, 1.0, -2.0, 0.25, 0.125};
const std::vector<double> kC = {2.0, -1.0, 0.3, -7.0, 1.0, 3.0, 0.0, 0.5, 8.0, -0.3, 0.5, 3.0, -4.0, 1.0};
const std::vector<double> kD = {-1.0, 3.5, 0.4, 7.0, -1.0, 2.0, -1e-300, 0.25, 2.0, 0.1, 0.75, -3.0, 5.0, 2.0};
// Blend weights, with both ends 0 and 1 among them.
const std::vector<double> kT = {0.0, 1.0, 0.5, 0.25, 0.75, 0.1, 0.9, 0.3, 1.0, 0.0, 0.6, 0.2, 0.4, 0.8};

bool sameBits(double a, double b)
{
    // Comparing bytes tells -0.0 from 0.0, which == does not, and lets a NaN match itself, which
    // == never does.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

using Reference = std::function<double(double out, double a, double b, double c, double d, double p)>;

// The kernel is held by reference, so its address still identifies it in inputFor. The value p
// goes both to the job as its parameter and to the expected expression.
struct ElementCase {
    const char* name;
    const CTRVEKKernel& kernel;
    double p;
    Reference expected;
};

double larger(double a, double b)
{
    // On a tie the second argument wins, as it does in smaller. For -0.0 and 0.0 both give 0.0,
    // whereas std::max would return the first, and the bitwise comparison would notice.
    return a > b ? a : b;
}
double smaller(double a, double b)
{
    return a < b ? a : b;
}

// The brackets are part of the expectation: (a + b) + c may round differently from a + (b + c), so
// a kernel that regroups its sum fails. The rows for filld and addcid use kA[0] throughout,
// because those kernels take one value from their input and apply it to every sample.
const ElementCase kElementCases[] = {
    {"fillc", CTRVEKSignalKernels::fillc, -0.7, [](double, double, double, double, double, double p) { return p; }},
    {"filld", CTRVEKSignalKernels::filld, 0, [](double, double, double, double, double, double) { return kA[0]; }},
    {"addcid", CTRVEKSignalKernels::addcid, 0,
     [](double o, double, double, double, double, double) { return o + kA[0]; }},
    {"add2", CTRVEKSignalKernels::add2, 0, [](double, double a, double b, double, double, double) { return a + b; }},
    {"add2i", CTRVEKSignalKernels::add2i, 0, [](double o, double a, double, double, double, double) { return o + a; }},
    {"add3", CTRVEKSignalKernels::add3, 0,
     [](double, double a, double b, double c, double, double) { return (a + b) + c; }},
    {"add4", CTRVEKSignalKernels::add4, 0,
     [](double, double a, double b, double c, double d, double) { return ((a + b) + c) + d; }},
    {"add2mul", CTRVEKSignalKernels::add2mul, 0.2,
     [](double, double a, double b, double, double, double p) { return p * (a + b); }},
    {"add3mul", CTRVEKSignalKernels::add3mul, 1.0 / 3,
     [](double, double a, double b, double c, double, double p) { return p * ((a + b) + c); }},
    {"mulc", CTRVEKSignalKernels::mulc, -1.25,
     [](double, double a, double, double, double, double p) { return p * a; }},
    {"mul2", CTRVEKSignalKernels::mul2, 0, [](double, double a, double b, double, double, double) { return a * b; }},
    {"mul2addi", CTRVEKSignalKernels::mul2addi, 0,
     [](double o, double a, double b, double, double, double) { return a * b + o; }},
    {"abs", CTRVEKSignalKernels::abs, 0, [](double, double a, double, double, double, double) { return std::fabs(a); }},
    {"max2", CTRVEKSignalKernels::max2, 0,
     [](double, double a, double b, double, double, double) { return larger(a, b); }},
    {"max3", CTRVEKSignalKernels::max3, 0,
     [](double, double a, double b, double c, double, double) { return larger(larger(a, b), c); }},
    {"max4", CTRVEKSignalKernels::max4, 0,
     [](double, double a, double b, double c, double d, double) { return larger(larger(larger(a, b), c), d); }},
    {"min2", CTRVEKSignalKernels::min2, 0,
     [](double, double a, double b, double, double, double) { return smaller(a, b); }},
    {"min3", CTRVEKSignalKernels::min3, 0,
     [](double, double a, double b, double c, double, double) { return smaller(smaller(a, b), c); }},
    {"min4", CTRVEKSignalKernels::min4, 0,
     [](double, double a, double b, double c, double d, double) { return smaller(smaller(smaller(a, b), c), d); }},
    {"mix", CTRVEKSignalKernels::mix, 0.3,
     [](double, double a, double b, double, double, double p) { return b + (a - b) * p; }},
    {"mixb", CTRVEKSignalKernels::mixb, 0,
     [](double, double a, double b, double t, double, double) { return b + (a - b) * t; }},
    {"mixbc", CTRVEKSignalKernels::mixbc, 0.8,
     [](double, double a, double b, double t, double, double p) { return p * (b + (a - b) * t); }},
};

// The output starts as kD so that in/out kernels have something to add to;
// inputs are kA, kB, kT (mix kernels) or kC, and kD.
std::vector<double> inputFor(const ElementCase& c, int arg)
{
    // Only these two kernels take their weight per sample from the third input, so it must come
    // from kT; elsewhere kC fills that place.
    const bool blend = &c.kernel == &CTRVEKSignalKernels::mixb || &c.kernel == &CTRVEKSignalKernels::mixbc;
    const std::vector<double>* inputs[] = {&kA, &kB, blend ? &kT : &kC, &kD};
    return *inputs[arg];
}

} // namespace

TEST(TRVEKSignalKernels, ElementWiseKernelsComputeExactlyTheWrittenExpression)
{
    const size_t n = kA.size();
    for (const ElementCase& c : kElementCases) {
        KernelRunner r;
        const int32_t out = r.buffer(kD);
        std::vector<int32_t> args = {out};
        // Argument 0 is the output, so input i - 1 goes to argument i.
        for (int i = 1; i < c.kernel.argCount; ++i)
            args.push_back(r.buffer(inputFor(c, i - 1)));
        CTRVEKJob* job = r.ctx.newJob();
        job->kernel = &c.kernel;
        job->count = static_cast<int32_t>(n);
        job->parameter = c.p;
        for (size_t i = 0; i < args.size(); ++i)
            r.ctx.setArg(job, static_cast<int>(i), args[i]);
        r.ctx.runJob(job);

        const std::vector<double> got = r.read(out, n);
        for (size_t i = 0; i < n; ++i) {
            // Inputs the kernel does not have read as 0.0. With three arguments, as in add2, in(0)
            // and in(1) are real and in(2) and in(3) are fillers its expression ignores.
            auto in = [&](int arg) { return arg + 1 < c.kernel.argCount ? inputFor(c, arg)[i] : 0.0; };
            // The output buffer has been overwritten by now, so the value it started with is taken
            // from kD again.
            const double want = c.expected(kD[i], in(0), in(1), in(2), in(3), c.p);
            EXPECT_TRUE(sameBits(got[i], want)) << c.name << " sample " << i << ": " << got[i] << " vs " << want;
        }
    }
}

TEST(TRVEKSignalKernels, AnOutputMaySharePlaceWithAnInput)
{
    KernelRunner r;
    const int32_t a = r.buffer(kA), b = r.buffer(kB);
    // The sum replaces the first input. Each sample must be read before it is written, and the
    // wanted values come from the constants, not from the buffer.
    r.run(CTRVEKSignalKernels::add2, static_cast<int32_t>(kA.size()), 0, {a, a, b});
    for (size_t i = 0; i < kA.size(); ++i)
        EXPECT_EQ(r.read(a, kA.size())[i], kA[i] + kB[i]);
}

TEST(TRVEKSignalKernels, CountsOfZeroOrLessTouchNothing)
{
    const CTRVEKKernel* kernels[] = {&CTRVEKSignalKernels::copy,    &CTRVEKSignalKernels::fill0,
                                     &CTRVEKSignalKernels::fillc,   &CTRVEKSignalKernels::add2,
                                     &CTRVEKSignalKernels::window,  &CTRVEKSignalKernels::xfade,
                                     &CTRVEKSignalKernels::denormn, &CTRVEKSignalKernels::interp2};
    for (const CTRVEKKernel* k : kernels) {
        for (int32_t count : {0, -3}) {
            KernelRunner r;
            std::vector<int32_t> args;
            // Every argument, states included, gets the same known content, so a write through any
            // of them that changes a sample shows up.
            for (int i = 0; i < k->argCount; ++i)
                args.push_back(r.buffer(kA));
            CTRVEKJob* job = r.ctx.newJob();
            job->kernel = k;
            job->count = count;
            // Not zero, so that a fill that ran by mistake would leave 2.0 where kA begins with
            // 1.5.
            job->parameter = 2.0;
            for (int i = 0; i < k->argCount; ++i)
                r.ctx.setArg(job, i, args[i]);
            r.ctx.runJob(job);
            for (int32_t h : args)
                EXPECT_EQ(r.read(h, kA.size()), kA) << k->name << " count " << count;
        }
    }
}

TEST(TRVEKSignalKernels, CopyGivesTheSameSamplesOnTheLoopAndTheBlockPath)
{
    // 12 samples always loop; 13 samples exactly 13 apart loop; one sample further apart the block copy runs.
    struct Case {
        int32_t n;
        int32_t apart;
    } cases[] = {{12, 12}, {12, 40}, {13, 13}, {13, 14}, {200, 300}};
    for (const Case& c : cases) {
        KernelRunner r;
        // One buffer holds both areas: the source at its start and the destination c.apart samples
        // on. With 13 and 13 the destination begins exactly where the source ends.
        std::vector<double> data(c.apart + c.n);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = 0.5 * static_cast<double>(i) - 3;
        const int32_t h = r.buffer(data);
        r.run(CTRVEKSignalKernels::copy, c.n, 0, {CTRVEKBufferHandle::advance(h, c.apart), h});
        const std::vector<double> got = r.read(h, data.size());
        for (int32_t i = 0; i < c.n; ++i)
            EXPECT_EQ(got[c.apart + i], data[i]) << c.n << "/" << c.apart;
    }
}

TEST(TRVEKSignalKernels, CopyOfOverlappingAreasRunsUpwardsOneByOne)
{
    KernelRunner r;
    const int32_t h = r.buffer({1, 2, 3, 4, 5, 6});
    // The destination lies one sample above the source, so each sample written is the next one
    // read and the first value spreads through the buffer. A copy that kept the old values, as
    // memmove does, would give 1, 1, 2, 3, 4, 5.
    r.run(CTRVEKSignalKernels::copy, 5, 0, {CTRVEKBufferHandle::advance(h, 1), h});
    EXPECT_EQ(r.read(h, 6), (std::vector<double>{1, 1, 1, 1, 1, 1}));
    const int32_t g = r.buffer({1, 2, 3, 4, 5, 6});
    // Shifting down reads each sample before it is overwritten, so the values survive; the last 6
    // is outside the destination and remains.
    r.run(CTRVEKSignalKernels::copy, 5, 0, {g, CTRVEKBufferHandle::advance(g, 1)});
    EXPECT_EQ(r.read(g, 6), (std::vector<double>{2, 3, 4, 5, 6, 6}));
    const int32_t same = r.buffer(kA);
    r.run(CTRVEKSignalKernels::copy, 14, 0, {same, same});
    EXPECT_EQ(r.read(same, kA.size()), kA);
}

TEST(TRVEKSignalKernels, ZeroFillOnBothSidesOfTheBlockRoutineThreshold)
{
    for (int32_t n : {12, 13, 100}) {
        KernelRunner r;
        // One sample more than is filled: the 7.0 at the end must survive, which catches a block
        // fill that runs too far.
        const int32_t h = r.buffer(static_cast<size_t>(n) + 1, 7.0);
        r.run(CTRVEKSignalKernels::fill0, n, 0, {h});
        std::vector<double> want(n, 0.0);
        want.push_back(7.0);
        EXPECT_EQ(r.read(h, n + 1), want) << n;
    }
}

TEST(TRVEKSignalKernels, MixWeightOneGivesTheSecondArgumentAndZeroTheThird)
{
    KernelRunner r;
    const int32_t out = r.buffer(kA.size()), a = r.buffer(kA), b = r.buffer(kB);
    // At weight one the formula b + (a - b) * p returns a only if the rounded difference added to
    // b gives a again, so new values in kA or kB have to meet that too. For -0.0 and 0.0 the
    // result is 0.0, which EXPECT_EQ accepts.
    r.run(CTRVEKSignalKernels::mix, 14, 1.0, {out, a, b});
    EXPECT_EQ(r.read(out, 14), kA);
    r.run(CTRVEKSignalKernels::mix, 14, 0.0, {out, a, b});
    EXPECT_EQ(r.read(out, 14), kB);
}

TEST(TRVEKSignalKernels, MidSideCodingHalvesAndTheDecoderUndoesIt)
{
    KernelRunner r;
    // Sums and halves of these values are exact in binary, which allows exact comparison after the
    // round trip. The first pair, 1 and 3, gives mid 2 and side -1, and from these 2 + -1 = 1 and
    // 2 - -1 = 3.
    const std::vector<double> left = {1, 0.5, -2, 8, 0}, right = {3, 0.25, -2, -8, 1};
    const int32_t l = r.buffer(left), rt = r.buffer(right), mid = r.buffer(5), side = r.buffer(5);
    r.run(CTRVEKSignalKernels::msenc, 5, 0, {mid, side, l, rt});
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(r.read(mid, 5)[i], (left[i] + right[i]) / 2);
        EXPECT_EQ(r.read(side, 5)[i], (left[i] - right[i]) / 2);
    }
    const int32_t l2 = r.buffer(5), r2 = r.buffer(5);
    r.run(CTRVEKSignalKernels::msdec, 5, 0, {l2, r2, mid, side});
    EXPECT_EQ(r.read(l2, 5), left);
    EXPECT_EQ(r.read(r2, 5), right);
}

TEST(TRVEKSignalKernels, RateChangeByTwo)
{
    KernelRunner r;
    // The buffer for the raised rate has a seventh sample, since three inputs make six outputs;
    // its 9.0 must stay.
    const int32_t in = r.buffer({1.5, -2, 3, 4, 5, 6}), up = r.buffer(7, 9.0), down = r.buffer(3);
    r.run(CTRVEKSignalKernels::interp2, 3, 0, {up, in});
    // Each sample comes out doubled and followed by a zero. The doubling makes up for the level
    // lost when the zeros are later filtered out.
    EXPECT_EQ(r.read(up, 7), (std::vector<double>{3, 0, -4, 0, 6, 0, 9}));
    // The count is that of the outputs: three outputs take six inputs. decim2 keeps samples 0, 2
    // and 4, decim2s samples 1, 3 and 5.
    r.run(CTRVEKSignalKernels::decim2, 3, 0, {down, in});
    EXPECT_EQ(r.read(down, 3), (std::vector<double>{1.5, 3, 5}));
    r.run(CTRVEKSignalKernels::decim2s, 3, 0, {down, in});
    EXPECT_EQ(r.read(down, 3), (std::vector<double>{-2, 4, 6}));
}

TEST(TRVEKSignalKernels, AntiDenormalNoiseFollowsItsSeedSequence)
{
    KernelRunner r;
    const int32_t seed = r.buffer(1), noise = r.buffer(64), in = r.buffer(64, 0.25), out = r.buffer(64);
    // The seed is a 32-bit integer kept in a buffer slot made for a double, so it is set and read
    // through at and not through read.
    r.at<uint32_t>(seed) = 0;
    r.run(CTRVEKSignalKernels::denormn, 64, 0, {noise, seed});
    EXPECT_EQ(r.read(noise, 1)[0], -1e-11); // 30011 has bit 23 clear
    // The seed left behind must be the one after 64 steps, so that the next job goes on without a
    // repeat. The unsigned product wraps at 32 bits, which is part of the sequence.
    EXPECT_EQ(r.at<uint32_t>(seed), [] {
        uint32_t s = 0;
        for (int i = 0; i < 64; ++i)
            s = s * 30013u + 30011u;
        return s;
    }());

    // Seeds are taken in groups: counts around and between the groups' ends
    // follow the one-step sequence too, and each job goes on where the last ended.
    uint32_t s = 12345;
    r.at<uint32_t>(seed) = s;
    int positives = 0;
    for (const int32_t count : {1, 7, 8, 13, 64}) {
        r.run(CTRVEKSignalKernels::denorm, count, 0, {out, seed, in});
        const std::vector<double> samples = r.read(out, count);
        for (int32_t i = 0; i < count; ++i) {
            s = s * 30013u + 30011u;
            const bool up = (s & 0x800000u) != 0;
            positives += up;
            // The noise is -1e-11, plus about 2e-11 when bit 23 is set, since 8388608 * 2.384e-18
            // is 2e-11. That makes it roughly plus or minus 1e-11; the exact check needs the same
            // order of operations as written here.
            EXPECT_EQ(samples[i], up ? (0.25 - 1e-11) + 8388608.0 * 2.38418579101563e-18 : 0.25 - 1e-11)
                << count << " samples, sample " << i;
            EXPECT_NEAR(samples[i], up ? 0.25 + 1e-11 : 0.25 - 1e-11, 1e-15);
        }
        EXPECT_EQ(r.at<uint32_t>(seed), s) << count << " samples";
    }
    EXPECT_GT(positives, 0);
    // The counts add up to 93 samples, so the two checks together require both signs to have
    // occurred.
    EXPECT_LT(positives, 93);
}

// The noise runs eight samples at a time in vector lanes: on any input (both
// zeros, the offset itself, tiny, huge, NaN and infinite samples) every
// sample has the bits of the sample-by-sample formula, at counts that end
// inside and at the end of a group, and in place.
TEST(TRVEKSignalKernels, AntiDenormalNoiseGivesTheFormulasBitsOnAnyInput)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double specials[] = {0.0, -0.0, 1e-11, -1e-11, 1e-300, -3e-310, 0.5, -0.75, 1e300, std::nan(""), inf, -inf};
    for (bool inPlace : {false, true})
        for (const int32_t count : {0, 1, 7, 8, 9, 15, 16, 23, 64, 515}) {
            KernelRunner r;
            std::vector<double> x(static_cast<size_t>(count));
            // Every third sample is a special value, the others spread over exponents from -60 to
            // 19. As 3 shares no factor with the group of 8, the specials move through all the
            // lanes in the longer runs.
            for (int32_t i = 0; i < count; ++i)
                x[i] = i % 3 == 0 ? specials[(i / 3) % 12] : std::ldexp(1.0 + 0.1 * (i % 9), (i * 7) % 80 - 60);
            const int32_t seed = r.buffer(1), in = r.buffer(x), out = inPlace ? in : r.buffer(x.size());
            uint32_t s = 0x9E3779B9u + static_cast<uint32_t>(count);
            r.at<uint32_t>(seed) = s;
            r.run(CTRVEKSignalKernels::denorm, count, 0, {out, seed, in});
            const std::vector<double> y = r.read(out, x.size());
            for (int32_t i = 0; i < count; ++i) {
                s = s * 30013u + 30011u;
                // The masked bit is converted as a number, so b is either 0 or 8388608.
                const double b = static_cast<double>(s & 0x800000u);
                ASSERT_TRUE(sameBits(y[i], (x[i] - 1e-11) + b * 2.38418579101563e-18))
                    << count << " samples" << (inPlace ? " in place" : "") << ", sample " << i;
            }
            EXPECT_EQ(r.at<uint32_t>(seed), s) << count << " samples";
        }
}

// Both group runners (two lanes on any processor, four with AVX) give the
// formula's bits on the same inputs, whichever the kernel picks here.
TEST(TRVEKSignalKernels, AntiDenormalNoiseGroupRunnersGiveTheFormulasBits)
{
    using Noise = CTRVEKNoiseGroups;
    using Runner = uint32_t (*)(double*, const double*, uint32_t, int32_t);
    // The AVX runner joins the list only where the processor has it, as its instructions could not
    // run elsewhere.
    std::vector<std::pair<const char*, Runner>> runners = {{"two lanes", Noise::runGroups}};
    if (CSignalRunners::has(CSignalRunners::kSignalLanes, CSignalRunners::kAvx))
        runners.push_back({"AVX", SignalLanesAvx::denormGroups});
    const double inf = std::numeric_limits<double>::infinity();
    const double specials[] = {0.0, -0.0, 1e-11, -1e-11, -3e-310, 1e300, std::nan(""), -inf};
    for (const auto& runner : runners)
        for (int32_t groups : {0, 1, 2, 65}) {
            // These runners count in whole groups, not in samples. Zero groups must write nothing
            // and return the seed unchanged.
            const int32_t n = groups * Noise::kGroup;
            std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n), 7.0);
            for (int32_t i = 0; i < n; ++i)
                x[i] = i % 5 == 0 ? specials[(i / 5) % 8] : std::ldexp(1.0 - 0.07 * (i % 11), (i * 5) % 70 - 50);
            uint32_t s = 0xDEADBEEFu + static_cast<uint32_t>(groups);
            const uint32_t last = runner.second(y.data(), x.data(), s, groups);
            for (int32_t i = 0; i < n; ++i) {
                s = Noise::next(s);
                ASSERT_TRUE(sameBits(y[i], Noise::sample(x[i], s))) << runner.first << ", sample " << i;
                // Checks the shared sample formula against the written-out one as well, so that a
                // mistake in Noise::sample cannot pass merely because the runners use the same
                // helper.
                ASSERT_TRUE(sameBits(Noise::sample(x[i], s),
                                     (x[i] - 1e-11) + static_cast<double>(s & 0x800000u) * 2.38418579101563e-18));
            }
            EXPECT_EQ(last, s) << runner.first << ", " << groups << " groups";
        }
}

// The host buffers' AVX conversions: every sample as the plain conversion
// gives it, and the check of the limit says whether any sample of the piece
// (in the vectors or the last ones) was beyond it or not a number.
TEST(TRVEKSignalKernels, HostConversionsInAvxLanesAreThePlainOnes)
{
    if (!CSignalRunners::has(CSignalRunners::kSignalLanes, CSignalRunners::kAvx))
        GTEST_SKIP() << "no AVX here";
    const double limit = 1048576.0, inf = std::numeric_limits<double>::infinity();
    // The limit itself is still within. The next double above it is not, although it rounds to the
    // same float, so the check has to look at the sample before its conversion.
    const double odd[] = {0.0, limit, std::nextafter(limit, inf), -2e30, inf, -inf, std::nan("")};
    for (int32_t n : {0, 1, 3, 4, 5, 64, 67})
        for (int32_t at = -1; at<n; at += n> 8 ? n / 3 : 1)
            for (double v : odd) {
                std::vector<double> x(static_cast<size_t>(n));
                for (int32_t i = 0; i < n; ++i)
                    x[i] = std::ldexp((i % 2 ? -1.0 : 1.0) * (1.0 + 0.3 * (i % 5)), (i * 11) % 300 - 280);
                if (at >= 0)
                    x[at] = v;
                std::vector<float> y(static_cast<size_t>(n), 7.0f);
                const bool within = SignalLanesAvx::toFloatsWithin(y.data(), x.data(), n, limit);
                bool wanted = true;
                for (int32_t i = 0; i < n; ++i) {
                    const float plain = static_cast<float>(x[i]);
                    ASSERT_EQ(std::memcmp(&y[i], &plain, sizeof plain), 0) << n << " samples, sample " << i;
                    // Written as <= so that a NaN, for which any comparison is false, counts as
                    // beyond the limit.
                    wanted &= std::fabs(x[i]) <= limit;
                }
                EXPECT_EQ(within, wanted) << n << " samples, " << v << " at " << at;
            }
    // The input's feed: beyond the limit an infinity of the sample's sign, the limit itself and a NaN as they are.
    const float limitF = float(limit), infF = std::numeric_limits<float>::infinity();
    const float oddF[] = {std::nanf(""), limitF, -limitF, std::nextafter(limitF, infF), -1e30f, infF, -infF};
    for (int32_t n : {0, 1, 4, 7, 64, 67})
        for (int32_t at = -1; at<n; at += n> 8 ? n / 3 : 1)
            for (float v : oddF) {
                std::vector<float> x(static_cast<size_t>(n));
                for (int32_t i = 0; i < n; ++i)
                    x[i] = std::ldexp((i % 3 ? -1.0f : 1.0f) * (1.0f + 0.25f * (i % 7)), (i * 13) % 170 - 150);
                if (at >= 0)
                    x[at] = v;
                std::vector<double> y(static_cast<size_t>(n), 7.0);
                SignalLanesAvx::fromFloats(y.data(), x.data(), n, limit);
                for (int32_t i = 0; i < n; ++i) {
                    const double plain = static_cast<double>(x[i]);
                    // The comparison is false for a NaN and for the limit itself, so both pass
                    // unchanged. The next float above the limit, 1048576.125, becomes plus
                    // infinity and -1e30 minus infinity.
                    const double wanted = std::fabs(plain) > limit ? std::copysign(inf, plain) : plain;
                    ASSERT_TRUE(sameBits(y[i], wanted)) << n << " samples, sample " << i << ", " << v << " at " << at;
                }
            }
}

TEST(TRVEKSignalKernels, CrossfadeWeightsFollowARaisedCosineAcrossJobs)
{
    KernelRunner r;
    const int32_t state = r.buffer(3), zeros = r.buffer(8, 0.0), ones = r.buffer(8, 1.0), out = r.buffer(8);
    // Start phase 0: the output begins at the fourth argument.
    r.run(CTRVEKSignalKernels::xfadei, 4, 0.0, {state});
    // The fade of four samples is split into two jobs; the second must take up the phase the first
    // left in the state. With inputs of zeros and ones the output is the weight of the fourth
    // argument.
    r.run(CTRVEKSignalKernels::xfade, 2, 0, {out, state, zeros, ones});
    r.run(CTRVEKSignalKernels::xfade, 2, 0, {CTRVEKBufferHandle::advance(out, 2), state, zeros, ones});
    // These are (1 + cos(pi * i / 4)) / 2 for i from 0 to 3. The end value 0 is not among them, as
    // it would belong to sample 4.
    const double want[] = {1.0, 0.8535533905932737, 0.5, 0.14644660940672624};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(r.read(out, 4)[i], want[i], 1e-12) << i;
    EXPECT_EQ(r.read(out, 1)[0], 1.0);

    // Start phase 0.5 goes the other way.
    r.run(CTRVEKSignalKernels::xfadei, 4, 0.5, {state});
    r.run(CTRVEKSignalKernels::xfade, 4, 0, {out, state, zeros, ones});
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(r.read(out, 4)[i], 1.0 - want[i], 1e-12) << i;
}

TEST(TRVEKSignalKernels, WindowIsAPeriodicHannWindowThatContinuesAcrossJobs)
{
    const int32_t length = 16;
    const double peak = 2.0;
    KernelRunner r;
    const int32_t state = r.buffer(4), ones = r.buffer(2 * length, 1.0), out = r.buffer(2 * length);
    // The count gives the period and the parameter the peak. Both are stored in the state, so the
    // later jobs pass only their own number of samples.
    r.run(CTRVEKSignalKernels::windowi, length, peak, {state});
    r.run(CTRVEKSignalKernels::window, 5, 0, {out, state, ones});
    r.run(CTRVEKSignalKernels::window, 2 * length - 5, 0, {CTRVEKBufferHandle::advance(out, 5), state, ones});
    const std::vector<double> got = r.read(out, 2 * length);
    // Two periods, cut after 5 samples, so the second job crosses the wrap. At k = 8 the window is
    // at its peak of 2, and at k = 16 it is back at 0: the zero belongs to the next period and is
    // not repeated at the end.
    for (int k = 0; k < 2 * length; ++k)
        EXPECT_NEAR(got[k], 0.5 * peak * (1 - std::cos(2 * test::kPi * k / length)), 1e-12) << k;
    EXPECT_EQ(got[0], 0.0);
}
