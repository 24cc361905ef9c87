#include "Audio/Kernels/CTRVEKBiquadCascadeKernels.h"

#include "Audio/FFT/Primitives/CRealFFT.h"
#include "Audio/Kernels/CTRVEKBiquadKernels.h"
#include "Audio/Kernels/CTRVEKBiquadLanes.h"
#include "Audio/Kernels/CTRVEKBiquadState.h"
#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Kernels/CTRVEKSilence.h"

#include <cstring>

namespace zul {

namespace {

using Lanes = CTRVEKBiquadLanes;
using Cascade = CTRVEKBiquadCascadeKernels;

static_assert(sizeof(CTRVEKBiquadState) == Cascade::kStateBytes, "a block holds the states back to back");

Cascade::Variant g_variant = Cascade::kVariantBest;

// The single-stage kernel of each form, in the order of CTRVEKBiquadLanes::Form.
const CTRVEKKernel* const kStageKernels[] = {&CTRVEKBiquadKernels::fltbiqcommon, &CTRVEKBiquadKernels::fltbiqlp,
                                             &CTRVEKBiquadKernels::fltbiqhp, &CTRVEKBiquadKernels::fltbiqbp,
                                             &CTRVEKBiquadKernels::fltbiqnotch};
constexpr int kFormCount = 5;

// The channels of one job.
struct Channels {
    int count;
    double* out[2];
    char* block[2];
    const double* in[2];
};

CTRVEKBiquadState& stateAt(char* block, int stage)
{
    return *reinterpret_cast<CTRVEKBiquadState*>(block + stage * Cascade::kStateBytes);
}

// Runs one stage's own kernel on n samples, exactly as its own job would.
void runStage(const CTRVEKKernel& kernel, double* out, CTRVEKBiquadState& state, const double* in, int32_t n)
{
    CTRVEKJob job{};
    job.kernel = &kernel;
    job.count = n;
    job.data[0] = out;
    job.data[1] = &state;
    job.data[2] = const_cast<double*>(in);
    kernel.function(&job);
}

bool allSteady(const Channels& ch, int stages)
{
    for (int c = 0; c < ch.count; ++c)
        for (int s = 0; s < stages; ++s) {
            const CTRVEKBiquadState& st = stateAt(ch.block[c], s);
            if (st.remaining != 0 || st.passThrough)
                return false;
        }
    return true;
}

void runOneByOne(const CTRVEKKernel& kernel, const Channels& ch, int stages, int32_t n)
{
    for (int c = 0; c < ch.count; ++c)
        for (int s = 0; s < stages; ++s)
            runStage(kernel, ch.out[c], stateAt(ch.block[c], s), s == 0 ? ch.in[c] : ch.out[c], n);
}

void runLanes(Lanes& lanes)
{
    const bool wide = lanes.channels * lanes.stages > 2 && g_variant != Cascade::kVariantSse2 &&
                      Cascade::isSupported(Cascade::kVariantAvx);
    if (wide)
        runBiquadLanesAvx(lanes);
    else
        runBiquadLanesSse2(lanes);
}

// Stages first .. first + count - 1 of every channel on the lanes, then the
// last samples (at least one) with each stage's own kernel: it also ends the
// job for the stage as a single job would, clearing a non-finite history.
void runGroup(int form, const Channels& ch, int first, int count, const double* const in[2], int32_t n)
{
    Lanes lanes;
    std::memset(&lanes, 0, sizeof lanes);
    lanes.form = form;
    lanes.channels = ch.count;
    lanes.stages = count;
    lanes.chunks = (n - 1) / Lanes::kChunk;
    for (int c = 0; c < ch.count; ++c) {
        lanes.in[c] = in[c];
        lanes.out[c] = ch.out[c];
        for (int s = 0; s < count; ++s) {
            const CTRVEKBiquadState& st = stateAt(ch.block[c], first + s);
            const int j = s * ch.count + c;
            lanes.b0[j] = st.current.b0;
            lanes.b1[j] = st.current.b1;
            lanes.b2[j] = st.current.b2;
            lanes.na1[j] = st.current.na1;
            lanes.na2[j] = st.current.na2;
            lanes.w1[j] = st.w1;
            lanes.w2[j] = st.w2;
        }
    }
    if (lanes.chunks > 0) {
        runLanes(lanes);
        for (int c = 0; c < ch.count; ++c)
            for (int s = 0; s < count; ++s) {
                CTRVEKBiquadState& st = stateAt(ch.block[c], first + s);
                st.w1 = lanes.w1[s * ch.count + c];
                st.w2 = lanes.w2[s * ch.count + c];
            }
    }
    const int32_t done = lanes.chunks * Lanes::kChunk;
    for (int c = 0; c < ch.count; ++c)
        for (int s = 0; s < count; ++s)
            runStage(*kStageKernels[form], ch.out[c] + done, stateAt(ch.block[c], first + s),
                     (s == 0 ? in[c] : ch.out[c]) + done, n - done);
}

void runChannels(int form, const Channels& ch, int stages, int32_t n)
{
    if (!allSteady(ch, stages)) {
        runOneByOne(*kStageKernels[form], ch, stages, n);
        return;
    }
    const int perGroup = Lanes::kMaxLanes / ch.count;
    for (int first = 0; first < stages; first += perGroup) {
        // Later groups continue on the output, in place.
        const double* const in[2] = {first == 0 ? ch.in[0] : ch.out[0], first == 0 ? ch.in[1] : ch.out[1]};
        runGroup(form, ch, first, stages - first < perGroup ? stages - first : perGroup, in, n);
    }
}

int stageCount(const CTRVEKJob* job)
{
    return job->parameter >= 1 ? static_cast<int>(job->parameter) : 0;
}

void passThrough(const Channels& ch, int32_t n)
{
    for (int c = 0; c < ch.count; ++c)
        if (ch.out[c] != ch.in[c])
            std::memmove(ch.out[c], ch.in[c], static_cast<size_t>(n) * sizeof(double));
}

void runJob(int form, const Channels& ch, const CTRVEKJob* job)
{
    const int32_t n = job->count;
    if (n <= 0)
        return;
    const int stages = stageCount(job);
    if (stages == 0)
        passThrough(ch, n);
    else
        runChannels(form, ch, stages, n);
}

template <int Form> void cascade(CTRVEKJob* job)
{
    Channels ch{};
    ch.count = 1;
    ch.out[0] = job->samples(0);
    ch.block[0] = static_cast<char*>(job->data[1]);
    ch.in[0] = job->samples(2);
    runJob(Form, ch, job);
}

template <int Form> void cascadePair(CTRVEKJob* job)
{
    Channels ch{};
    ch.count = 2;
    ch.out[0] = job->samples(0);
    ch.out[1] = job->samples(0) + (job->count > 0 ? job->count : 0);
    ch.block[0] = static_cast<char*>(job->data[1]);
    ch.block[1] = static_cast<char*>(job->data[2]);
    ch.in[0] = job->samples(3);
    ch.in[1] = job->samples(4);
    runJob(Form, ch, job);
}

} // namespace

bool CTRVEKBiquadCascadeKernels::isSupported(Variant variant)
{
    // The FFT asks the processor the same question for its AVX variant.
    return variant != kVariantAvx || CRealFFT::isSupported(CRealFFT::kVariantAvx);
}

void CTRVEKBiquadCascadeKernels::setVariant(Variant variant)
{
    g_variant = variant;
}

const CTRVEKKernel CTRVEKBiquadCascadeKernels::fltbiqcascade = {cascade<Lanes::kCommon>, 3, 3, "TRVEK_fltbiqcascade",
                                                                CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKBiquadCascadeKernels::fltbiqcascadelp = {cascade<Lanes::kLowPass>, 3, 3,
                                                                  "TRVEK_fltbiqcascadelp", CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKBiquadCascadeKernels::fltbiqcascadehp = {cascade<Lanes::kHighPass>, 3, 3,
                                                                  "TRVEK_fltbiqcascadehp", CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKBiquadCascadeKernels::fltbiqcascadebp = {cascade<Lanes::kBandPass>, 3, 3,
                                                                  "TRVEK_fltbiqcascadebp", CTRVEKSilence::samples<1>};
const CTRVEKKernel CTRVEKBiquadCascadeKernels::fltbiqcascadenotch = {
    cascade<Lanes::kNotch>, 3, 3, "TRVEK_fltbiqcascadenotch", CTRVEKSilence::samples<1>};

const CTRVEKKernel CTRVEKBiquadCascadeKernels::fltbiqcascade2 = {cascadePair<Lanes::kCommon>, 5, 7,
                                                                 "TRVEK_fltbiqcascade2", CTRVEKSilence::samples<1, 2>};
const CTRVEKKernel CTRVEKBiquadCascadeKernels::fltbiqcascade2lp = {
    cascadePair<Lanes::kLowPass>, 5, 7, "TRVEK_fltbiqcascade2lp", CTRVEKSilence::samples<1, 2>};
const CTRVEKKernel CTRVEKBiquadCascadeKernels::fltbiqcascade2hp = {
    cascadePair<Lanes::kHighPass>, 5, 7, "TRVEK_fltbiqcascade2hp", CTRVEKSilence::samples<1, 2>};
const CTRVEKKernel CTRVEKBiquadCascadeKernels::fltbiqcascade2bp = {
    cascadePair<Lanes::kBandPass>, 5, 7, "TRVEK_fltbiqcascade2bp", CTRVEKSilence::samples<1, 2>};
const CTRVEKKernel CTRVEKBiquadCascadeKernels::fltbiqcascade2notch = {
    cascadePair<Lanes::kNotch>, 5, 7, "TRVEK_fltbiqcascade2notch", CTRVEKSilence::samples<1, 2>};

namespace {

int formOf(const CTRVEKKernel* processKernel)
{
    for (int f = 0; f < kFormCount; ++f)
        if (kStageKernels[f] == processKernel)
            return f;
    return -1;
}

} // namespace

const CTRVEKKernel* CTRVEKBiquadCascadeKernels::forStage(const CTRVEKKernel* processKernel)
{
    static const CTRVEKKernel* const kernels[kFormCount] = {&fltbiqcascade, &fltbiqcascadelp, &fltbiqcascadehp,
                                                            &fltbiqcascadebp, &fltbiqcascadenotch};
    const int f = formOf(processKernel);
    return f < 0 ? nullptr : kernels[f];
}

const CTRVEKKernel* CTRVEKBiquadCascadeKernels::pairForStage(const CTRVEKKernel* processKernel)
{
    static const CTRVEKKernel* const kernels[kFormCount] = {&fltbiqcascade2, &fltbiqcascade2lp, &fltbiqcascade2hp,
                                                            &fltbiqcascade2bp, &fltbiqcascade2notch};
    const int f = formOf(processKernel);
    return f < 0 ? nullptr : kernels[f];
}

} // namespace zul
