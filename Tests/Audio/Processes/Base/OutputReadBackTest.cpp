// What the host receives from the graph's output: every sample as the graph
// computed it, converted to the host's format, except that a NaN becomes
// silence and anything beyond the limit stops at it. The common case (every
// sample of a piece within the limit) takes a converting loop of its own; a
// piece with one sample outside goes sample by sample, and both give the
// same bits as the rule applied to each sample.

#include "Audio/Processes/Base/ProcessTestGraph.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace zul;
using namespace zul::test;

namespace {

// The host's sample for x: the limit rule written out one sample at a time.
template <class Sample> Sample expectedSample(double x)
{
    if (std::isnan(x))
        return Sample(0);
    if (std::fabs(x) > CModOutput::kSampleLimit)
        return static_cast<Sample>(std::copysign(CModOutput::kSampleLimit, x));
    return static_cast<Sample>(x);
}

template <class Sample> bool sameBits(const std::vector<Sample>& a, const std::vector<Sample>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Sample)) == 0;
}

// Reads count samples of a two-channel graph output whose sample i of
// channel c is value(c, i), in the host's format; false when a channel's
// samples differ to the bit from the rule's.
template <class Sample, class Value>::testing::AssertionResult readsBack(int32_t count, Value value)
{
    OutputUnderTest graph;
    CModOutput& output = graph.output;
    output.hostOutputChannelCount = 2;
    Feeder feed(output, graph.ctx, 2);
    feed.write(count, value);
    std::vector<Sample> channels[2] = {std::vector<Sample>(count, Sample(7)), std::vector<Sample>(count, Sample(7))};
    void* outputs[2] = {channels[0].data(), channels[1].data()};
    output.readOutput(outputs, count, 0, sizeof(Sample) == sizeof(double));
    for (int32_t c = 0; c < 2; ++c) {
        std::vector<Sample> want(count);
        for (int32_t i = 0; i < count; ++i)
            want[i] = expectedSample<Sample>(value(c, i));
        if (!sameBits(channels[c], want))
            return ::testing::AssertionFailure() << "channel " << c;
    }
    return ::testing::AssertionSuccess();
}

// Samples of every magnitude within the limit, both signs and zeros of both signs.
double ordinary(int32_t c, int32_t i)
{
    if (i % 11 == 5)
        return c == 0 ? -0.0 : 0.0;
    const double magnitude = std::ldexp(1.0 + 0.37 * (i % 7), (i * 13) % 60 - 40);
    return std::min(magnitude, CModOutput::kSampleLimit) * ((i + c) % 3 == 0 ? -1.0 : 1.0);
}

} // namespace

TEST(OutputReadBack, EverySampleIsTheLimitRulesToTheBitInBothFormats)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        // The sample put in place of the ordinary one at position at (-1: none).
        double odd;
    } cases[] = {
        {"all within", 0.0},
        {"the limit itself", CModOutput::kSampleLimit},
        {"just beyond", std::nextafter(CModOutput::kSampleLimit, inf)},
        {"far beyond, negative", -3e30},
        {"infinity", inf},
        {"negative infinity", -inf},
        {"NaN", std::nan("")},
    };
    // Counts around the pairs the converting loop takes, and host blocks.
    for (const Case& k : cases)
        for (int32_t count : {1, 2, 3, 17, 64, 512})
            for (int32_t at : {0, count / 2, count - 1}) {
                const bool replaces = std::string(k.name) != "all within";
                auto value = [&](int32_t c, int32_t i) { return replaces && i == at ? k.odd : ordinary(c, i); };
                const std::string what =
                    std::string(k.name) + ", " + std::to_string(count) + " samples, at " + std::to_string(at);
                EXPECT_TRUE(readsBack<float>(count, value)) << what << ", floats";
                EXPECT_TRUE(readsBack<double>(count, value)) << what << ", doubles";
            }
}

// What the graph's steps leave short of the host's block, and a host channel
// the graph gives nothing, is silence, whatever the host's buffer held: a
// channel filled whole takes no zeros, and only that one.
template <class Sample> void expectShortChannelsSilent(int32_t fed, int32_t frames)
{
    OutputUnderTest graph;
    CModOutput& output = graph.output;
    output.hostOutputChannelCount = 3;
    Feeder feed(output, graph.ctx, 2);
    if (fed > 0)
        feed.write(fed, ordinary);
    std::vector<Sample> channels[3];
    void* outputs[3];
    for (int32_t c = 0; c < 3; ++c) {
        channels[c].assign(frames, Sample(7));
        outputs[c] = channels[c].data();
    }
    output.readOutput(outputs, frames, 0, sizeof(Sample) == sizeof(double));
    for (int32_t c = 0; c < 3; ++c) {
        std::vector<Sample> want(frames, Sample(0));
        for (int32_t i = 0; c < 2 && i < fed; ++i)
            want[i] = expectedSample<Sample>(ordinary(c, i));
        EXPECT_TRUE(sameBits(channels[c], want)) << "channel " << c << ", " << fed << " of " << frames << " fed";
    }
}

TEST(OutputReadBack, WhatTheStepsLeaveShortIsSilence)
{
    for (int32_t fed : {0, 1, 40, 64}) {
        expectShortChannelsSilent<float>(fed, 64);
        expectShortChannelsSilent<double>(fed, 64);
    }
}
