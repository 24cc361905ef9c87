#include "Audio/Kernels/CTRVEKResamplerChain.h"

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKHalfBandKernels.h"
#include "Audio/Kernels/CTRVEKHalfBandState.h"
#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Kernels/ResamplerChainAvx.h"

#include <atomic>

namespace zul {

namespace {

using Handle = CTRVEKBufferHandle;
using Layout = CTRVEKHalfBandState;
using Chain = ResamplerUpChain;
using DownChain = ResamplerDownChain;

// Relaxed: a count for tests, which read it after the blocks they ran.
std::atomic<uint64_t> g_stagesRun{0};

// Arguments of the two kernels.
enum { kOut = 0, kInterpIn = 1, kFilterState = 1, kFilterIn = 2 };

// The allpass sections per chain of a half-band filter's running kernel, 0 for any other kernel.
int32_t sectionsOf(const CTRVEKKernel* kernel)
{
    for (int32_t order = Layout::kMinOrder; order <= Layout::kMaxOrder; order += 2)
        if (CTRVEKHalfBandKernels::runFor(order) == kernel)
            return order / 2;
    return 0;
}

// Whether level's filter can run in the fused loop beside the levels below it.
bool sectionsFit(int32_t level, int32_t sections, const Chain& chain)
{
    if (sections <= 0)
        return false;
    if (level == 0)
        return sections <= kResamplerMaxFirstSections;
    return sections <= kResamplerMaxUpperSections && (level == 1 || sections == chain.sections[1]);
}

// Whether the jobs at jobs[0..2c) are level's interpolators then filters of
// c channels reading inputs[k], count samples each; fills the level's
// buffers into chain.
bool matchLevel(CTRVEKJob* const* jobs, int32_t c, const int32_t* inputs, int32_t count, int32_t level, Chain& chain)
{
    const int32_t sections = sectionsOf(jobs[c]->kernel);
    if (!sectionsFit(level, sections, chain))
        return false;
    for (int32_t k = 0; k < c; ++k) {
        const CTRVEKJob* interp = jobs[k];
        const CTRVEKJob* filter = jobs[c + k];
        if (interp->kernel != &CTRVEKSignalKernels::interp2 || interp->count != count ||
            interp->handles[kInterpIn] != inputs[k] || filter->kernel != jobs[c]->kernel ||
            filter->count != 2 * count || filter->handles[kFilterIn] != interp->handles[kOut] ||
            !Layout::oddSamplesRestAtZero(filter->samples(kFilterState), 2 * sections))
            return false;
    }
    chain.sections[level] = sections;
    for (int32_t k = 0; k < c; ++k) {
        chain.interpolated[level][k] = jobs[k]->samples(kOut);
        chain.filtered[level][k] = jobs[c + k]->samples(kOut);
        chain.state[level][k] = jobs[c + k]->samples(kFilterState);
    }
    return true;
}

// How many stages of c channels the jobs hold from the first on, each matched
// by match and filled into chain: the first group's input (argument inputArg)
// is the chain's, each stage's second group's output the next one's input;
// counts double per stage up the rates and halve down them.
template <class Stages, class Match>
int32_t matchStages(CTRVEKJob* const* jobs, int count, int32_t c, int inputArg, bool up, Stages& chain, Match match)
{
    chain.channels = c;
    chain.count = jobs[0]->count;
    int32_t inputs[2];
    for (int32_t k = 0; k < c; ++k) {
        inputs[k] = jobs[k]->handles[inputArg];
        chain.in[k] = jobs[k]->samples(inputArg);
    }
    int32_t levels = 0;
    int32_t n = chain.count;
    while (levels < Stages::kMaxLevels && (levels + 1) * 2 * c <= count && n > 0 &&
           match(jobs + levels * 2 * c, c, inputs, n, levels, chain)) {
        for (int32_t k = 0; k < c; ++k)
            inputs[k] = jobs[levels * 2 * c + c + k]->handles[kOut];
        ++levels;
        n = up ? 2 * n : n / 2;
    }
    return levels;
}

// Whether every buffer the jobs write is a slot of its own that none of them
// reads as an input; the levels' jobs come in groups of c, the filters' groups
// first or second.
bool writesApart(CTRVEKJob* const* jobs, int32_t taken, int32_t c, bool filtersFirst)
{
    int32_t written[2 * 3 * Chain::kMaxLevels];
    int32_t w = 0;
    for (int32_t group = 0; group * c < taken; ++group) {
        const bool filters = (group % 2 == 0) == filtersFirst;
        for (int32_t i = group * c; i < group * c + c; ++i) {
            written[w++] = Handle::slot(jobs[i]->handles[kOut]);
            if (filters)
                written[w++] = Handle::slot(jobs[i]->handles[kFilterState]);
        }
    }
    const int32_t inputArg = filtersFirst ? kFilterIn : kInterpIn;
    int32_t inputs[2];
    for (int32_t k = 0; k < c; ++k)
        inputs[k] = Handle::slot(jobs[k]->handles[inputArg]);
    for (int32_t a = 0; a < w; ++a) {
        for (int32_t b = a + 1; b < w; ++b)
            if (written[a] == written[b])
                return false;
        for (int32_t k = 0; k < c; ++k)
            if (written[a] == inputs[k])
                return false;
    }
    return true;
}

// The slots of the taken jobs' arguments, one entry per argument, gathered
// once for every output that dropUnread asks about: at a host block of 64
// frames, walking the jobs' records anew for each of them cost more than a
// tenth of the fused loops' own work.
struct TakenSlots {
    static_assert(Chain::kMaxLevels == DownChain::kMaxLevels);
    int32_t slots[2 * 2 * Chain::kMaxLevels * CTRVEKJob::kMaxArgs];
    int32_t count = 0;

