#include "Audio/Kernels/CTRVEKBiquadCascadeKernels.h"

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/Kernels/CTRVEKBiquadKernels.h"
#include "Audio/Kernels/CTRVEKBiquadLanes.h"
#include "Audio/Kernels/CTRVEKBiquadState.h"
#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKContextWorkspace.h"
#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Kernels/CTRVEKSilence.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace zul {

namespace {

using Lanes = CTRVEKBiquadLanes;
using Cascade = CTRVEKBiquadCascadeKernels;

static_assert(sizeof(CTRVEKBiquadState) == Cascade::kStateBytes, "a block holds the states back to back");

using Runners = CSignalRunners;

// Relaxed: a count for tests, which read it after the blocks they ran.
std::atomic<uint64_t> g_keptChainsRun{0};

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

// The family's runners by width: a job takes the widest allowed whose lanes
// it fills beyond the next narrower one's, which has half as many.
// The family has no plain runner: its entry is the SSE2 one.
using LaneRunner = void (*)(Lanes&);
const LaneRunner kLaneRunners[Runners::kRunnerCount] = {runBiquadLanesSse2, runBiquadLanesSse2, runBiquadLanesAvx,
                                                        runBiquadLanesAvx512};

void runLanes(Lanes& lanes)
{
    const int used = lanes.channels * lanes.stages;
    int r = Runners::of(Runners::kBiquadCascade);
    while (r > Runners::kSse2 && used <= 1 << (r - 1))
        --r;
    kLaneRunners[r](lanes);
}

// Stages first .. first + count - 1 of the channels' blocks, written to out.
struct Segment {
    char* block[2];
    int first;
    int count;
    double* out[2];
    // False: only the next segment reads the output, whose lanes take it
    // from the lane below; the samples after the lanes are written anyway.
    bool written;
};

// The segments' coefficients in their lanes (lane stage x channels + c).
void loadCoefficients(Lanes& lanes, int channels, const Segment* segments, int segmentCount)
{
    int stage = 0;
    for (int g = 0; g < segmentCount; ++g)
        for (int s = 0; s < segments[g].count; ++s, ++stage)
            for (int c = 0; c < channels; ++c) {
                const CTRVEKBiquadTaps& k = stateAt(segments[g].block[c], segments[g].first + s).current;
                const int j = stage * channels + c;
                lanes.b0[j] = k.b0;
                lanes.b1[j] = k.b1;
                lanes.b2[j] = k.b2;
                lanes.na1[j] = k.na1;
                lanes.na2[j] = k.na2;
            }
}

// What changes from one run of the same segments to the next: the samples,
// the histories and which outputs are written.
void loadRun(Lanes& lanes, int channels, const Segment* segments, int segmentCount, const double* const in[2],
             int32_t n)
{
    lanes.count = n;
    lanes.histories = nullptr;
    lanes.outputs = 0;
    for (int c = 0; c < 2; ++c)
        lanes.in[c] = c < channels ? in[c] : nullptr;
    int stage = 0;
    for (int g = 0; g < segmentCount; ++g) {
        const Segment& seg = segments[g];
        for (int s = 0; s < seg.count; ++s, ++stage)
            for (int c = 0; c < channels; ++c) {
                const CTRVEKBiquadState& st = stateAt(seg.block[c], seg.first + s);
                lanes.w1[stage * channels + c] = st.w1;
                lanes.w2[stage * channels + c] = st.w2;
            }
        if (!seg.written && g + 1 < segmentCount)
            continue;
        lanes.outStage[lanes.outputs] = stage - 1;
        for (int c = 0; c < 2; ++c)
            lanes.out[lanes.outputs][c] = c < channels ? seg.out[c] : nullptr;
        ++lanes.outputs;
    }
    lanes.stages = stage;
}

// Runs the lanes; each stage then ends the job as a single job would,
// clearing a non-finite history.
void runAndStore(Lanes& lanes, int channels, const Segment* segments, int segmentCount)
{
    runLanes(lanes);
    int stage = 0;
    for (int g = 0; g < segmentCount; ++g)
        for (int s = 0; s < segments[g].count; ++s, ++stage)
            for (int c = 0; c < channels; ++c) {
                CTRVEKBiquadState& st = stateAt(segments[g].block[c], segments[g].first + s);
                st.w1 = lanes.w1[stage * channels + c];
                st.w2 = lanes.w2[stage * channels + c];
                st.clearNonFiniteHistory();
            }
}

// Consecutive segments on the lanes (segment i + 1 reads segment i's output;
// the first reads in), every sample of the job.
void runSegments(Lanes& lanes, int form, int channels, const Segment* segments, int segmentCount,
                 const double* const in[2], int32_t n)
{
    lanes.form = form;
    lanes.channels = channels;
    loadCoefficients(lanes, channels, segments, segmentCount);
    loadRun(lanes, channels, segments, segmentCount, in, n);
    runAndStore(lanes, channels, segments, segmentCount);
}

void runSegments(int form, int channels, const Segment* segments, int segmentCount, const double* const in[2],
                 int32_t n)
{
    Lanes lanes;
    runSegments(lanes, form, channels, segments, segmentCount, in, n);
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
        const Segment seg = {{ch.block[0], ch.block[1]},
                             first,
                             stages - first < perGroup ? stages - first : perGroup,
                             {ch.out[0], ch.out[1]},
                             true};
        runSegments(form, ch.count, &seg, 1, in, n);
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

Channels pairChannels(const CTRVEKJob* job)
{
    Channels ch{};
    ch.count = 2;
    ch.out[0] = job->samples(0);
    ch.out[1] = job->samples(0) + (job->count > 0 ? job->count : 0);
    ch.block[0] = static_cast<char*>(job->data[1]);
    ch.block[1] = static_cast<char*>(job->data[2]);
    ch.in[0] = job->samples(3);
    ch.in[1] = job->samples(4);
    return ch;
}

template <int Form> void cascadePair(CTRVEKJob* job)
{
    runJob(Form, pairChannels(job), job);
}

// A later pair job reads exactly what the earlier one writes, as the bands of
// an equalizer do one after another.
bool pairFollows(const CTRVEKJob& earlier, const CTRVEKJob& later)
{
    return later.count == earlier.count && later.count > 0 && later.handles[3] == earlier.handles[0] &&
           later.handles[4] == CTRVEKBufferHandle::advance(earlier.handles[0], earlier.count);
}

// The blocks of the segments taken so far, as bits of a hash: a block whose
// bit is clear is not among them, so the exact search (holdsBlock, which
// grows with the chain) runs only on a set bit. The blocks of a chain are
// nearly always distinct; this keeps a chain of 16 jobs from comparing
// hundreds of pointers on every call.
class BlockFilter {
public:
    bool mayHold(const Channels& ch) const { return isSet(ch.block[0]) || isSet(ch.block[1]); }
    void add(const Channels& ch)
    {
        set(ch.block[0]);
        set(ch.block[1]);
    }

private:
    uint64_t m_bits[2] = {0, 0};

    static unsigned bitOf(const char* block)
    {
        return static_cast<unsigned>(
            (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(block)) >> 3) * 0x9E3779B97F4A7C15ull >> 57);
    }
    bool isSet(const char* block) const
    {
        const unsigned b = bitOf(block);
        return (m_bits[b >> 6] >> (b & 63)) & 1u;
    }
    void set(const char* block)
    {
        const unsigned b = bitOf(block);
        m_bits[b >> 6] |= uint64_t(1) << (b & 63);
    }
};

bool holdsBlock(const Segment* segments, int count, const Channels& ch)
{
    for (int g = 0; g < count; ++g)
        for (int c = 0; c < 2; ++c)
            if (segments[g].block[c] == ch.block[0] || segments[g].block[c] == ch.block[1])
                return true;
    return false;
}

// A chain of pair jobs as the lanes last ran it, kept in the context between
// calls: each group's lanes with their coefficients and where each lane's
// history lives, and the blocks and stage counts of the jobs. The same jobs
// again (the same blocks and stage counts in the same order) while the
// context's change counter stands where it stood form the same groups: their
// stages are still steady, hold the same coefficients (only kernels that move
// the counter write those) and no block comes twice. So a kept chain takes
// only its samples and which outputs are read anew, and its lanes run on the
// stages' histories in the state blocks, where every other reader of them
// (a glide's start, the jobs run one at a time, a chain planned again) finds
// them. The rest of a stage's job's ending is done already: a steady stage's
// fading history stays as the recording run cleared it, since only a glide
// writes it and a glide's start moves the counter. Chains of a few channel
// groups keep a plan each.
class CascadeChainPlans : public CTRVEKContextWorkspace {
public:
    static constexpr int kMaxJobs = 64;
    static constexpr int kMaxGroups = 2;
    static constexpr int kPlans = 4;

