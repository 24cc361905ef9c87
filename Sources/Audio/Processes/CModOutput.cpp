#include "Audio/Processes/CModOutput.h"

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/SignalLanesAvx.h"
#include "Audio/Params/CAudioEnv.h"
#include "Audio/Processes/CAudioProcessHotLines.h"
#include "Audio/Processes/CAudioProcessPort.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zul {

namespace {

// What the host receives is always a number within the limit: a NaN or an
// infinity (a setting that overloads the graph, a damaged input) becomes
// silence, and a runaway value stops at the limit instead of overflowing a
// float or the host's own mixing.
template <class Sample> Sample hostSample(double x)
{
    if (!(std::fabs(x) <= CModOutput::kSampleLimit))
        return std::isnan(x) ? Sample(0) : static_cast<Sample>(std::copysign(CModOutput::kSampleLimit, x));
    return static_cast<Sample>(x);
}

// Converts count samples into the host's format as they are, two at a time
// in vectors the compiler keeps in registers, and says whether every one was
// a number within the limit (a NaN compares false), for which that is
// hostSample's result. One pass instead of a check and a conversion; a loop
// of plain comparisons or branches would stay scalar.
template <class Sample> bool convertWithinLimit(Sample* out, const double* samples, int32_t count)
{
    typedef double Pair __attribute__((vector_size(16)));
    typedef long long PairMask __attribute__((vector_size(16)));
    typedef Sample SamplePair __attribute__((vector_size(2 * sizeof(Sample))));
    const PairMask magnitude = {0x7FFFFFFFFFFFFFFFLL, 0x7FFFFFFFFFFFFFFFLL};
    const Pair limit = {CModOutput::kSampleLimit, CModOutput::kSampleLimit};
    PairMask within = {-1, -1};
    int32_t i = 0;
    for (; i + 2 <= count; i += 2) {
        Pair x;
        std::memcpy(&x, samples + i, sizeof x);
        within &= (Pair)((PairMask)x & magnitude) <= limit;
        const SamplePair y = __builtin_convertvector(x, SamplePair);
        std::memcpy(out + i, &y, sizeof y);
    }
    bool all = (within[0] & within[1]) != 0;
    for (; i < count; ++i) {
        all &= std::fabs(samples[i]) <= CModOutput::kSampleLimit;
        out[i] = static_cast<Sample>(samples[i]);
    }
    return all;
}

// Floats, the host's usual format, four at a time where AVX is there.
bool toFloatsWithinLimit(float* out, const double* samples, int32_t count)
{
    if (CSignalRunners::of(CSignalRunners::kSignalLanes) >= CSignalRunners::kAvx)
        return SignalLanesAvx::toFloatsWithin(out, samples, count, CModOutput::kSampleLimit);
    return convertWithinLimit(out, samples, count);
}

bool toHostWithinLimit(float* out, const double* samples, int32_t count)
{
    return toFloatsWithinLimit(out, samples, count);
}

bool toHostWithinLimit(double* out, const double* samples, int32_t count)
{
    return convertWithinLimit(out, samples, count);
}

template <class Sample> void writeSamples(Sample* out, int32_t stride, const double* samples, int32_t count)
{
    // The host's usual layout (one buffer per channel): almost always every
    // sample is within the limit, and the converting pass is the result;
    // otherwise the piece is written again sample by sample with the limit.
    if (stride == 1 && samples) {
        if (toHostWithinLimit(out, samples, count))
            return;
        for (int32_t i = 0; i < count; ++i)
            out[i] = hostSample<Sample>(samples[i]);
        return;
    }
    for (int32_t i = 0; i < count; ++i)
        out[int64_t(i) * stride] = samples ? hostSample<Sample>(samples[i]) : Sample(0);
}

} // namespace

void CModOutput::prepare()
{
    if (inputChanged() && audioEnv())
        audioEnv()->latency = maxInputLatency();
}

int32_t CModOutput::channelCount() const
{
    return std::clamp(hostOutputChannelCount, 0, kMaxHostChannels);
}

int32_t CModOutput::hostChannelOf(const CAudioProcessChunkHead* chunk) const
{
    if (!chunk || chunk->channelId < 0 || chunk->channelId >= channelCount())
        return -1;
    return chunk->channelId;
}

// Besides the lines every process's step reads, the fields by which
// readOutput lays out the host's buffers.
void CModOutput::collectHotLines(CAudioProcessHotLines& lines) const
{
    CAudioProcessBase::collectHotLines(lines);
    lines.addRange(&interleaved, static_cast<size_t>(reinterpret_cast<const char*>(&hostOutputChannelCount + 1) -
                                                     reinterpret_cast<const char*>(&interleaved)));
}

void CModOutput::readOutput(void* const* outputs, int32_t frames, int32_t offset, bool asDoubles)
{
    // hostChannelOf names the host's channels only: the rest of the array stays unread.
    int32_t written[kMaxHostChannels];
    std::fill_n(written, channelCount(), 0);
    int32_t delivered = 0;
    CTRVEKContext& ctx = *context();
    // Every channel of a step advances by the same count, so one count of
    // what the piece has taken serves them all.
    while (delivered < frames && prepareInputs()) {
        ctx.waitJobs();
        const int32_t n = stepCount();
        const int32_t k = std::min(n, frames - delivered);
        for (int32_t p = 0; p < portCount(); ++p) {
            const CAudioProcessPort& in = *port(p);
            for (int32_t i = 0; i < in.channelCount; ++i) {
                const CAudioProcessChunkHead* chunk = in.currentChunks[i];
                const int32_t c = hostChannelOf(chunk);
                if (c < 0)
                    continue;
                if (outputs)
                    copyOut(outputs, asDoubles, c, offset + written[c], ctx.slotSamples(chunk->handle), k);
                written[c] += k;
            }
        }
        delivered += k;
        limitStep(k);
        advanceTime(k);
        if (consumeInputs())
            break;
    }
    if (!outputs)
        return;
    // Nearly always the steps filled every channel whole.
    for (int32_t c = 0; c < channelCount(); ++c)
        if (written[c] < frames)
            zeroOut(outputs, asDoubles, c, offset + written[c], frames - written[c]);
}

void CModOutput::drainInput()
{
    while (prepareInputs()) {
        context()->waitJobs();
        advanceTime(stepCount());
        if (consumeInputs())
            return;
    }
}

// Writes count samples (zeros for null) to one host channel from frame on.
void CModOutput::copyOut(void* const* outputs, bool asDoubles, int32_t channel, int32_t frame, const double* samples,
                         int32_t count) const
{
    if (count <= 0)
        return;
    const int32_t stride = interleaved ? channelCount() : 1;
    void* base = interleaved ? outputs[0] : outputs[channel];
    if (!base)
        return;
    const int64_t start = interleaved ? int64_t(frame) * stride + channel : frame;
    if (asDoubles)
        writeSamples(static_cast<double*>(base) + start, stride, samples, count);
    else
        writeSamples(static_cast<float*>(base) + start, stride, samples, count);
}

void CModOutput::zeroOut(void* const* outputs, bool asDoubles, int32_t channel, int32_t frame, int32_t count) const
{
    copyOut(outputs, asDoubles, channel, frame, nullptr, count);
}

} // namespace zul
