#include "Audio/Processes/CAudioProcessSettledDynamicChain.h"

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKDynamicBandChain.h"
#include "Audio/Kernels/CTRVEKDynamicBandJobs.h"
#include "Audio/Processes/CAudioProcess.h"
#include "Audio/Processes/CAudioProcessChunkHead.h"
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
        ctx.deferredJobCount() - firstJob != levels * kJobsPerBand)
        return;
    if (!recordBands(ctx, chunks, firstJob, levels) || !recordLevels(bands, levels) || !recordTopOutputs(chunks))
        return;
    m_checked = CAudioProcessSettledCounts::of(m_environment, chunks, n);
    m_levelCount = levels;
}

// Every band's jobs, in the order of the bands, each reading the one before
// from the chain's input on, and each a band the planner runs in lanes.
bool CAudioProcessSettledDynamicChain::recordBands(const CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks,
                                                   int32_t firstJob, int32_t levels)
{
    CTRVEKJob* const* jobs = ctx.deferredJobs() + firstJob;
    CTRVEKDynamicBandJobs before{};
    for (int32_t k = 0; k < levels; ++k) {
        CTRVEKDynamicBandJobs band{};
        if (!CTRVEKDynamicBandJobs::match(ctx, jobs + k * kJobsPerBand, (levels - k) * kJobsPerBand, band) ||
            band.channels != 2 || (k > 0 && !before.isFollowedBy(band)))
            return false;
        m_records[k] = Chain::recordOf(band);
        before = band;
        if (k > 0)
            continue;
        for (int c = 0; c < 2; ++c) {
            m_inputOrder[c] = chunks[0]->handle == band.inputHandle(c) ? 0 : 1;
            if (chunks[m_inputOrder[c]]->handle != band.inputHandle(c))
                return false;
        }
        if (m_inputOrder[0] == m_inputOrder[1])
            return false;
    }
    return true;
}

// Every band a quiet switch over a settled composite of quiet terminals, all of one instance.
bool CAudioProcessSettledDynamicChain::recordLevels(CModProcessSwitch* const* bands, int32_t levels)
{
    m_environment = bands[0]->environment();
    m_processCount = 0;
    m_top = nullptr;
    for (int32_t k = 0; k < levels; ++k) {
        auto* composite = dynamic_cast<CAudioProcess*>(bands[k]->child());
        if (!composite || !composite->isSettled() || !bands[k]->isQuiet() ||
            composite->runOrder().count() + 2 > kMaxProcessesPerLevel)
            return false;
        m_processes[m_processCount++] = bands[k];
        m_processes[m_processCount++] = composite;
        for (CAudioProcessBase* process : composite->runOrder()) {
            auto* terminal = dynamic_cast<CAudioProcessTerminalBase*>(process);
            if (!terminal || !terminal->isQuiet())
                return false;
            m_processes[m_processCount++] = process;
            // The blend runs last: it reads every other child of the band.
            m_top = terminal;
        }
    }
    for (int32_t i = 0; i < m_processCount; ++i)
        if (m_processes[i]->environment() != m_environment)
            return false;
    return m_environment && m_top;
}

// The top band's blend sends the chain's output: its output of each band channel, by the channel's id.
bool CAudioProcessSettledDynamicChain::recordTopOutputs(CAudioProcessChunkHead* const* chunks)
{
    if (m_top->outputChunkCount() != 2)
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
    return false;
}

bool CAudioProcessSettledDynamicChain::run(CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks, int32_t count,
                                           int32_t n)
{
    if (!isKept() || !stands(ctx, chunks, count, n))
        return false;
    // What waits to run before the chain (the jobs that made its input) runs first, as it would have.
    ctx.waitJobs();
    const int scratchCount = Chain::scratchFor(ctx, m_records, m_levelCount);
    if (scratchCount < 0)
        return false;
    // The output and the blocks between groups of lanes, each both channels of a block.
    int32_t slots[3];
    for (int i = 0; i <= scratchCount; ++i) {
        slots[i] = ctx.allocSlot(2 * n * 8);
        if (CTRVEKBufferHandle::isNone(slots[i])) {
            for (int j = 0; j < i; ++j)
                ctx.releaseSlot(slots[j]);
            return false;
        }
    }
    const double* in[2] = {ctx.slotSamples(chunks[m_inputOrder[0]]->handle),
                           ctx.slotSamples(chunks[m_inputOrder[1]]->handle)};
    double* const out[2] = {ctx.slotSamples(slots[0]), ctx.slotSamples(slots[0]) + n};
    double* scratch[2] = {};
    for (int i = 0; i < scratchCount; ++i)
        scratch[i] = ctx.slotSamples(slots[1 + i]);
    Chain::runRecords(ctx, m_records, m_levelCount, n, in, out, scratch);
    for (int i = 1; i <= scratchCount; ++i)
        ctx.releaseSlot(slots[i]);
    emitTopOutputs(ctx, slots[0], n);
    advanceTimes(n);
    g_keptStepsRun.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// The top band's blend sends both halves of the output, as its own step sends its two outputs.
void CAudioProcessSettledDynamicChain::emitTopOutputs(CTRVEKContext& ctx, int32_t out, int32_t n)
{
    m_top->outputChunk(m_topOutputs[0])->handle = out;
    m_top->outputChunk(m_topOutputs[1])->handle = CTRVEKBufferHandle::advance(out, n);
    ctx.addRef(out);
    m_top->emitKeptOutputs();
}

void CAudioProcessSettledDynamicChain::advanceTimes(int32_t n)
{
    for (int32_t i = 0; i < m_processCount; ++i)
        m_processes[i]->advanceTime(n);
}

} // namespace zul
