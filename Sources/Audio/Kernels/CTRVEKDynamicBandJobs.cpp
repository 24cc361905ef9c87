/*
 * Finds a dynamic equalizer band at the head of a list of deferred jobs and gives access to the
 * samples, state blocks and factors those jobs carry. match checks the kernels and the handles
 * that link them, then the holders of each slot passed between them and the filters' state; any
 * mismatch makes it return false. A matched band holds no copy: it points into the caller's job
 * list, so its accessors need a successful match and a list that still stands. isFollowedBy and
 * isReadOutside then tell how neighbouring bands join into a chain.
 */
#include "Audio/Kernels/CTRVEKDynamicBandJobs.h"

#include "Audio/Kernels/CTRVEKBiquadCascadeKernels.h"
#include "Audio/Kernels/CTRVEKBiquadKernels.h"
#include "Audio/Kernels/CTRVEKBiquadState.h"
#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKEnvelopeKernels.h"
#include "Audio/Kernels/CTRVEKEnvelopeState.h"
#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"

namespace zul {

namespace {

using Band = CTRVEKDynamicBandJobs;
using Cascade = CTRVEKBiquadCascadeKernels;
using Handle = CTRVEKBufferHandle;
using K = CTRVEKSignalKernels;

// The jobs of a stereo and of a mono band in submission order.
enum StereoJob { kAbsInL, kAbsInR, kLevelIn, kFilter, kAbsFltL, kAbsFltR, kLevelFlt, kEnvelope, kMixL, kMixR };
enum MonoJob { kMonoAbsIn, kMonoFilter, kMonoAbsFlt, kMonoEnvelope, kMonoMix };

// The kernel's place in a list in the order of CTRVEKBiquadLanes::Form, -1 where it is none of them.
int formIn(const CTRVEKKernel* const (&kernels)[5], const CTRVEKKernel* kernel)
{
    for (int f = 0; f < 5; ++f)
        if (kernels[f] == kernel)
            return f;
    return -1;
}

// Lists its kernels in the same order as stageFormOf, so that a form number means the same filter
// in a stereo and in a mono band.
int pairFormOf(const CTRVEKKernel* kernel)
{
    static const CTRVEKKernel* const kernels[5] = {&Cascade::fltbiqcascade2, &Cascade::fltbiqcascade2lp,
                                                   &Cascade::fltbiqcascade2hp, &Cascade::fltbiqcascade2bp,
                                                   &Cascade::fltbiqcascade2notch};
    return formIn(kernels, kernel);
}

int stageFormOf(const CTRVEKKernel* kernel)
{
    using B = CTRVEKBiquadKernels;
    static const CTRVEKKernel* const kernels[5] = {&B::fltbiqcommon, &B::fltbiqlp, &B::fltbiqhp, &B::fltbiqbp,
                                                   &B::fltbiqnotch};
    return formIn(kernels, kernel);
}

bool isMix(const CTRVEKKernel* kernel)
{
    return kernel == &K::mixb || kernel == &K::mixbc;
}

// An empty block is turned down as well, since the lanes need at least one sample per band.
bool sameCount(CTRVEKJob* const* j, int count)
{
    for (int i = 1; i < count; ++i)
        if (j[i]->count != j[0]->count)
            return false;
    return j[0]->count > 0;
}

// In the kernels matched here argument 0 is the slot the job writes; state blocks and inputs come
// after it.
int32_t h(CTRVEKJob* const* j, int job, int arg)
{
    return j[job]->handles[arg];
}

// The ten kernels of a stereo band in their order, its filter of one stage.
bool hasStereoBandKernels(CTRVEKJob* const* j)
{
    // The parameter test keeps out cascades of more stages: filterState hands over one record per
    // channel, and a lane runs a single stage from it.
    return j[kAbsInL]->kernel == &K::abs && j[kAbsInR]->kernel == &K::abs && j[kLevelIn]->kernel == &K::max2 &&
           pairFormOf(j[kFilter]->kernel) >= 0 && j[kFilter]->parameter == 1.0 && j[kAbsFltL]->kernel == &K::abs &&
           j[kAbsFltR]->kernel == &K::abs && j[kLevelFlt]->kernel == &K::max2 &&
           j[kEnvelope]->kernel == &CTRVEKEnvelopeKernels::tavelenveq && isMix(j[kMixL]->kernel) &&
           isMix(j[kMixR]->kernel);
}

// The input's detectors and the filter: each reads what the jobs before it wrote.
bool linksStereoInputAndFilter(CTRVEKJob* const* j)
{
    return h(j, kLevelIn, 1) == h(j, kAbsInL, 0) && h(j, kLevelIn, 2) == h(j, kAbsInR, 0) &&
           h(j, kFilter, 3) == h(j, kAbsInL, 1) && h(j, kFilter, 4) == h(j, kAbsInR, 1);
}

// The filtered signal's detectors, the envelope and the mixes: each reads
// what the jobs before it wrote.
bool linksStereoEnvelopeAndMix(CTRVEKJob* const* j)
{
    const int32_t xL = h(j, kAbsInL, 1), xR = h(j, kAbsInR, 1);
    // The filter writes both channels into one block, the right one starting count samples after
    // the left, so the right channel's handle is derived from f rather than read from a job.
    const int32_t f = h(j, kFilter, 0), fR = Handle::advance(f, j[0]->count), e = h(j, kEnvelope, 0);
    return h(j, kAbsFltL, 1) == f && h(j, kAbsFltR, 1) == fR && h(j, kLevelFlt, 1) == h(j, kAbsFltL, 0) &&
           h(j, kLevelFlt, 2) == h(j, kAbsFltR, 0) && h(j, kEnvelope, 2) == h(j, kLevelFlt, 0) &&
           h(j, kEnvelope, 3) == h(j, kLevelIn, 0) && h(j, kMixL, 1) == f && h(j, kMixL, 2) == xL &&
           h(j, kMixL, 3) == e && h(j, kMixR, 1) == fR && h(j, kMixR, 2) == xR && h(j, kMixR, 3) == e;
}

// The ten kernels in their order; the filter of one stage; each job reading what the band's jobs before it wrote.
bool isStereoBand(CTRVEKJob* const* j)
{
    // The kernels are tested before the links because an argument's position has its meaning only
    // once the kernel is known.
    return sameCount(j, 10) && hasStereoBandKernels(j) && linksStereoInputAndFilter(j) && linksStereoEnvelopeAndMix(j);
}

bool isMonoBand(CTRVEKJob* const* j)
{
    if (!sameCount(j, 5) || j[kMonoAbsIn]->kernel != &K::abs || stageFormOf(j[kMonoFilter]->kernel) < 0 ||
        j[kMonoAbsFlt]->kernel != &K::abs || j[kMonoEnvelope]->kernel != &CTRVEKEnvelopeKernels::tavelenveq ||
        !isMix(j[kMonoMix]->kernel))
        return false;
    // With one channel the rectified signals are already the levels, so the envelope must read the
    // two abs outputs directly: the filtered one as argument 2, the input as argument 3.
    const int32_t x = h(j, kMonoAbsIn, 1), f = h(j, kMonoFilter, 0);
    return h(j, kMonoFilter, 2) == x && h(j, kMonoAbsFlt, 1) == f && h(j, kMonoEnvelope, 2) == h(j, kMonoAbsFlt, 0) &&
           h(j, kMonoEnvelope, 3) == h(j, kMonoAbsIn, 0) && h(j, kMonoMix, 1) == f && h(j, kMonoMix, 2) == x &&
           h(j, kMonoMix, 3) == h(j, kMonoEnvelope, 0);
}

// A step's writer, and how many arguments of the band's jobs name its slot.
struct Step {
    // Index of the job whose argument 0 is the slot; that argument counts among the holders too.
    int writer;
    int32_t holders;
};

// Asks for the exact count because the lanes never write these slots: one more holder could be a
// reader left with samples that were not computed.
bool heldOnlyByBand(const CTRVEKContext& ctx, CTRVEKJob* const* j, const Step* steps, int count)
{
    for (int i = 0; i < count; ++i)
        if (ctx.slotHolders(h(j, steps[i].writer, 0)) != steps[i].holders)
            return false;
    return true;
}

bool keepsItsSteps(const CTRVEKContext& ctx, const Band& b)
{
    // The filter's 5 are its own output, the two rectifiers and the two blends; the envelope's 3
    // are its output and the two blends. A meter on the envelope would make that 4 and the band
    // would not match. The blends' outputs are not listed, as others are meant to read them.
    static const Step kStereo[] = {{kAbsInL, 2},  {kAbsInR, 2},  {kLevelIn, 2},  {kFilter, 5},
                                   {kAbsFltL, 2}, {kAbsFltR, 2}, {kLevelFlt, 2}, {kEnvelope, 3}};
    static const Step kMono[] = {{kMonoAbsIn, 2}, {kMonoFilter, 3}, {kMonoAbsFlt, 2}, {kMonoEnvelope, 2}};
    return b.channels == 1 ? heldOnlyByBand(ctx, b.jobs, kMono, 4) : heldOnlyByBand(ctx, b.jobs, kStereo, 8);
}

// The filter of every channel runs its steady coefficients (no glide, no pass-through).
bool isSteady(const Band& b)
{
    // The lanes load the current taps once and hold them for the whole block, so a glide would
    // stand still in them and a pass-through filter would be applied.
    for (int c = 0; c < b.channels; ++c) {
        const CTRVEKBiquadState& s = b.filterState(c);
        if (s.remaining != 0 || s.passThrough)
            return false;
    }
    return true;
}

const CTRVEKJob* mixJob(const Band& b, int c)
{
    // Relies on kMixR following kMixL directly in the enumeration.
    return b.channels == 1 ? b.jobs[kMonoMix] : b.jobs[kMixL + c];
}

} // namespace

bool CTRVEKDynamicBandJobs::match(const CTRVEKContext& context, CTRVEKJob* const* jobs, int count, Band& band)
{
    // The count is tested first so that no job past the end of the list is looked at. The band is
    // filled before the last two tests, which read through it, so its content counts only where
    // match returns true.
    if (count >= 10 && isStereoBand(jobs))
        band = {jobs, pairFormOf(jobs[kFilter]->kernel), 2};
    else if (count >= 5 && isMonoBand(jobs))
        band = {jobs, stageFormOf(jobs[kMonoFilter]->kernel), 1};
    else
        return false;
    return keepsItsSteps(context, band) && isSteady(band);
}

int32_t CTRVEKDynamicBandJobs::count() const
{
    return jobs[0]->count;
}

int32_t CTRVEKDynamicBandJobs::inputHandle(int c) const
{
    return jobs[channels == 1 ? int(kMonoAbsIn) : kAbsInL + c]->handles[1];
}

int32_t CTRVEKDynamicBandJobs::outputHandle(int c) const
{
    return mixJob(*this, c)->handles[0];
}

const double* CTRVEKDynamicBandJobs::input(int c) const
{
    return jobs[channels == 1 ? int(kMonoAbsIn) : kAbsInL + c]->samples(1);
}

double* CTRVEKDynamicBandJobs::output(int c) const
{
    return mixJob(*this, c)->samples(0);
}

double CTRVEKDynamicBandJobs::outputGain(int c) const
{
    const CTRVEKJob* mix = mixJob(*this, c);
    // Only mixbc has its factor in the parameter; for mixb the parameter is ignored.
    return mix->kernel == &K::mixbc ? mix->parameter : 1.0;
}

CTRVEKBiquadState& CTRVEKDynamicBandJobs::filterState(int c) const
{
    // The mono filter has its one state block at argument 1, the stereo pair has left at 1 and
    // right at 2. filterStateHandle must use the same positions, or a kept record would name
    // another block than the jobs run on.
    if (channels == 1)
        return *jobs[kMonoFilter]->record<CTRVEKBiquadState>(1);
    return *jobs[kFilter]->record<CTRVEKBiquadState>(1 + c);
}

CTRVEKEnvelopeState& CTRVEKDynamicBandJobs::envelopeState() const
{
    return *jobs[channels == 1 ? int(kMonoEnvelope) : int(kEnvelope)]->record<CTRVEKEnvelopeState>(1);
}

int32_t CTRVEKDynamicBandJobs::filterStateHandle(int c) const
{
    return channels == 1 ? jobs[kMonoFilter]->handles[1] : jobs[kFilter]->handles[1 + c];
}

int32_t CTRVEKDynamicBandJobs::envelopeStateHandle() const
{
    return jobs[channels == 1 ? int(kMonoEnvelope) : int(kEnvelope)]->handles[1];
}

bool CTRVEKDynamicBandJobs::isFollowedBy(const Band& next) const
{
    // One set of lanes has a single sample count and channel count for all its bands. The form is
    // not compared here: a change of form leaves the chain whole, and the lanes' groups are split
    // there instead.
    if (next.channels != channels || next.count() != count())
        return false;
    for (int c = 0; c < channels; ++c)
        if (next.inputHandle(c) != outputHandle(c))
            return false;
    return true;
}

// Its blend and, in the next band, the input rectifier, the filter and the blend: four arguments.
bool CTRVEKDynamicBandJobs::isReadOutside(const CTRVEKContext& context) const
{
    // A fifth holder, such as a meter on the output, makes the band count as read outside, and its
    // samples are then written. The chain's last band is written whatever this returns.
    for (int c = 0; c < channels; ++c)
        if (context.slotHolders(outputHandle(c)) > 4)
            return true;
    return false;
}

} // namespace zul
