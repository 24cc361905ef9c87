#include "Audio/Kernels/CTRVEKDynamicBandChain.h"

#include "Audio/Kernels/CTRVEKDynamicBandJobs.h"

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/Kernels/CTRVEKBiquadState.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKDynamicBandLanes.h"
#include "Audio/Kernels/CTRVEKDynamicBandRecord.h"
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

constexpr int kMaxBands = 64;

// A kept band (CTRVEKDynamicBandRecord) with its blocks found for one run,
// read by the lanes as they read a band of jobs.
struct KeptBand {
    int form;
    int channels;
    int32_t n;
    CTRVEKBiquadState* filters[2];
    CTRVEKEnvelopeState* envelope;
    double gains[2];
    const double* inputs[2];
    double* outputs[2];

    int32_t count() const { return n; }
    const double* input(int c) const { return inputs[c]; }
    double* output(int c) const { return outputs[c]; }
    double outputGain(int c) const { return gains[c]; }
    CTRVEKBiquadState& filterState(int c) const { return *filters[c]; }
    CTRVEKEnvelopeState& envelopeState() const { return *envelope; }
    // Between kept bands nothing else reads an output.
    bool isReadOutside(const CTRVEKContext&) const { return false; }
};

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

template <class B> void loadFilter(Lanes& l, int k, const B& b)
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

template <class B> void loadEnvelope(Lanes& l, int k, const B& b)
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

template <class B> void loadBand(Lanes& l, int k, const B& b, bool written)
{
    loadFilter(l, k, b);
    loadEnvelope(l, k, b);
    for (int c = 0; c < b.channels; ++c) {
        l.outGain[c][k] = b.outputGain(c);
        l.out[k][c] = written ? b.output(c) : nullptr;
    }
}

// A lane past the bands runs silence through a zero filter, so that it
// computes nothing that could trap; a group fills only its runner's width
// of lanes, which is all the runner reads.
void clearIdleLane(Lanes& l, int k)
{
    for (int c = 0; c < 2; ++c) {
        l.b0[c][k] = l.b1[c][k] = l.b2[c][k] = l.na1[c][k] = l.na2[c][k] = 0.0;
        l.w1[c][k] = l.w2[c][k] = 0.0;
        l.outGain[c][k] = 1.0;
    }
    l.attackCoef[k] = l.releaseCoef[k] = l.envAttackCoef[k] = l.envReleaseCoef[k] = 0.0;
    l.twiceDyn[k] = l.invert[k] = 0.0;
    l.meanA[k] = l.meanB[k] = l.peakA[k] = l.peakB[k] = 1.0;
    l.similarity[k] = l.gain[k] = 1.0;
}

// Band k's running values back to its records, each ending the block as its own kernels do.
template <class B> void storeBand(const Lanes& l, int k, const B& b)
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
template <class B> void runGroup(const CTRVEKContext& ctx, const B* bands, int count, int width)
{
    Lanes lanes;
    lanes.form = bands[0].form;
    lanes.bands = count;
    lanes.channels = bands[0].channels;
    lanes.count = bands[0].count();
    lanes.in[0] = lanes.in[1] = nullptr;
    for (int c = 0; c < lanes.channels; ++c)
        lanes.in[c] = bands[0].input(c);
    for (int k = 0; k < count; ++k)
        loadBand(lanes, k, bands[k], k + 1 == count || bands[k].isReadOutside(ctx));
    for (int k = count; k < width; ++k)
        clearIdleLane(lanes, k);
    runLanes(lanes, width);
    for (int k = 0; k < count; ++k)
        storeBand(lanes, k, bands[k]);
}

// The end of the group of bands from first: of one form, on the widest
// lanes it fills enough, whose width goes to *width (0: none it fills).
template <class B> int groupEnd(const B* bands, int first, int count, int widest, int* width)
{
    int same = first + 1;
    while (same < count && same - first < widest && bands[same].form == bands[first].form)
        ++same;
    *width = groupWidth(same - first, widest);
    return first + *width < same ? first + *width : same;
}

// The bands in groups of one form, each on the widest lanes it fills
// enough; returns how many ran, the bands after them (a group too small)
// left to their jobs.
template <class B> int runBands(const CTRVEKContext& ctx, const B* bands, int count, int widest)
{
    int first = 0;
    while (first < count) {
        int width = 0;
        const int end = groupEnd(bands, first, count, widest, &width);
        if (width == 0)
            break;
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

CTRVEKDynamicBandRecord CTRVEKDynamicBandChain::recordOf(const Band& band)
{
    CTRVEKDynamicBandRecord record;
    record.form = band.form;
    record.channels = band.channels;
    for (int c = 0; c < band.channels; ++c) {
        record.filterStates[c] = band.filterStateHandle(c);
        record.outputGains[c] = band.outputGain(c);
    }
    record.envelopeState = band.envelopeStateHandle();
    return record;
}

int CTRVEKDynamicBandChain::scratchFor(const CTRVEKContext& context, const CTRVEKDynamicBandRecord* bands, int count)
{
    const Runners::Runner runner = Runners::of(Runners::kDynamicBandLanes);
    if (runner == Runners::kPlain || count <= 0 || count > kMaxBands)
        return -1;
    // The jobs' planner takes only steady filters (CTRVEKDynamicBandJobs::match).
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < bands[k].channels; ++c) {
            const auto& s = *static_cast<const CTRVEKBiquadState*>(context.slotData(bands[k].filterStates[c]));
            if (s.remaining != 0 || s.passThrough)
                return -1;
        }
    int groups = 0;
    for (int first = 0; first < count; ++groups) {
        int width = 0;
        first = groupEnd(bands, first, count, widthFor(runner), &width);
        if (width == 0)
            return -1;
    }
    return groups - 1 < 2 ? groups - 1 : 2;
}

void CTRVEKDynamicBandChain::runRecords(const CTRVEKContext& context, const CTRVEKDynamicBandRecord* bands, int count,
                                        int32_t n, const double* const* in, double* const* out, double* const* scratch)
{
    const int widest = widthFor(Runners::of(Runners::kDynamicBandLanes));
    KeptBand kept[kMaxBands];
    const double* input[2] = {in[0], in[1]};
    for (int first = 0, group = 0; first < count; ++group) {
        int width = 0;
        const int end = groupEnd(bands, first, count, widest, &width);
        for (int k = first; k < end; ++k) {
            const CTRVEKDynamicBandRecord& r = bands[k];
            KeptBand& b = kept[k];
            b = KeptBand{r.form, r.channels, n, {}, nullptr, {}, {input[0], input[1]}, {}};
            for (int c = 0; c < r.channels; ++c) {
                b.filters[c] = static_cast<CTRVEKBiquadState*>(context.slotData(r.filterStates[c]));
                b.gains[c] = r.outputGains[c];
            }
            b.envelope = static_cast<CTRVEKEnvelopeState*>(context.slotData(r.envelopeState));
        }
        // The group's last band writes the chain's output, or a scratch block the next group reads.
        KeptBand& last = kept[end - 1];
        for (int c = 0; c < last.channels; ++c) {
            last.outputs[c] = end == count ? out[c] : scratch[group % 2] + c * n;
            input[c] = last.outputs[c];
        }
        first = end;
    }
    const int ran = runBands(context, kept, count, widest);
    g_bandsRun.fetch_add(static_cast<uint64_t>(ran), std::memory_order_relaxed);
}

uint64_t CTRVEKDynamicBandChain::bandsRun()
{
    return g_bandsRun.load(std::memory_order_relaxed);
}

} // namespace zul
