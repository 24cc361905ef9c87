#include "Audio/Processes/CAudioProcessSettledDynamicChain.h"

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKDynamicBandChain.h"
#include "Audio/Kernels/CTRVEKDynamicBandJobs.h"
#include "Audio/Processes/CAudioProcess.h"
#include "Audio/Processes/CAudioProcessChunkHead.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"
#include "Audio/Processes/CAudioProcessHotLines.h"
#include "Audio/Processes/CAudioProcessSettledStep.h"
#include "Audio/Processes/CAudioProcessTerminalBase.h"
#include "Audio/Processes/CModProcessSwitch.h"

#include <atomic>

namespace zul {

namespace {

using Chain = CTRVEKDynamicBandChain;

// Relaxed: a count for tests, which read it after the blocks they ran, and a
// switch they set before.
std::atomic<uint64_t> g_keptStepsRun{0};
std::atomic<bool> g_allowed{true};

// A stereo band's deferred jobs (CTRVEKDynamicBandJobs).
constexpr int32_t kJobsPerBand = 10;

} // namespace

uint64_t CAudioProcessSettledDynamicChain::keptStepsRun()
{
    return g_keptStepsRun.load(std::memory_order_relaxed);
}

void CAudioProcessSettledDynamicChain::allow(bool allowed)
{
    g_allowed.store(allowed, std::memory_order_relaxed);
}

void CAudioProcessSettledDynamicChain::record(const CTRVEKContext& ctx, CModProcessSwitch* const* bands, int32_t levels,
                                              CAudioProcessChunkHead* const* chunks, int32_t count, int32_t firstJob,
                                              int32_t n)
{
    clear();
    if (!g_allowed.load(std::memory_order_relaxed) || levels <= 0 || levels > kMaxLevels || count != 2 ||
        firstJob > ctx.deferredJobCount() || CTRVEKBufferHandle::isNone(chunks[0]->handle) ||
        CTRVEKBufferHandle::isNone(chunks[1]->handle))
        return;
    m_environment = bands[0]->environment();
    m_recordCount = m_jobCount = m_stageCount = m_processCount = 0;
    m_top = nullptr;
    m_inputOrder[0] = 0;
    m_inputOrder[1] = 1;
    Cursor at{
        ctx.deferredJobs() + firstJob, ctx.deferredJobCount() - firstJob, {chunks[0]->handle, chunks[1]->handle}, n};
    for (int32_t k = 0; k < levels; ++k)
        if (!recordLevel(ctx, *bands[k], at))
            return;
    // Every job the step deferred is the bands', and some band is dynamic: static bands alone are the
    // static chain's (CAudioProcessSettledChain), which runs their jobs as one.
    if (at.left != 0 || m_recordCount == 0 || !m_environment || !recordTopOutputs(chunks))
        return;
    m_checked = CAudioProcessSettledCounts::of(m_environment, chunks, n);
    m_levelCount = levels;
    ++bands[0]->environment()->chainsKept;
}

void CAudioProcessSettledDynamicChain::collectHotLines(const CTRVEKContext& ctx, CAudioProcessHotLines& lines) const
{
    for (int32_t k = 0; k < m_recordCount; ++k) {
        const CTRVEKDynamicBandRecord& r = m_records[k];
        for (int c = 0; c < r.channels; ++c)
            lines.add(ctx.slotData(r.filterStates[c]));
        lines.add(ctx.slotData(r.envelopeState));
    }
    for (int32_t j = 0; j < m_jobCount; ++j) {
        lines.add(&m_jobs[j]);
        lines.add(m_jobs[j].data[1]);
        lines.add(m_jobs[j].data[2]);
    }
    for (int32_t i = 0; i < m_processCount; ++i)
        lines.add(m_clocks[i]);
}

bool CAudioProcessSettledDynamicChain::recordProcess(CAudioProcessBase* process)
{
    if (!process->isQuiet() || process->environment() != m_environment ||
        m_processCount == kMaxLevels * kMaxProcessesPerLevel)
        return false;
    m_clocks[m_processCount++] = process->clock();
    return true;
}

bool CAudioProcessSettledDynamicChain::recordLevel(const CTRVEKContext& ctx, CModProcessSwitch& band, Cursor& at)
{
    if (!recordProcess(&band))
        return false;
    if (CAudioProcessTerminalBase* terminal = band.directTerminal())
        return recordProcess(terminal) && recordStaticBand(*terminal, at);
    // A dynamic band without dynamics is its filter alone, a static band.
    auto* composite = dynamic_cast<CAudioProcess*>(band.child());
    if (CAudioProcessTerminalBase* filter = composite ? composite->soleTerminal() : nullptr)
        return recordProcess(composite) && recordProcess(filter) && recordStaticBand(*filter, at);
    return recordDynamicBand(ctx, band, at);
}

// The band reads the channels the band below left, in their order; the
// first band to read the chain's input tells that order.
bool CAudioProcessSettledDynamicChain::takesChannels(int32_t first, int32_t second, Cursor& at)
{
    if (first == at.handles[0] && second == at.handles[1])
        return true;
    if (m_stageCount > 0 || first != at.handles[1] || second != at.handles[0])
        return false;
    at.handles[0] = first;
    at.handles[1] = second;
    m_inputOrder[0] = 1;
    m_inputOrder[1] = 0;
    return true;
}

// A settled composite of quiet terminals whose ten jobs are next, a band the planner runs in lanes.
bool CAudioProcessSettledDynamicChain::recordDynamicBand(const CTRVEKContext& ctx, CModProcessSwitch& band, Cursor& at)
{
    auto* composite = dynamic_cast<CAudioProcess*>(band.child());
    if (!composite || !composite->isSettled() || !recordProcess(composite))
        return false;
    for (CAudioProcessBase* process : composite->runOrder()) {
        auto* terminal = dynamic_cast<CAudioProcessTerminalBase*>(process);
        if (!terminal || !recordProcess(terminal))
            return false;
        // The blend runs last: it reads every other child of the band.
        m_top = terminal;
    }
    CTRVEKDynamicBandJobs jobs{};
    if (!CTRVEKDynamicBandJobs::match(ctx, at.jobs, at.left, jobs) || jobs.channels != 2 || jobs.count() != at.n ||
        !takesChannels(jobs.inputHandle(0), jobs.inputHandle(1), at))
        return false;
    // The band goes on the lanes of the dynamic bands below it, as the planner runs them.
    if (m_stageCount == 0 || m_stages[m_stageCount - 1].job)
        m_stages[m_stageCount++] = Stage{m_recordCount, 0, nullptr};
    ++m_stages[m_stageCount - 1].recordCount;
    m_records[m_recordCount++] = Chain::recordOf(jobs);
    at.jobs += kJobsPerBand;
    at.left -= kJobsPerBand;
    at.handles[0] = jobs.outputHandle(0);
    at.handles[1] = jobs.outputHandle(1);
    return true;
}

// A static band that passes its input on, or whose one pair job is next.
bool CAudioProcessSettledDynamicChain::recordStaticBand(CAudioProcessTerminalBase& terminal, Cursor& at)
{
    CAudioProcessSettledStep step;
    if (!terminal.describeSettledStep(step))
        return false;
    m_top = &terminal;
    if (step.kind == CAudioProcessSettledStep::Kind::Pass)
        return true;
    const CTRVEKJob* job = at.left > 0 ? at.jobs[0] : nullptr;
    if (!job || job->kernel != step.kernel || job->parameter != step.parameter || job->count != at.n ||
        job->handles[1] != step.states[0] || job->handles[2] != step.states[1] ||
        !takesChannels(job->handles[3], job->handles[4], at))
        return false;
    CTRVEKJob& kept = m_jobs[m_jobCount++];
    kept = CTRVEKJob{};
    kept.kernel = step.kernel;
    kept.parameter = step.parameter;
    kept.handles[1] = step.states[0];
    kept.handles[2] = step.states[1];
    m_stages[m_stageCount++] = Stage{0, 0, &kept};
    ++at.jobs;
    --at.left;
    // The first channel's output is the buffer's first half, the second's its second half.
    at.handles[0] = job->handles[0];
    at.handles[1] = CTRVEKBufferHandle::advance(job->handles[0], at.n);
    return true;
}

// The top band's terminal sends the chain's output: its output of each band channel, by the channel's id.
bool CAudioProcessSettledDynamicChain::recordTopOutputs(CAudioProcessChunkHead* const* chunks)
{
    if (!m_top || m_top->outputChunkCount() != 2)
        return false;
    for (int c = 0; c < 2; ++c) {
        const int32_t id = chunks[m_inputOrder[c]]->channelId;
        m_topOutputs[c] = m_top->outputChunk(0)->channelId == id ? 0 : 1;
        const CAudioProcessChunkHead& output = *m_top->outputChunk(m_topOutputs[c]);
        if (output.channelId != id || !CTRVEKBufferHandle::isNone(output.handle))
            return false;
    }
    return m_topOutputs[0] != m_topOutputs[1];
}

// The step's count, the instance's two counts and the chain's channels as
// the kept step found them, both channels present; no state block or input armed.
bool CAudioProcessSettledDynamicChain::stands(const CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks,
                                              int32_t count, int32_t n) const
{
    if (count != 2 || n != m_checked.n || !g_allowed.load(std::memory_order_relaxed) ||
        !m_checked.standIn(*m_environment, chunks))
        return false;
    if (CTRVEKBufferHandle::isNone(chunks[0]->handle) || CTRVEKBufferHandle::isNone(chunks[1]->handle))
        return false;
    return !ctx.hasArmedSlots() ||
           (!ctx.isArmed(chunks[0]->handle) && !ctx.isArmed(chunks[1]->handle) && !isAnyStateArmed(ctx));
}

bool CAudioProcessSettledDynamicChain::isAnyStateArmed(const CTRVEKContext& ctx) const
{
    for (int32_t k = 0; k < m_levelCount; ++k) {
        const CTRVEKDynamicBandRecord& r = m_records[k];
        if (ctx.isArmed(r.filterStates[0]) || ctx.isArmed(r.filterStates[1]) || ctx.isArmed(r.envelopeState))
            return true;
    }
    for (int32_t k = 0; k < m_jobCount; ++k)
        if (ctx.isArmed(m_jobs[k].handles[1]) || ctx.isArmed(m_jobs[k].handles[2]))
            return true;
    return false;
}

bool CAudioProcessSettledDynamicChain::run(CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks, int32_t count,
                                           int32_t n)
{
    if (!isKept() || !stands(ctx, chunks, count, n))
        return false;
    // What waits to run before the chain (the jobs that made its input) runs first, as it would have.
    ctx.waitJobs();
    const int32_t out = runStages(ctx, chunks, n);
    if (CTRVEKBufferHandle::isNone(out))
        return false;
    emitTopOutputs(ctx, out, n);
    advanceTimes(n);
    g_keptStepsRun.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// Every stage in turn, each on the output of the one before, in two blocks
// of both channels taken in turn; the lanes' blocks between their groups are
// two more at most. Nothing runs unless every stage can.
int32_t CAudioProcessSettledDynamicChain::runStages(CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks,
                                                    int32_t n)
{
    const int scratchCount = this->scratchCount(ctx);
    if (scratchCount < 0)
        return CTRVEKBufferHandle::kNone;
    const int outputCount = m_stageCount > 1 ? 2 : 1;
    int32_t slots[4];
    for (int i = 0; i < outputCount + scratchCount; ++i) {
        slots[i] = ctx.allocSlot(2 * n * 8);
        if (CTRVEKBufferHandle::isNone(slots[i])) {
            for (int j = 0; j < i; ++j)
                ctx.releaseSlot(slots[j]);
            return CTRVEKBufferHandle::kNone;
        }
    }
    double* scratch[2] = {};
    for (int i = 0; i < scratchCount; ++i)
        scratch[i] = ctx.slotSamples(slots[outputCount + i]);
    int32_t in[2] = {chunks[m_inputOrder[0]]->handle, chunks[m_inputOrder[1]]->handle};
    // The stages compute with the memory system idle: the next instance's lines come meanwhile.
    CAudioProcessHotLines::requestSuccessorLines();
    for (int32_t i = 0; i < m_stageCount; ++i) {
        const Stage& stage = m_stages[i];
        const int32_t out = slots[i % outputCount];
        if (stage.job) {
            runJob(ctx, *stage.job, in, out, n);
        } else {
            const double* inputs[2] = {ctx.slotSamples(in[0]), ctx.slotSamples(in[1])};
            double* const outputs[2] = {ctx.slotSamples(out), ctx.slotSamples(out) + n};
            Chain::runRecords(ctx, m_records + stage.firstRecord, stage.recordCount, n, inputs, outputs, scratch);
        }
        in[0] = out;
        in[1] = CTRVEKBufferHandle::advance(out, n);
    }
    const int32_t last = (m_stageCount - 1) % outputCount;
    for (int i = 0; i < outputCount + scratchCount; ++i)
        if (i != last)
            ctx.releaseSlot(slots[i]);
    return slots[last];
}

// Found once a record and runner: the runner can change between steps (a
// trial of the runners, a test forcing one), and its width and whether it is
// forced set the groups. What else scratchFor reads, that every filter is
// steady, moves only with a job the bands' own steps run, which a kept step
// never follows.
int CAudioProcessSettledDynamicChain::scratchCount(const CTRVEKContext& ctx)
{
    const CSignalRunners::Runner runner = CSignalRunners::of(CSignalRunners::kDynamicBandLanes);
    const bool forced = CSignalRunners::isForced(CSignalRunners::kDynamicBandLanes);
    if (runner == m_scratchRunner && forced == m_scratchForced)
        return m_scratch;
    int count = 0;
    for (int32_t i = 0; i < m_stageCount && count >= 0; ++i) {
        const Stage& stage = m_stages[i];
        const int scratch = stage.job ? 0 : Chain::scratchFor(ctx, m_records + stage.firstRecord, stage.recordCount);
        count = scratch < 0 ? -1 : scratch > count ? scratch : count;
    }
    m_scratchRunner = runner;
    m_scratchForced = forced;
    m_scratch = count;
    return count;
}

// A static band's kept job on the step's buffers, as its own step would submit it.
void CAudioProcessSettledDynamicChain::runJob(CTRVEKContext& ctx, CTRVEKJob& job, const int32_t* in, int32_t out,
                                              int32_t n) const
{
    job.count = n;
    job.handles[0] = out;
    job.handles[3] = in[0];
    job.handles[4] = in[1];
    for (int i = 0; i < CTRVEKJob::kMaxArgs; ++i)
        job.data[i] = ctx.slotData(job.handles[i]);
    CTRVEKJob* const jobs[1] = {&job};
    ctx.runJobChain(jobs, 1);
}

// The top band's terminal sends both halves of the output, as its own step sends its two outputs.
void CAudioProcessSettledDynamicChain::emitTopOutputs(CTRVEKContext& ctx, int32_t out, int32_t n)
{
    m_top->outputChunk(m_topOutputs[0])->handle = out;
    m_top->outputChunk(m_topOutputs[1])->handle = CTRVEKBufferHandle::advance(out, n);
    ctx.addRef(out);
    m_top->emitKeptOutputs();
}

void CAudioProcessSettledDynamicChain::advanceTimes(int32_t n)
{
    // advanceTime(n) of every process, with its quotient: the bands' processes
    // nearly always run at one rate, so one division serves all of them.
    double rate = 0.0;
    double step = 0.0;
    for (int32_t i = 0; i < m_processCount; ++i) {
        CAudioProcessClock& clock = *m_clocks[i];
        if (i == 0 || clock.inputRate != rate) {
            rate = clock.inputRate;
            step = n / rate;
        }
        clock.time += step;
    }
}

} // namespace zul