    class Plan {
    public:
        // The stage count is compared as the job's parameter: the same parameter, the same count.
        bool holds(const CTRVEKContext& ctx, int form, CTRVEKJob* const* jobs, int count) const
        {
            if (m_jobCount != count || m_form != form || m_changeCount != ctx.changeCount())
                return false;
            for (int j = 0; j < count; ++j) {
                const void* const block[2] = {jobs[j]->data[1], jobs[j]->data[2]};
                // The lanes read the histories from every job's state blocks in turn: asked for together here.
                __builtin_prefetch(block[0]);
                __builtin_prefetch(block[1]);
                if (block[0] != m_jobs[j].block[0] || block[1] != m_jobs[j].block[1] ||
                    jobs[j]->parameter != m_jobs[j].parameter)
                    return false;
            }
            return true;
        }
        void run(CTRVEKJob* const* jobs, const bool* read)
        {
            int first = 0;
            for (int g = 0; g < m_groups; ++g) {
                const int end = m_groupEnd[g];
                Lanes& lanes = m_lanes[g];
                const Channels head = pairChannels(jobs[first]);
                lanes.count = jobs[first]->count;
                lanes.in[0] = head.in[0];
                lanes.in[1] = head.in[1];
                lanes.outputs = 0;
                for (int j = first; j < end; ++j)
                    if (read[j] || j + 1 == end)
                        addOutput(lanes, m_jobs[j].lastStage, jobs[j]);
                runLanes(lanes);
                first = end;
            }
        }
        // Recording while the chain runs as usual: a plan only of a chain
        // that ran whole in groups it has room for.
        void start(int count)
        {
            m_jobCount = 0;
            m_groups = 0;
            m_recording = count <= kMaxJobs;
        }
        void drop() { m_recording = false; }
        // The lanes the group of jobs up to end runs in, or null when it is not recorded.
        Lanes* group(CTRVEKJob* const* jobs, int first, int end)
        {
            if (!m_recording || m_groups == kMaxGroups) {
                m_recording = false;
                return nullptr;
            }
            int stage = 0;
            for (int j = first; j < end; ++j) {
                char* const block[2] = {static_cast<char*>(jobs[j]->data[1]), static_cast<char*>(jobs[j]->data[2])};
                const int stages = stageCount(jobs[j]);
                for (int s = 0; s < stages; ++s, ++stage)
                    for (int c = 0; c < 2; ++c)
                        m_histories[m_groups][stage * 2 + c] = &stateAt(block[c], s).w1;
                m_jobs[j] = {{block[0], block[1]}, jobs[j]->parameter, stage - 1};
            }
            m_groupEnd[m_groups] = end;
            return &m_lanes[m_groups++];
        }
        // The recording run took the histories through the lanes' own arrays; the kept runs take them in place.
        void finish(const CTRVEKContext& ctx, int form, int count)
        {
            if (!m_recording)
                return;
            m_form = form;
            m_changeCount = ctx.changeCount();
            m_jobCount = count;
            for (int g = 0; g < m_groups; ++g)
                m_lanes[g].histories = m_histories[g];
        }
        bool startsWith(const CTRVEKJob* job) const { return m_jobCount > 0 && job->data[1] == m_jobs[0].block[0]; }

