#include "Audio/Kernels/CTRVEKDynamicBandChain.h"

#include "Audio/Kernels/CTRVEKBiquadCascadeKernels.h"
#include "Audio/Kernels/CTRVEKBiquadState.h"
#include "Audio/Kernels/CTRVEKBufferHandle.h"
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
using Cascade = CTRVEKBiquadCascadeKernels;
using Handle = CTRVEKBufferHandle;
using Lanes = CTRVEKDynamicBandLanes;

Chain::Variant g_variant = Chain::kVariantBest;
// Relaxed: a count for tests, which read it after the blocks they ran.
std::atomic<uint64_t> g_bandsRun{0};

constexpr int kJobsPerBand = 10;
// The jobs of a band in submission order.
enum BandJob { kAbsInL, kAbsInR, kLevelIn, kFilter, kAbsFltL, kAbsFltR, kLevelFlt, kEnvelope, kMixL, kMixR };

// One matched band: its jobs and the filter's biquad form.
struct Band {
    CTRVEKJob* const* jobs;
    int form;
};

int32_t handleOf(const Band& b, BandJob job, int arg)
{
    return b.jobs[job]->handles[arg];
}

// The cascade pair kernels in the order of CTRVEKBiquadLanes::Form, -1 for any other kernel.
int pairFormOf(const CTRVEKKernel* kernel)
{
    const CTRVEKKernel* const kernels[] = {&Cascade::fltbiqcascade2, &Cascade::fltbiqcascade2lp,
                                           &Cascade::fltbiqcascade2hp, &Cascade::fltbiqcascade2bp,
                                           &Cascade::fltbiqcascade2notch};
    for (int f = 0; f < 5; ++f)
        if (kernels[f] == kernel)
            return f;
    return -1;
}

bool isMix(const CTRVEKKernel* kernel)
{
    return kernel == &CTRVEKSignalKernels::mixb || kernel == &CTRVEKSignalKernels::mixbc;
}

// The ten kernels in their order, one count for all.
bool hasBandKernels(CTRVEKJob* const* j)
{
    using K = CTRVEKSignalKernels;
    const int32_t n = j[0]->count;
    for (int i = 0; i < kJobsPerBand; ++i)
        if (j[i]->count != n)
            return false;
    return n > 0 && j[kAbsInL]->kernel == &K::abs && j[kAbsInR]->kernel == &K::abs && j[kLevelIn]->kernel == &K::max2 &&
           pairFormOf(j[kFilter]->kernel) >= 0 && j[kFilter]->parameter == 1.0 && j[kAbsFltL]->kernel == &K::abs &&
           j[kAbsFltR]->kernel == &K::abs && j[kLevelFlt]->kernel == &K::max2 &&
           j[kEnvelope]->kernel == &CTRVEKEnvelopeKernels::tavelenveq && isMix(j[kMixL]->kernel) &&
           isMix(j[kMixR]->kernel);
}

// Each job reads what the band's jobs before it wrote, as the band's modules link them.
bool isWiredAsBand(const Band& b)
{
    const int32_t n = b.jobs[0]->count;
    const int32_t xL = handleOf(b, kAbsInL, 1), xR = handleOf(b, kAbsInR, 1);
    const int32_t f = handleOf(b, kFilter, 0), fR = Handle::advance(f, n);
    const int32_t e = handleOf(b, kEnvelope, 0);
    return handleOf(b, kLevelIn, 1) == handleOf(b, kAbsInL, 0) && handleOf(b, kLevelIn, 2) == handleOf(b, kAbsInR, 0) &&
           handleOf(b, kFilter, 3) == xL && handleOf(b, kFilter, 4) == xR && handleOf(b, kAbsFltL, 1) == f &&
           handleOf(b, kAbsFltR, 1) == fR && handleOf(b, kLevelFlt, 1) == handleOf(b, kAbsFltL, 0) &&
           handleOf(b, kLevelFlt, 2) == handleOf(b, kAbsFltR, 0) &&
           handleOf(b, kEnvelope, 2) == handleOf(b, kLevelFlt, 0) &&
           handleOf(b, kEnvelope, 3) == handleOf(b, kLevelIn, 0) && handleOf(b, kMixL, 1) == f &&
           handleOf(b, kMixL, 2) == xL && handleOf(b, kMixL, 3) == e && handleOf(b, kMixR, 1) == fR &&
           handleOf(b, kMixR, 2) == xR && handleOf(b, kMixR, 3) == e;
}

