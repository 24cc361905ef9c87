#include "Audio/Kernels/CTRVEKDynamicBandChain.h"

#include "Audio/Kernels/CTRVEKDynamicBandJobs.h"

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/Kernels/CTRVEKBiquadState.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKDynamicBandLanes.h"
#include "Audio/Kernels/CTRVEKEnvelopeKernels.h"
#include "Audio/Kernels/CTRVEKEnvelopeState.h"
#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"

#include <atomic>

namespace zul {

namespace {

using Chain = CTRVEKDynamicBandChain;
using Lanes = CTRVEKDynamicBandLanes;

using Runners = CSignalRunners;
// Relaxed: a count for tests, which read it after the blocks they ran.
std::atomic<uint64_t> g_bandsRun{0};

using Band = CTRVEKDynamicBandJobs;

// The lanes of the family's runner: two, four or eight bands side by side.
int widthFor(Runners::Runner runner)
{
    return 1 << runner;
}

// The fewest bands a group of the given width takes unforced: a lane set
// pays for its lanes whether bands fill them or not, and below this the
// next narrower lanes (or, below two, the bands' own jobs) are faster; a
// forced runner takes any group.
int fewestFor(int width)
{
    if (Runners::isForced(Runners::kDynamicBandLanes))
        return 1;
    return width == 2 ? 2 : width - 1;
}

// The widest lanes up to widest that a group of count bands fills enough; 0: none does.
int groupWidth(int count, int widest)
{
    for (int width = widest; width >= 2; width /= 2) {
        const int bands = count < width ? count : width;
        if (bands >= fewestFor(width))
            return width;
    }
    return 0;
}

void runLanes(Lanes& lanes, int width)
{
    if (width == 8)
        runDynamicBandLanesAvx512(lanes);
    else if (width == 4)
        runDynamicBandLanesAvx(lanes);
    else
        runDynamicBandLanesSse2(lanes);
}

void loadFilter(Lanes& l, int k, const Band& b)
{
    for (int c = 0; c < b.channels; ++c) {
        const CTRVEKBiquadState& s = b.filterState(c);
        l.b0[c][k] = s.current.b0;
        l.b1[c][k] = s.current.b1;
        l.b2[c][k] = s.current.b2;
        l.na1[c][k] = s.current.na1;
        l.na2[c][k] = s.current.na2;
        l.w1[c][k] = s.w1;
        l.w2[c][k] = s.w2;
    }
}

void loadEnvelope(Lanes& l, int k, const Band& b)
{
    const CTRVEKEnvelopeState& s = b.envelopeState();
    l.attackCoef[k] = s.attackCoef;
    l.releaseCoef[k] = s.releaseCoef;
    l.envAttackCoef[k] = s.envAttackCoef;
    l.envReleaseCoef[k] = s.envReleaseCoef;
    l.twiceDyn[k] = 2.0 * s.dynAmount;
    l.invert[k] = s.invertOutput ? 1.0 : 0.0;
    l.meanA[k] = s.meanA;
    l.meanB[k] = s.meanB;
    l.peakA[k] = s.peakA;
    l.peakB[k] = s.peakB;
    l.similarity[k] = s.similarity;
    l.gain[k] = s.gain;
}

void loadBand(Lanes& l, int k, const Band& b, bool written)
{
    loadFilter(l, k, b);
    loadEnvelope(l, k, b);
    for (int c = 0; c < b.channels; ++c) {
        l.outGain[c][k] = b.outputGain(c);
        l.out[k][c] = written ? b.output(c) : nullptr;
    }
}

// Lanes past the bands run silence through zero filters, so that they compute nothing that could trap.
void clearLanes(Lanes& l)
{
    l = Lanes{};
    for (int k = 0; k < Lanes::kMaxLanes; ++k) {
        l.outGain[0][k] = l.outGain[1][k] = 1.0;
        l.meanA[k] = l.meanB[k] = l.peakA[k] = l.peakB[k] = 1.0;
        l.similarity[k] = l.gain[k] = 1.0;
    }
}

// Band k's running values back to its records, each ending the block as its own kernels do.
void storeBand(const Lanes& l, int k, const Band& b)
{
    for (int c = 0; c < b.channels; ++c) {
        CTRVEKBiquadState& s = b.filterState(c);
        s.w1 = l.w1[c][k];
        s.w2 = l.w2[c][k];
        s.clearNonFiniteHistory();
    }
    CTRVEKEnvelopeState& s = b.envelopeState();
    s.meanA = l.meanA[k];
    s.meanB = l.meanB[k];
    s.peakA = l.peakA[k];
    s.peakB = l.peakB[k];
    s.similarity = l.similarity[k];
    s.gain = l.gain[k];
    CTRVEKEnvelopeKernels::restartIfNotFinite(s);
}

// Bands of one form on one runner; the last one's output is always written, the next group reads it.
void runGroup(const CTRVEKContext& ctx, const Band* bands, int count, int width)
{
    Lanes lanes;
    clearLanes(lanes);
    lanes.form = bands[0].form;
    lanes.bands = count;
    lanes.channels = bands[0].channels;
    lanes.count = bands[0].count();
    for (int c = 0; c < lanes.channels; ++c)
        lanes.in[c] = bands[0].input(c);
    for (int k = 0; k < count; ++k)
        loadBand(lanes, k, bands[k], k + 1 == count || bands[k].isReadOutside(ctx));
    runLanes(lanes, width);
    for (int k = 0; k < count; ++k)
        storeBand(lanes, k, bands[k]);
}

// The bands in groups of one form, each on the widest lanes it fills
// enough; returns how many ran, the bands after them (a group too small)
// left to their jobs.
int runBands(const CTRVEKContext& ctx, const Band* bands, int count, int widest)
{
    int first = 0;
    while (first < count) {
        int same = first + 1;
        while (same < count && same - first < widest && bands[same].form == bands[first].form)
            ++same;
        const int width = groupWidth(same - first, widest);
        if (width == 0)
            break;
        const int end = first + width < same ? first + width : same;
        runGroup(ctx, bands + first, end - first, width);
        first = end;
    }
    return first;
}

// The jobs of the bands that ran.
int jobsOf(const Band* bands, int count)
{
    int jobs = 0;
    for (int k = 0; k < count; ++k)
        jobs += bands[k].jobCount();
    return jobs;
}

} // namespace

int CTRVEKDynamicBandChain::run(const CTRVEKContext& context, CTRVEKJob* const* jobs, int count)
{
    constexpr int kMaxBands = 64;
    Band bands[kMaxBands];
    const Runners::Runner runner = Runners::of(Runners::kDynamicBandLanes);
    if (runner == Runners::kPlain || jobs[0]->kernel != &CTRVEKSignalKernels::abs)
        return 0;
    int found = 0, at = 0;
    while (found < kMaxBands && Band::match(context, jobs + at, count - at, bands[found]) &&
           (found == 0 || bands[found - 1].isFollowedBy(bands[found]))) {
        at += bands[found].jobCount();
        ++found;
    }
    const int ran = found > 0 ? runBands(context, bands, found, widthFor(runner)) : 0;
    g_bandsRun.fetch_add(static_cast<uint64_t>(ran), std::memory_order_relaxed);
    return jobsOf(bands, ran);
}

uint64_t CTRVEKDynamicBandChain::bandsRun()
{
    return g_bandsRun.load(std::memory_order_relaxed);
}

} // namespace zul