    TakenSlots(CTRVEKJob* const* jobs, int32_t taken)
    {
        for (int32_t i = 0; i < taken; ++i)
            for (int32_t b = 0; b < jobs[i]->kernel->argCount; ++b)
                slots[count++] = Handle::slot(jobs[i]->handles[b]);
    }

    // How many of the taken jobs' arguments are the slot.
    int32_t held(int32_t slot) const
    {
        int32_t n = 0;
        for (int32_t k = 0; k < count; ++k)
            n += slots[k] == slot ? 1 : 0;
        return n;
    }
};

// Whether a job outside the taken ones, or anyone else, holds the slot of handle.
bool isReadOutside(const CTRVEKContext& ctx, const TakenSlots& taken, int32_t handle)
{
    return ctx.slotHolders(handle) > taken.held(Handle::slot(handle));
}

// Drops the outputs that only the next stage reads (for both channels or
// neither): per stage, its first group's (first) and second group's
// (second), the last stage's second always kept.
void dropUnread(const CTRVEKContext& ctx, CTRVEKJob* const* jobs, int32_t taken, int32_t c, int32_t levels,
                double* (&first)[Chain::kMaxLevels][2], double* (&second)[Chain::kMaxLevels][2])
{
    const TakenSlots slots(jobs, taken);
    for (int32_t level = 0; level < levels; ++level) {
        bool firstRead = false;
        bool secondRead = level + 1 == levels;
        for (int32_t k = 0; k < c; ++k) {
            firstRead = firstRead || isReadOutside(ctx, slots, jobs[level * 2 * c + k]->handles[kOut]);
            secondRead = secondRead || isReadOutside(ctx, slots, jobs[level * 2 * c + c + k]->handles[kOut]);
        }
        for (int32_t k = 0; k < 2; ++k) {
            if (!firstRead)
                first[level][k] = nullptr;
            if (!secondRead)
                second[level][k] = nullptr;
        }
    }
}

// Which sample of each pair a decimator's kernel keeps, -1 for any other kernel.
int32_t phaseOf(const CTRVEKKernel* kernel)
{
    if (kernel == &CTRVEKSignalKernels::decim2)
        return 0;
    return kernel == &CTRVEKSignalKernels::decim2s ? 1 : -1;
}

// Whether the jobs at jobs[0..2c) are a downsampler stage's filters then
// decimators of c channels reading inputs[k], count samples each (even);
// fills the stage's buffers into chain.
bool matchDownLevel(CTRVEKJob* const* jobs, int32_t c, const int32_t* inputs, int32_t count, int32_t level,
                    DownChain& chain)
{
    const int32_t sections = sectionsOf(jobs[0]->kernel);
    const int32_t phase = phaseOf(jobs[c]->kernel);
    if (sections <= 0 || sections > kResamplerMaxFirstSections || phase < 0 || count <= 0 || count % 2 != 0)
        return false;
    for (int32_t k = 0; k < c; ++k) {
        const CTRVEKJob* filter = jobs[k];
        const CTRVEKJob* decimator = jobs[c + k];
        if (filter->kernel != jobs[0]->kernel || filter->count != count || filter->handles[kFilterIn] != inputs[k] ||
            decimator->kernel != jobs[c]->kernel || decimator->count != count / 2 ||
            decimator->handles[kInterpIn] != filter->handles[kOut])
            return false;
    }
    chain.sections[level] = sections;
    chain.phase[level] = phase;
    for (int32_t k = 0; k < c; ++k) {
        chain.filtered[level][k] = jobs[k]->samples(kOut);
        chain.state[level][k] = jobs[k]->samples(kFilterState);
        chain.decimated[level][k] = jobs[c + k]->samples(kOut);
    }
    return true;
}

// Whether the fused loop covers the first levels stages: the last any filter
// it takes, the ones before it the same filter of up to kMaxUpperSections.
bool downSectionsFit(const DownChain& chain, int32_t levels)
{
    for (int32_t j = 0; j + 1 < levels; ++j)
        if (chain.sections[j] > kResamplerMaxUpperSections || chain.sections[j] != chain.sections[0])
            return false;
    return true;
}

// Runs the stages of c = 2 channels or else 1 that the jobs from the first on
// hold (matchLevels fills the chain and says how many), through run; how
// many jobs it took, 0 for none.
template <class Stages, class MatchLevels, class Run>
int runStages(const CTRVEKContext& context, CTRVEKJob* const* jobs, int count, bool paired, bool filtersFirst,
              MatchLevels matchLevels, Run run)
{
    Stages chain = {};
    for (int32_t c = count >= 4 && paired ? 2 : 1; c >= 1; --c) {
        chain = {};
        chain.levels = matchLevels(c, chain);
        if (chain.levels > 0)
            break;
    }
    const int32_t taken = chain.levels * 2 * chain.channels;
    if (taken == 0 || !writesApart(jobs, taken, chain.channels, filtersFirst))
        return 0;
    run(context, jobs, taken, chain);
    g_stagesRun.fetch_add(uint64_t(chain.levels), std::memory_order_relaxed);
    return taken;
}

int runDown(const CTRVEKContext& context, CTRVEKJob* const* jobs, int count)
{
    const auto match = [&](int32_t c, DownChain& chain) {
        int32_t levels = matchStages(jobs, count, c, kFilterIn, false, chain, matchDownLevel);
        while (levels > 0 && !downSectionsFit(chain, levels))
            --levels;
        return levels;
    };
    const auto run = [](const CTRVEKContext& ctx, CTRVEKJob* const* taken, int32_t n, DownChain& chain) {
        dropUnread(ctx, taken, n, chain.channels, chain.levels, chain.filtered, chain.decimated);
        // Only the downsampler has two samples of a step to put side by side.
        if (CSignalRunners::of(CSignalRunners::kResamplerChain) >= CSignalRunners::kAvx512)
            runResamplerDownChainAvx512(chain);
        else
            runResamplerDownChainAvx(chain);
    };
    return runStages<DownChain>(context, jobs, count, jobs[1]->kernel == jobs[0]->kernel, true, match, run);
}

int runUp(const CTRVEKContext& context, CTRVEKJob* const* jobs, int count)
{
    const auto match = [&](int32_t c, Chain& chain) {
        return matchStages(jobs, count, c, kInterpIn, true, chain, matchLevel);
    };
    const auto run = [](const CTRVEKContext& ctx, CTRVEKJob* const* taken, int32_t n, Chain& chain) {
        dropUnread(ctx, taken, n, chain.channels, chain.levels, chain.interpolated, chain.filtered);
        if (CSignalRunners::of(CSignalRunners::kResamplerChain) >= CSignalRunners::kAvx)
            runResamplerUpChainAvx(chain);
        else
            runResamplerUpChainSse2(chain);
    };
    return runStages<Chain>(context, jobs, count, jobs[1]->kernel == &CTRVEKSignalKernels::interp2, false, match, run);
}

// The upsampler's loop runs from SSE2 on, the downsampler's from AVX on
// (ResamplerChainSse2.cpp says why). On SSE2 the upsampler's loop is slower
// than its stages one by one where their filters run two channels to a job
// on AVX (CSignalRunners::kHalfBandPairs: a processor with AVX, the stages'
// family forced to SSE2), and faster where they run one job at a time.
bool fusedLoopsRun(bool up)
{
    const CSignalRunners::Runner runner = CSignalRunners::of(CSignalRunners::kResamplerChain);
    if (runner >= CSignalRunners::kAvx)
        return true;
    return up && runner == CSignalRunners::kSse2 &&
           CSignalRunners::of(CSignalRunners::kHalfBandPairs) < CSignalRunners::kAvx;
}

} // namespace

uint64_t CTRVEKResamplerChain::stagesRun()
{
    return g_stagesRun.load(std::memory_order_relaxed);
}

int CTRVEKResamplerChain::run(const CTRVEKContext& context, CTRVEKJob* const* jobs, int count)
{
    if (count < 2)
        return 0;
    const bool up = jobs[0]->kernel == &CTRVEKSignalKernels::interp2;
    if (!fusedLoopsRun(up))
        return 0;
    if (up)
        return runUp(context, jobs, count);
    return sectionsOf(jobs[0]->kernel) > 0 ? runDown(context, jobs, count) : 0;
}

} // namespace zul