// Nothing but the band's own jobs holds what they pass between them, so none of it need be written.
bool keepsItsSteps(const CTRVEKContext& ctx, const Band& b)
{
    struct Step {
        BandJob writer;
        int32_t holders;
    };
    // Each step's writer, and how many arguments of the band's jobs name its slot.
    static const Step kSteps[] = {{kAbsInL, 2},  {kAbsInR, 2},  {kLevelIn, 2},  {kFilter, 5},
                                  {kAbsFltL, 2}, {kAbsFltR, 2}, {kLevelFlt, 2}, {kEnvelope, 3}};
    for (const Step& s : kSteps)
        if (ctx.slotHolders(handleOf(b, s.writer, 0)) != s.holders)
            return false;
    return true;
}

CTRVEKBiquadState& filterState(const Band& b, int channel)
{
    return *b.jobs[kFilter]->record<CTRVEKBiquadState>(1 + channel);
}

// The filter of both channels runs its steady coefficients (no glide, no pass-through).
bool isSteady(const Band& b)
{
    for (int c = 0; c < 2; ++c) {
        const CTRVEKBiquadState& s = filterState(b, c);
        if (s.remaining != 0 || s.passThrough)
            return false;
    }
    return true;
}

bool matchBand(const CTRVEKContext& ctx, CTRVEKJob* const* jobs, int count, Band& band)
{
    if (count < kJobsPerBand || !hasBandKernels(jobs))
        return false;
    band = {jobs, pairFormOf(jobs[kFilter]->kernel)};
    return isWiredAsBand(band) && keepsItsSteps(ctx, band) && isSteady(band);
}

// Band next reads band b's output, with the same count.
bool follows(const Band& b, const Band& next)
{
    return next.jobs[0]->count == b.jobs[0]->count && handleOf(next, kAbsInL, 1) == handleOf(b, kMixL, 0) &&
           handleOf(next, kAbsInR, 1) == handleOf(b, kMixR, 0);
}

// Whether band b's output has a holder besides its blends and the next band's jobs that read it.
bool isReadOutside(const CTRVEKContext& ctx, const Band& b)
{
    return ctx.slotHolders(handleOf(b, kMixL, 0)) > 4 || ctx.slotHolders(handleOf(b, kMixR, 0)) > 4;
}

struct Support {
    bool avx;
    bool avx512;
};

// The cascades ask the processor and the operating system the same questions.
const Support& support()
{
    static const Support s = {Cascade::isSupported(Cascade::kVariantAvx),
                              Cascade::isSupported(Cascade::kVariantAvx512)};
    return s;
}

// The runner's lanes for a group of bands.
int widthFor()
{
    const Support& s = support();
    switch (g_variant) {
    case Chain::kVariantSse2:
        return 2;
    case Chain::kVariantAvx:
        return s.avx ? 4 : 2;
    case Chain::kVariantAvx512:
        if (s.avx512)
            return 8;
        break;
    default:
        break;
    }
    return s.avx ? 4 : 2;
}

// The fewest bands a group of the chosen width takes on the Best runner: a
// lane set pays for its lanes whether bands fill them or not, and below this
// the bands' own jobs are faster; a forced runner takes any group.
int fewestFor(int width)
{
    return g_variant == Chain::kVariantBest ? width - 1 : 1;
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
    for (int c = 0; c < 2; ++c) {
        const CTRVEKBiquadState& s = filterState(b, c);
        l.b0[c][k] = s.current.b0;
        l.b1[c][k] = s.current.b1;
        l.b2[c][k] = s.current.b2;
        l.na1[c][k] = s.current.na1;
        l.na2[c][k] = s.current.na2;
        l.w1[c][k] = s.w1;
        l.w2[c][k] = s.w2;
    }
}

