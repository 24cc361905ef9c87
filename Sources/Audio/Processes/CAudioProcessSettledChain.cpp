#include "Audio/Processes/CAudioProcessSettledChain.h"

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Processes/CAudioModule.h"
#include "Audio/Processes/CAudioProcessChunkHead.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"
#include "Audio/Processes/CAudioProcessHotLines.h"
#include "Audio/Processes/CAudioProcessTerminalBase.h"
#include "Audio/Processes/CModProcessSwitch.h"

#include <atomic>

namespace zul {

namespace {

// Relaxed: a count for tests, which read it after the blocks they ran, and a
// switch they set before.
std::atomic<uint64_t> g_keptStepsRun{0};
std::atomic<uint64_t> g_standingStepsRun{0};
std::atomic<bool> g_allowed{true};

} // namespace

uint64_t CAudioProcessSettledChain::keptStepsRun()
{
    return g_keptStepsRun.load(std::memory_order_relaxed);
}

uint64_t CAudioProcessSettledChain::standingStepsRun()
{
    return g_standingStepsRun.load(std::memory_order_relaxed);
}

void CAudioProcessSettledChain::allow(bool allowed)
{
    g_allowed.store(allowed, std::memory_order_relaxed);
}

void CAudioProcessSettledChain::record(CModProcessSwitch* const* bands, int32_t count)
{
    clear();
    if (!g_allowed.load(std::memory_order_relaxed) || count > kMaxLevels || count == 0)
        return;
    // The counts of one instance stand for every level only where every level is of that instance.
    m_environment = bands[0]->environment();
    for (int32_t k = 0; k < count; ++k) {
        Level& level = m_levels[k];
        KeptStep& kept = m_steps[k];
        level.band = bands[k];
        level.terminal = bands[k]->directTerminal();
        if (!level.terminal || !level.terminal->describeSettledStep(kept.step))
            return;
        level.clocks[0] = level.terminal->clock();
        level.clocks[1] = level.band->clock();
        kept.generation = level.terminal->stepGeneration();
        if (level.band->environment() != m_environment || level.terminal->environment() != m_environment)
            m_environment = nullptr;
    }
    m_levelCount = count;
    keepJobs();
    ++bands[0]->environment()->chainsKept;
}

// The job records whole (a pair job's spans two lines), with the state
// blocks' first lines (a kept step takes their addresses from the job, never
// their slots' records); the chain's counts and job list, which
// the step reads first; the bottom level's terminal, whose chunks it takes,
// and the top level's, which sends them on, with its kept step.
void CAudioProcessSettledChain::collectHotLines(CAudioProcessHotLines& lines) const
{
    lines.add(this);
    lines.addRange(m_jobList, sizeof(m_jobList[0]) * static_cast<size_t>(m_jobCount));
    for (int32_t j = 0; j < m_jobCount; ++j) {
        lines.addRange(&m_jobs[j], sizeof(CTRVEKJob));
        lines.add(m_jobs[j].data[1]);
        lines.add(m_jobs[j].data[2]);
    }
    for (int32_t k = 0; k < m_levelCount; ++k) {
        lines.add(m_levels[k].clocks[0]);
        lines.add(m_levels[k].clocks[1]);
    }
    // The levels' own records, which a checked step walks, and the top
    // level's outputs, the one module line it writes.
    for (int32_t k = 0; k < m_levelCount; ++k)
        lines.add(&m_levels[k]);
    if (m_levelCount > 0) {
        const int32_t top = m_levelCount - 1;
        lines.add(&m_steps[top].step.modules[0]->output(0));
        lines.add(&m_steps[top].step.modules[1]->output(0));
        lines.addRange(&m_steps[top], sizeof(KeptStep));
        m_levels[0].terminal->collectHeadLines(lines);
        m_levels[top].terminal->collectEmitLines(lines);
    }
}

// What a pair job's record holds from step to step while its level's
// generation stands: the kernel, its parameter and the two state blocks.
// A step writes only the count and the buffers that change with it.
void CAudioProcessSettledChain::keepJobs()
{
    m_jobCount = 0;
    for (int32_t k = 0; k < m_levelCount; ++k) {
        Level& level = m_levels[k];
        const CAudioProcessSettledStep& step = m_steps[k].step;
        level.job = nullptr;
        if (step.kind != CAudioProcessSettledStep::Kind::PairJob)
            continue;
        CTRVEKJob& job = m_jobs[m_jobCount];
        job.kernel = step.kernel;
        job.parameter = step.parameter;
        job.handles[1] = step.states[0];
        job.handles[2] = step.states[1];
        m_jobList[m_jobCount++] = &job;
        level.job = &job;
    }
}

bool CAudioProcessSettledChain::run(CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks, int32_t count, int32_t n)
{
    if (!hasInput(ctx, chunks, count))
        return false;
    const bool standing = standsChecked(ctx, chunks);
    // The counts as the checks find them: what moves them later is seen at the next step.
    Checked now = standing ? m_checked : checkedNow(chunks, n);
    if (!standing && !canRun(ctx, chunks))
        return false;
    // What waits to run before the chain (the jobs that made its input) runs first, as it would have.
    ctx.waitJobs();
    int32_t outputs[kMaxLevels];
    if (!takeOutputSlots(ctx, outputs, n))
        return false;
    if (standing) {
        // Each job takes what the one below left, at the step's count.
        const int32_t jobs = fillCheckedJobs(ctx, chunks, outputs, n);
        // The cascade pass computes with the memory system idle: the next instance's lines come meanwhile.
        CAudioProcessHotLines::requestSuccessorLines();
        ctx.runJobChain(m_jobList, jobs, n > 0);
        finishCheckedLevels(ctx, outputs, n);
        g_standingStepsRun.fetch_add(1, std::memory_order_relaxed);
    } else {
        bool inOrder = true;
        ctx.runJobChain(m_jobList, fillJobs(ctx, chunks, outputs, n, &inOrder));
        finishLevels(n);
        now.valid = inOrder && m_environment;
    }
    now.n = n;
    m_checked = now;
    g_keptStepsRun.fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool CAudioProcessSettledChain::standsChecked(const CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks) const
{
    // An armed slot asks the levels' states of every step.
    return m_checked.valid && !ctx.hasArmedSlots() && m_checked.standIn(*m_environment, chunks);
}

CAudioProcessSettledChain::Checked CAudioProcessSettledChain::checkedNow(CAudioProcessChunkHead* const* chunks,
                                                                         int32_t n) const
{
    Checked now;
    static_cast<CAudioProcessSettledCounts&>(now) = CAudioProcessSettledCounts::of(m_environment, chunks, n);
    return now;
}

// Every level as it was kept and able to take its input directly now, as
// runSwitchChain would ask it (after hasInput); no argument armed for a
// release notification.
bool CAudioProcessSettledChain::canRun(const CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks) const
{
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
    if (!link || level.band->directTerminal() != level.terminal ||
        level.terminal->stepGeneration() != m_steps[k].generation)
        return false;
    if (k > 0 && m_levels[k - 1].terminal->outputChunkCount() != 2)
        return false;
    const LevelInput input = levelInput(chunks, k);
    if (!level.terminal->canTakeChannels(input.heads, 2, link))
        return false;
    return !anyArmed || !isStateArmed(ctx, m_steps[k].step);
}

bool CAudioProcessSettledChain::isStateArmed(const CTRVEKContext& ctx, const CAudioProcessSettledStep& step)
{
    return step.kind == CAudioProcessSettledStep::Kind::PairJob &&
           (ctx.isArmed(step.states[0]) || ctx.isArmed(step.states[1]));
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
    for (CAudioModule* module : m_steps[k].step.modules) {
        __builtin_prefetch(module);
        __builtin_prefetch(&module->output(0));
    }
}

// A buffer for both channels of every pair job's output, by job in the
// levels' order; none taken when one cannot be had.
bool CAudioProcessSettledChain::takeOutputSlots(CTRVEKContext& ctx, int32_t* outputs, int32_t n) const
{
    for (int32_t j = 0; j < m_jobCount; ++j) {
        outputs[j] = ctx.allocSlot(2 * n * 8);
        if (CTRVEKBufferHandle::isNone(outputs[j])) {
            for (int32_t taken = 0; taken < j; ++taken)
                ctx.releaseSlot(outputs[taken]);
            return false;
        }
    }
    return true;
}

// Each level takes its input and sets its outputs as its own step does; the
// pair jobs' records get the step's count and buffers. Returns how many jobs.
int32_t CAudioProcessSettledChain::fillJobs(CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks,
                                            const int32_t* outputs, int32_t n, bool* inOrder)
{
    const int32_t* nextOutput = outputs;
    for (int32_t k = 0; k < kPrefetchAhead && k < m_levelCount; ++k)
        prefetchModules(k);
    for (int32_t k = 0; k < m_levelCount; ++k) {
        if (k + kPrefetchAhead < m_levelCount)
            prefetchModules(k + kPrefetchAhead);
        Level& level = m_levels[k];
        const LevelInput input = levelInput(chunks, k);
        level.terminal->takeChunks(input.heads, n);
        if (!takesInOrder(k, input))
            *inOrder = false;
        CAudioModule& first = *m_steps[k].step.modules[0];
        CAudioModule& second = *m_steps[k].step.modules[1];
        if (!level.job) {
            first.passInput(0);
            second.passInput(0);
            continue;
        }
        const int32_t out = *nextOutput++;
        fillJob(ctx, *level.job, out, {first.inputHandle(0), second.inputHandle(0)}, n);
        // The first channel's output is the buffer's first half, the second's its second half.
        first.output(0).handle = out;
        second.output(0).handle = CTRVEKBufferHandle::advance(out, n);
        ctx.addRef(out);
    }
    return m_jobCount;
}

void CAudioProcessSettledChain::fillJob(CTRVEKContext& ctx, CTRVEKJob& job, int32_t out, Handles input, int32_t n) const
{
    job.count = n;
    job.handles[0] = out;
    job.handles[3] = input.first;
    job.handles[4] = input.second;
    for (int i = 0; i < CTRVEKJob::kMaxArgs; ++i)
        job.data[i] = ctx.slotData(job.handles[i]);
}

// A checked step relies on each module reading the channel of its own order
// and the terminal's outputs being the modules' own, in their order: then
// the handles a level takes are those the level below left.
bool CAudioProcessSettledChain::takesInOrder(int32_t k, const LevelInput& input) const
{
    const CAudioModule& first = *m_steps[k].step.modules[0];
    const CAudioModule& second = *m_steps[k].step.modules[1];
    const CAudioProcessTerminalBase& terminal = *m_levels[k].terminal;
    return &first.input(0) == input.heads[0] && &second.input(0) == input.heads[1] &&
           terminal.outputChunkCount() == 2 && terminal.outputChunk(0) == &first.output(0) &&
           terminal.outputChunk(1) == &second.output(0);
}

// As fillJobs, on what the last step checked whole stood on: the levels
// above the first hold the inputs and the count a step of n took before, the
// modules below the top hold no output between steps (their level releases
// it in the same step), and each level takes what the one below left.
//
// What the jobs below the top leave is read by the next job only, inside
// the step: their buffers get no reference for their readers, and the
// pass-throughs below the top none for theirs (each would be dropped again in
// finishCheckedLevels, before anything else looks). No job waits here (run
// waited before the outputs were taken), so a buffer's memory is as it stands;
// each level's input addresses are those of the output the level below left,
// and the state blocks' addresses stay as the last step's fill left them: the
// module holds those slots while its generation stands, and a held slot keeps
// its buffer.
int32_t CAudioProcessSettledChain::fillCheckedJobs(CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks,
                                                   const int32_t* outputs, int32_t n)
{
    // The levels above the first take what they took at a step of the same count.
    const int32_t taking = n == m_checked.n ? 1 : m_levelCount;
    for (int32_t k = 0; k < taking; ++k)
        m_levels[k].terminal->takeChunks(levelInput(chunks, k).heads, n);
    const int32_t top = m_levelCount - 1;
    Channels input = channelsAt(ctx, chunks[0]->handle, chunks[1]->handle);
    const int32_t* nextOutput = outputs;
    for (int32_t k = 0; k < m_levelCount; ++k) {
        const Level& level = m_levels[k];
        Channels output = input;
        if (level.job) {
            output = halvesOf(ctx, *nextOutput++, n);
            fillCheckedJob(*level.job, output, input, n);
        }
        if (k == top)
            holdTopOutputs(ctx, output.handles);
        input = output;
    }
    return m_jobCount;
}

CAudioProcessSettledChain::Channels CAudioProcessSettledChain::channelsAt(const CTRVEKContext& ctx, int32_t first,
                                                                          int32_t second)
{
    return {{first, second}, {ctx.slotMemoryAsItStands(first), ctx.slotMemoryAsItStands(second)}};
}

// A pair job's output buffer, taken whole at offset 0: the first channel in
// its first n samples, the second in the n after them.
CAudioProcessSettledChain::Channels CAudioProcessSettledChain::halvesOf(const CTRVEKContext& ctx, int32_t buffer,
                                                                        int32_t n)
{
    char* first = static_cast<char*>(ctx.slotMemoryAsItStands(buffer));
    return {{buffer, CTRVEKBufferHandle::advance(buffer, n)}, {first, first + size_t(n) * 8}};
}

// fillJob's writes but for the state blocks, from the addresses at hand.
void CAudioProcessSettledChain::fillCheckedJob(CTRVEKJob& job, const Channels& output, const Channels& input, int32_t n)
{
    job.count = n;
    job.handles[0] = output.handles.first;
    job.data[0] = output.data[0];
    job.handles[3] = input.handles.first;
    job.handles[4] = input.handles.second;
    job.data[3] = input.data[0];
    job.data[4] = input.data[1];
}

// The top level's modules hold its outputs until the step emits them, one
// reference each, as a job's output and a pass-through's input are held.
void CAudioProcessSettledChain::holdTopOutputs(CTRVEKContext& ctx, Handles output)
{
    const Level& level = m_levels[m_levelCount - 1];
    if (level.job)
        ctx.addRef(output.first);
    else
        for (const int32_t handle : {output.first, output.second})
            if (!CTRVEKBufferHandle::isNone(handle))
                ctx.addRef(handle);
    m_steps[m_levelCount - 1].step.modules[0]->output(0).handle = output.first;
    m_steps[m_levelCount - 1].step.modules[1]->output(0).handle = output.second;
}

// What the levels' steps do after their jobs: the outputs below the top are
// read, the top level's go out, and every process's time goes on.
void CAudioProcessSettledChain::finishLevels(int32_t n)
{
    for (int32_t k = 0; k + 1 < m_levelCount; ++k)
        m_levels[k].terminal->releaseKeptOutputs();
    m_levels[m_levelCount - 1].terminal->emitKeptOutputs();
    advanceTimes(n);
}

// releaseKeptOutputs of each level below the top: the one reference the
// output buffer of each job below the top level has (see fillCheckedJobs)
// goes, in the levels' order, where the levels' own steps would drop the last
// of theirs, so the slots go back to the free list in the same order.
void CAudioProcessSettledChain::finishCheckedLevels(CTRVEKContext& ctx, const int32_t* outputs, int32_t n)
{
    const int32_t below = m_levels[m_levelCount - 1].job ? m_jobCount - 1 : m_jobCount;
    for (int32_t j = 0; j < below; ++j)
        ctx.releaseSlot(outputs[j]);
    m_levels[m_levelCount - 1].terminal->emitKeptOutputs();
    advanceTimes(n);
}

void CAudioProcessSettledChain::advanceTimes(int32_t n)
{
    // The levels nearly always run at one rate: one quotient serves every level at it.
    double rate = m_levels[0].clocks[1]->inputRate;
    double step = n / rate;
    for (int32_t k = 0; k < m_levelCount; ++k) {
        for (CAudioProcessClock* clock : m_levels[k].clocks) {
            if (clock->inputRate != rate) {
                rate = clock->inputRate;
                step = n / rate;
            }
            // advanceTime(n), with its quotient.
            clock->time += step;
        }
    }
}

} // namespace zul
