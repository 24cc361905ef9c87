#include "Audio/Processes/CAudioProcessSettledChain.h"

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Processes/CAudioModule.h"
#include "Audio/Processes/CAudioProcessChunkHead.h"
#include "Audio/Processes/CAudioProcessTerminalBase.h"
#include "Audio/Processes/CModProcessSwitch.h"

#include <atomic>

namespace zul {

namespace {

// Relaxed: a count for tests, which read it after the blocks they ran, and a
// switch they set before.
std::atomic<uint64_t> g_keptStepsRun{0};
std::atomic<bool> g_allowed{true};

} // namespace

uint64_t CAudioProcessSettledChain::keptStepsRun()
{
    return g_keptStepsRun.load(std::memory_order_relaxed);
}

void CAudioProcessSettledChain::allow(bool allowed)
{
    g_allowed.store(allowed, std::memory_order_relaxed);
}

void CAudioProcessSettledChain::record(CModProcessSwitch* const* bands, int32_t count)
{
    m_levelCount = 0;
    if (!g_allowed.load(std::memory_order_relaxed) || count > kMaxLevels)
        return;
    for (int32_t k = 0; k < count; ++k) {
        Level& level = m_levels[k];
        level.band = bands[k];
        level.terminal = bands[k]->directTerminal();
        if (!level.terminal || !level.terminal->describeSettledStep(level.step))
            return;
        level.generation = level.terminal->stepGeneration();
    }
    m_levelCount = count;
    keepJobs();
}

// What a pair job's record holds from step to step while its level's
// generation stands: the kernel, its parameter and the two state blocks.
// A step writes only the count and the buffers that change with it.
void CAudioProcessSettledChain::keepJobs()
{
    m_jobCount = 0;
    for (int32_t k = 0; k < m_levelCount; ++k) {
        Level& level = m_levels[k];
        level.job = nullptr;
        if (level.step.kind != CAudioProcessSettledStep::Kind::PairJob)
            continue;
        CTRVEKJob& job = m_jobs[m_jobCount];
        job.kernel = level.step.kernel;
        job.parameter = level.step.parameter;
        job.handles[1] = level.step.states[0];
        job.handles[2] = level.step.states[1];
        m_jobList[m_jobCount++] = &job;
        level.job = &job;
    }
}

bool CAudioProcessSettledChain::run(CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks, int32_t count, int32_t n)
{
    if (!canRun(ctx, chunks, count))
        return false;
    // What waits to run before the chain (the jobs that made its input) runs first, as it would have.
    ctx.waitJobs();
    int32_t outputs[kMaxLevels];
    if (!takeOutputSlots(ctx, outputs, n))
        return false;
    const int32_t jobs = fillJobs(ctx, chunks, outputs, n);
    ctx.runJobChain(m_jobList, jobs);
    finishLevels(n);
    g_keptStepsRun.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// Every level as it was kept and able to take its input directly now, as
// runSwitchChain would ask it; the chain's input present and no argument
// armed for a release notification.
bool CAudioProcessSettledChain::canRun(const CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks,
                                       int32_t count) const
{
    if (!hasInput(ctx, chunks, count))
        return false;
    const bool anyArmed = ctx.hasArmedSlots();
    for (int32_t k = 0; k < m_levelCount; ++k)
        if (!levelCanRun(ctx, chunks, k, anyArmed))
            return false;
    return true;
}

// A kept chain, allowed, on two present channels, neither armed.
bool CAudioProcessSettledChain::hasInput(const CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks,
                                         int32_t count) const
{
    if (m_levelCount == 0 || count != 2 || !g_allowed.load(std::memory_order_relaxed))
        return false;
    if (CTRVEKBufferHandle::isNone(chunks[0]->handle) || CTRVEKBufferHandle::isNone(chunks[1]->handle))
        return false;
    return !ctx.hasArmedSlots() || (!ctx.isArmed(chunks[0]->handle) && !ctx.isArmed(chunks[1]->handle));
}

// Level k's switch may chain, its terminal is the one kept at the same
// generation, the level below keeps two outputs, the terminal takes them
// (or the chain's input) directly, and neither state block is armed.
bool CAudioProcessSettledChain::levelCanRun(const CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks, int32_t k,
                                            bool anyArmed) const
{
    const Level& level = m_levels[k];
    const CAudioProcessQueueList* link = level.band->chainedLink();
    if (!link || level.band->directTerminal() != level.terminal || level.terminal->stepGeneration() != level.generation)
        return false;
    if (k > 0 && m_levels[k - 1].terminal->outputChunkCount() != 2)
        return false;
    const LevelInput input = levelInput(chunks, k);
    if (!level.terminal->canTakeChannels(input.heads, 2, link))
        return false;
    return !anyArmed || !isStateArmed(ctx, level);
}

bool CAudioProcessSettledChain::isStateArmed(const CTRVEKContext& ctx, const Level& level)
{
    return level.step.kind == CAudioProcessSettledStep::Kind::PairJob &&
           (ctx.isArmed(level.step.states[0]) || ctx.isArmed(level.step.states[1]));
}

CAudioProcessSettledChain::LevelInput CAudioProcessSettledChain::levelInput(CAudioProcessChunkHead* const* chunks,
                                                                            int32_t k) const
{
    if (k == 0)
        return {{chunks[0], chunks[1]}};
    const CAudioProcessTerminalBase& below = *m_levels[k - 1].terminal;
    return {{below.outputChunk(0), below.outputChunk(1)}};
}

inline void CAudioProcessSettledChain::prefetchModules(int32_t k) const
{
    for (CAudioModule* module : m_levels[k].step.modules) {
        __builtin_prefetch(module);
        __builtin_prefetch(&module->output(0));
    }
}

// A buffer for both channels of every pair job's output; none taken when one cannot be had.
bool CAudioProcessSettledChain::takeOutputSlots(CTRVEKContext& ctx, int32_t* outputs, int32_t n) const
{
    for (int32_t k = 0; k < m_levelCount; ++k) {
        outputs[k] = CTRVEKBufferHandle::kNone;
        if (m_levels[k].step.kind != CAudioProcessSettledStep::Kind::PairJob)
            continue;
        outputs[k] = ctx.allocSlot(2 * n * 8);
        if (CTRVEKBufferHandle::isNone(outputs[k])) {
            for (int32_t j = 0; j < k; ++j)
                ctx.releaseSlot(outputs[j]);
            return false;
        }
    }
    return true;
}

// Each level takes its input and sets its outputs as its own step does; the
// pair jobs' records get the step's count and buffers. Returns how many jobs.
int32_t CAudioProcessSettledChain::fillJobs(CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks,
                                            const int32_t* outputs, int32_t n)
{
    for (int32_t k = 0; k < kPrefetchAhead && k < m_levelCount; ++k)
        prefetchModules(k);
    for (int32_t k = 0; k < m_levelCount; ++k) {
        if (k + kPrefetchAhead < m_levelCount)
            prefetchModules(k + kPrefetchAhead);
        Level& level = m_levels[k];
        const LevelInput input = levelInput(chunks, k);
        level.terminal->takeChunks(input.heads, n);
        CAudioModule& first = *level.step.modules[0];
        CAudioModule& second = *level.step.modules[1];
        if (!level.job) {
            first.passInput(0);
            second.passInput(0);
            continue;
        }
        const int32_t out = outputs[k];
        CTRVEKJob& job = *level.job;
        job.count = n;
        job.handles[0] = out;
        job.handles[3] = first.inputHandle(0);
        job.handles[4] = second.inputHandle(0);
        for (int i = 0; i < CTRVEKJob::kMaxArgs; ++i)
            job.data[i] = ctx.slotData(job.handles[i]);
        // The first channel's output is the buffer's first half, the second's its second half.
        first.output(0).handle = out;
        second.output(0).handle = CTRVEKBufferHandle::advance(out, n);
        ctx.addRef(out);
    }
    return m_jobCount;
}

// What the levels' steps do after their jobs: the outputs below the top are
// read, the top level's go out, and every process's time goes on.
void CAudioProcessSettledChain::finishLevels(int32_t n)
{
    for (int32_t k = 0; k + 1 < m_levelCount; ++k)
        m_levels[k].terminal->releaseKeptOutputs();
    m_levels[m_levelCount - 1].terminal->emitKeptOutputs();
    // The levels nearly always run at one rate: one quotient serves every level at it.
    double rate = m_levels[0].band->inputSampleRate();
    double step = n / rate;
    for (int32_t k = 0; k < m_levelCount; ++k) {
        CAudioProcessBase* const processes[2] = {m_levels[k].terminal, m_levels[k].band};
        for (CAudioProcessBase* process : processes) {
            if (process->inputSampleRate() != rate) {
                rate = process->inputSampleRate();
                step = n / rate;
            }
            // advanceTime(n), with its quotient.
            process->setProcessTime(process->processTime() + step);
        }
    }
}

} // namespace zul