CTRVEKEnvelopeState& envelopeState(const Band& b)
{
    return *b.jobs[kEnvelope]->record<CTRVEKEnvelopeState>(1);
}

void loadEnvelope(Lanes& l, int k, const Band& b)
{
    const CTRVEKEnvelopeState& s = envelopeState(b);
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

// mixbc scales by its parameter; mixb's output is that of a factor 1, to the bit.
double outGainOf(const CTRVEKJob* mix)
{
    return mix->kernel == &CTRVEKSignalKernels::mixbc ? mix->parameter : 1.0;
}

void loadBand(Lanes& l, int k, const Band& b, bool written)
{
    loadFilter(l, k, b);
    loadEnvelope(l, k, b);
    l.outGain[0][k] = outGainOf(b.jobs[kMixL]);
    l.outGain[1][k] = outGainOf(b.jobs[kMixR]);
    l.out[k][0] = written ? b.jobs[kMixL]->samples(0) : nullptr;
    l.out[k][1] = written ? b.jobs[kMixR]->samples(0) : nullptr;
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
    for (int c = 0; c < 2; ++c) {
        CTRVEKBiquadState& s = filterState(b, c);
        s.w1 = l.w1[c][k];
        s.w2 = l.w2[c][k];
        s.clearNonFiniteHistory();
    }
    CTRVEKEnvelopeState& s = envelopeState(b);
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
    lanes.count = bands[0].jobs[0]->count;
    lanes.in[0] = bands[0].jobs[kAbsInL]->samples(1);
    lanes.in[1] = bands[0].jobs[kAbsInR]->samples(1);
    for (int k = 0; k < count; ++k)
        loadBand(lanes, k, bands[k], k + 1 == count || isReadOutside(ctx, bands[k]));
    runLanes(lanes, width);
    for (int k = 0; k < count; ++k)
        storeBand(lanes, k, bands[k]);
}

// The bands in groups of one form, as wide as the runners allow; returns
// how many ran, the bands after them (a group too small) left to their jobs.
int runBands(const CTRVEKContext& ctx, const Band* bands, int count)
{
    int first = 0;
    while (first < count) {
        const int width = widthFor();
        int end = first + 1;
        while (end < count && end - first < width && bands[end].form == bands[first].form)
            ++end;
        if (end - first < fewestFor(width))
            break;
        runGroup(ctx, bands + first, end - first, width);
        first = end;
    }
    return first;
}

} // namespace

int CTRVEKDynamicBandChain::run(const CTRVEKContext& context, CTRVEKJob* const* jobs, int count)
{
    constexpr int kMaxBands = 64;
    Band bands[kMaxBands];
    if (g_variant == kVariantOff || jobs[0]->kernel != &CTRVEKSignalKernels::abs)
        return 0;
    int found = 0;
    for (; found < kMaxBands; ++found) {
        const int at = found * kJobsPerBand;
        if (!matchBand(context, jobs + at, count - at, bands[found]) ||
            (found > 0 && !follows(bands[found - 1], bands[found])))
            break;
    }
    const int ran = found > 0 ? runBands(context, bands, found) : 0;
    g_bandsRun.fetch_add(static_cast<uint64_t>(ran), std::memory_order_relaxed);
    return ran * kJobsPerBand;
}

uint64_t CTRVEKDynamicBandChain::bandsRun()
{
    return g_bandsRun.load(std::memory_order_relaxed);
}

bool CTRVEKDynamicBandChain::isSupported(Variant variant)
{
    return (variant != kVariantAvx || support().avx) && (variant != kVariantAvx512 || support().avx512);
}

void CTRVEKDynamicBandChain::setVariant(Variant variant)
{
    g_variant = isSupported(variant) ? variant : kVariantBest;
}

} // namespace zul