    private:
        struct Job {
            const void* block[2];
            double parameter;
            // The job's last stage among its group's lanes: where its output is.
            int lastStage;
        };
        static_assert(offsetof(CTRVEKBiquadState, w2) == offsetof(CTRVEKBiquadState, w1) + sizeof(double),
                      "the lanes read a stage's history as w1 and the double after it");

        static void addOutput(Lanes& lanes, int stage, const CTRVEKJob* job)
        {
            const Channels ch = pairChannels(job);
            lanes.outStage[lanes.outputs] = stage;
            lanes.out[lanes.outputs][0] = ch.out[0];
            lanes.out[lanes.outputs][1] = ch.out[1];
            ++lanes.outputs;
        }

        // 0: no plan.
        int m_jobCount = 0;
        int m_form = -1;
        uint64_t m_changeCount = 0;
        bool m_recording = false;
        int m_groups = 0;
        int m_groupEnd[kMaxGroups] = {};
        Job m_jobs[kMaxJobs];
        Lanes m_lanes[kMaxGroups];
        // Per group, where each lane's history lives (w1 of the stage's state): what the kept lanes point to.
        double* m_histories[kMaxGroups][Lanes::kMaxLanes];
    };

    // The context's plans (made at the first chain; null without memory).
    static CascadeChainPlans* of(CTRVEKContext& ctx)
    {
        auto* plans = static_cast<CascadeChainPlans*>(ctx.keptPlan(CTRVEKContext::kCascadeChainPlan));
        if (!plans) {
            plans = new (std::nothrow) CascadeChainPlans;
            ctx.keepPlan(CTRVEKContext::kCascadeChainPlan, plans);
        }
        return plans;
    }
    // The plan that starts at the chain's first job, else the one to record it in.
    Plan& planFor(const CTRVEKJob* first)
    {
        for (Plan& p : m_plans)
            if (p.startsWith(first))
                return p;
        Plan& p = m_plans[m_next];
        m_next = (m_next + 1) % kPlans;
        return p;
    }

private:
    Plan m_plans[kPlans];
    int m_next = 0;
};

// A chain of pair jobs, each reading the one before: as many whole jobs as
// the lanes hold run side by side in one pass, every job's output written as
// its own job would write it; a job that glides, or has more stages than
// the lanes hold, runs on its own. A chain that comes again unchanged runs
// from its kept plan.
template <int Form> void cascadePairChain(CTRVEKContext& ctx, CTRVEKJob* const* jobs, const bool* read, int count)
{
    CascadeChainPlans* plans = CascadeChainPlans::of(ctx);
    CascadeChainPlans::Plan* plan = plans ? &plans->planFor(jobs[0]) : nullptr;
    if (plan && plan->holds(ctx, Form, jobs, count)) {
        plan->run(jobs, read);
        g_keptChainsRun.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (plan)
        plan->start(count);
    constexpr int kPerGroup = Lanes::kMaxLanes / 2;
    for (int i = 0; i < count;) {
        Segment segments[kPerGroup];
        BlockFilter taken;
        int used = 0, stages = 0;
        const Channels first = pairChannels(jobs[i]);
        for (int j = i; j < count && used < kPerGroup; ++j) {
            const Channels ch = j == i ? first : pairChannels(jobs[j]);
            const int s = stageCount(jobs[j]);
            if (s == 0 || stages + s > kPerGroup || !allSteady(ch, s) ||
                (taken.mayHold(ch) && holdsBlock(segments, used, ch)))
                break;
            segments[used++] = {{ch.block[0], ch.block[1]}, 0, s, {ch.out[0], ch.out[1]}, read[j]};
            taken.add(ch);
            stages += s;
        }
        if (used <= 1) {
            if (plan)
                plan->drop();
            cascadePair<Form>(jobs[i]);
            ++i;
            continue;
        }
        Lanes* kept = plan ? plan->group(jobs, i, i + used) : nullptr;
        Lanes local;
        runSegments(kept ? *kept : local, Form, 2, segments, used, first.in, jobs[i]->count);
        i += used;
    }
    if (plan)
        plan->finish(ctx, Form, count);
}

} // namespace

uint64_t CTRVEKBiquadCascadeKernels::keptChainsRun()
{
    return g_keptChainsRun.load(std::memory_order_relaxed);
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

const CTRVEKKernel CTRVEKBiquadCascadeKernels::fltbiqcascade2 = {
    cascadePair<Lanes::kCommon>,      5,          7, "TRVEK_fltbiqcascade2", CTRVEKSilence::samples<1, 2>,
    cascadePairChain<Lanes::kCommon>, pairFollows};
const CTRVEKKernel CTRVEKBiquadCascadeKernels::fltbiqcascade2lp = {
    cascadePair<Lanes::kLowPass>,      5,          7, "TRVEK_fltbiqcascade2lp", CTRVEKSilence::samples<1, 2>,
    cascadePairChain<Lanes::kLowPass>, pairFollows};
const CTRVEKKernel CTRVEKBiquadCascadeKernels::fltbiqcascade2hp = {
    cascadePair<Lanes::kHighPass>,      5,          7, "TRVEK_fltbiqcascade2hp", CTRVEKSilence::samples<1, 2>,
    cascadePairChain<Lanes::kHighPass>, pairFollows};
const CTRVEKKernel CTRVEKBiquadCascadeKernels::fltbiqcascade2bp = {
    cascadePair<Lanes::kBandPass>,      5,          7, "TRVEK_fltbiqcascade2bp", CTRVEKSilence::samples<1, 2>,
    cascadePairChain<Lanes::kBandPass>, pairFollows};
const CTRVEKKernel CTRVEKBiquadCascadeKernels::fltbiqcascade2notch = {
    cascadePair<Lanes::kNotch>,      5,          7, "TRVEK_fltbiqcascade2notch", CTRVEKSilence::samples<1, 2>,
    cascadePairChain<Lanes::kNotch>, pairFollows};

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
