#pragma once

#include "Audio/FFT/Primitives/CSignalRunners.h"
#include "Audio/Kernels/CTRVEKDynamicBandRecord.h"
#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Processes/CAudioProcessClock.h"
#include "Audio/Processes/CAudioProcessSettledCounts.h"

#include <cstdint>

namespace zul {

class CAudioProcessHotLines;
class CAudioProcessBase;
class CAudioProcessTerminalBase;
struct CAudioProcessEnvironment;
class CModProcessSwitch;
class CTRVEKContext;
struct CAudioProcessChunkHead;

// A settled chain of dynamic bands (CAudioProcessStack's one chain of band
// switches, each child a dynamic band's composite, a static band or an off
// one) run from kept records. A dynamic band's step is its eight
// processes' steps: their queues, the modules' ten deferred jobs, which the
// kernels' planner then runs in lanes (CTRVEKDynamicBandChain); apart from
// those jobs no module changes anything of its own in a step that has no
// event, no fade and no glide. So after a queued step of the stack in
// which every band's processes were quiet and its deferred jobs were
// exactly the bands' jobs - a dynamic band's ten, each band the planner
// would run in lanes (no meter fed, steady filters), a static band's one
// pair job (CAudioProcessTerminalBase::describeSettledStep), nothing for an
// off band - each band reading the one before from the chain's input on,
// the chain keeps each dynamic band's record (CTRVEKDynamicBandRecord) and
// each static band's job. While nothing moves what those steps stood on
// (CAudioProcessSettledCounts: the instance's graph changes - wiring, a
// switch's child, every terminal's step generation, a reset - and its
// collector's deliveries - an event or a subscription for any process -
// the chain's channels, the step's count), a step runs the records straight
// into the lanes (CTRVEKDynamicBandChain::runRecords) and the static bands'
// jobs between them (CTRVEKContext::runJobChain): the chain's output goes
// out through the top band's terminal as its own step sends it, every
// process's time goes on, and no queue, pool record or band's intermediate
// buffer is touched. Those stay as the step that was kept left them: empty,
// released, the same for the bands' own steps that follow. Anything else
// runs the bands' steps.
class CAudioProcessSettledDynamicChain {
public:
    // A chain of more levels is not kept (the equalizer has at most 32 bands).
    static constexpr int32_t kMaxLevels = 32;
    // A band's processes: its switch, its composite or terminal and the composite's children (a meter's among them).
    static constexpr int32_t kMaxProcessesPerLevel = 10;

    // The scratch count goes too: a new record's bands find it afresh.
    void clear()
    {
        m_levelCount = 0;
        m_scratchRunner = -1;
    }
    bool isKept() const { return m_levelCount > 0; }
    // Lists what a kept step reads and writes of its own first: the filters'
    // and envelopes' state blocks, the static bands' job records and theirs,
    // and every band process's time.
    void collectHotLines(const CTRVEKContext& ctx, CAudioProcessHotLines& lines) const;
    // After a queued step of n samples of the switches on the chain's input
    // chunks (count of them): keeps the bands where the jobs deferred from
    // firstJob on are theirs as above, else nothing.
    void record(const CTRVEKContext& ctx, CModProcessSwitch* const* bands, int32_t levels,
                CAudioProcessChunkHead* const* chunks, int32_t count, int32_t firstJob, int32_t n);
    // One step of n samples of every band as kept, on the chunks of the
    // chain's input; false, with nothing done, where anything changed or
    // buffers cannot be had. The jobs waiting before the chain run first.
    bool run(CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks, int32_t count, int32_t n);

    // Steps run from kept records since the process started (relaxed; for tests).
    static uint64_t keptStepsRun();
    // Tests compare the kept chains with the bands' own steps: false runs every chain as before.
    static void allow(bool allowed);

private:
    // What a kept step runs in turn: a run of dynamic bands in lanes (their
    // records from firstRecord on), or a static band's job.
    struct Stage {
        int32_t firstRecord;
        int32_t recordCount;
        CTRVEKJob* job;
    };
    // Where a queued step's record has got to: the jobs it has read, the chain's channels as the band below left them.
    struct Cursor {
        CTRVEKJob* const* jobs;
        int32_t left;
        int32_t handles[2];
        int32_t n;
    };

    bool recordLevel(const CTRVEKContext& ctx, CModProcessSwitch& band, Cursor& at);
    bool recordDynamicBand(const CTRVEKContext& ctx, CModProcessSwitch& band, Cursor& at);
    bool recordStaticBand(CAudioProcessTerminalBase& terminal, Cursor& at);
    bool recordProcess(CAudioProcessBase* process);
    bool takesChannels(int32_t first, int32_t second, Cursor& at);
    bool recordTopOutputs(CAudioProcessChunkHead* const* chunks);
    bool stands(const CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks, int32_t count, int32_t n) const;
    bool isAnyStateArmed(const CTRVEKContext& ctx) const;
    // Runs the stages on the chain's input; the output's slot, or none where buffers cannot be had.
    int32_t runStages(CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks, int32_t n);
    // The buffers between the lanes' groups that the stages take (0 to 2), or -1 where some cannot run.
    int scratchCount(const CTRVEKContext& ctx);
    void runJob(CTRVEKContext& ctx, CTRVEKJob& job, const int32_t* in, int32_t out, int32_t n) const;
    void emitTopOutputs(CTRVEKContext& ctx, int32_t out, int32_t n);
    void advanceTimes(int32_t n);

    int32_t m_levelCount = 0;
    int32_t m_recordCount = 0;
    int32_t m_jobCount = 0;
    int32_t m_stageCount = 0;
    int32_t m_processCount = 0;
    const CAudioProcessEnvironment* m_environment = nullptr;
    // What the kept step stood on.
    CAudioProcessSettledCounts m_checked;
    // The chain's input chunk of each channel of the bands (0 the first, 1 the second).
    int32_t m_inputOrder[2] = {};
    // The top band's terminal (a dynamic band's blend) and its output of each channel.
    CAudioProcessTerminalBase* m_top = nullptr;
    int32_t m_topOutputs[2] = {};
    Stage m_stages[kMaxLevels];
    CTRVEKDynamicBandRecord m_records[kMaxLevels];
    CTRVEKJob m_jobs[kMaxLevels] = {};
    // scratchCount as found at the first step on the lanes' runner m_scratchRunner (-1: none yet),
    // forced or not as m_scratchForced says.
    int32_t m_scratchRunner = -1;
    bool m_scratchForced = false;
    int32_t m_scratch = 0;
    // The recorded processes' clocks, which every step moves on: read from
    // here, not through the processes, which a step need not touch otherwise.
    CAudioProcessClock* m_clocks[kMaxLevels * kMaxProcessesPerLevel] = {};
};

} // namespace zul
