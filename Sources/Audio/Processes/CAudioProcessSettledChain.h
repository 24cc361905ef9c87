#pragma once

#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Processes/CAudioProcessClock.h"
#include "Audio/Processes/CAudioProcessSettledCounts.h"
#include "Audio/Processes/CAudioProcessSettledStep.h"

#include <cstdint>

namespace zul {

class CAudioProcessHotLines;
class CAudioProcessTerminalBase;
struct CAudioProcessEnvironment;
class CModProcessSwitch;
class CTRVEKContext;
struct CAudioProcessChunkHead;

// A settled chain of band switches (CAudioProcessStack::runSwitchChain) as
// one job: after a step in which every switch's terminal child took the level
// below's outputs directly and did nothing but one pair job or a pass-through
// (CAudioProcessTerminalBase::describeSettledStep), the chain keeps what each
// level did, with job records of its own. While every terminal's step
// generation stands where it stood (nothing changed its modules, designs,
// channels or outputs) and every level could be chained as before, a step
// fills the kept records with the step's buffers and runs them together
// (CTRVEKContext::runJobChain): no job record from the pool, no reference
// per argument, no deferral, no per-band output check. Anything else, and
// a chain that cannot be kept, runs the levels' steps as before.
//
// What the levels' checks read (their queues, links, ports, flags, modules
// and channels) changes only through a level's own step, which runs only
// once the stack has cleared the chain, or through what moves the
// instance's graph changes (CAudioProcessEnvironment::graphChanges: wiring,
// queues, every terminal's step generation, a switch's child, a reset) or
// its collector's deliveries (an event or a subscription for any process).
// So once every level passed its checks whole, a step reads those two counts
// and the chain's input instead, and checks whole again when either moved,
// when a slot is armed or when the input's channels differ; that step also
// leaves alone what a step of the same count left as it is (the inputs the
// levels above the first take, their step counts, the outputs each level
// below the top releases at once).
class CAudioProcessSettledChain {
public:
    // A chain of more levels is not kept (the equalizer has at most 32 bands).
    static constexpr int32_t kMaxLevels = 32;

    void clear()
    {
        m_levelCount = 0;
        m_checked.valid = false;
    }
    bool isKept() const { return m_levelCount > 0; }
    // After a whole chained step of the switches: keeps what their steps did,
    // or nothing when a level did anything else.
    void record(CModProcessSwitch* const* bands, int32_t count);
    // One step of n samples of every level as kept, on the chunks of level
    // 0's input; false, with no level run, where anything changed or the
    // output slots cannot be had. The jobs waiting before the chain may have
    // run by then: they run before the levels' own steps all the same.
    bool run(CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks, int32_t count, int32_t n);
    // Lists what a kept step reads and writes of its own first: the job
    // records, their state blocks and those blocks' slot records, every
    // level's process times and record, and the top level's outputs.
    void collectHotLines(CAudioProcessHotLines& lines) const;

    // Steps run from a kept chain since the process started (relaxed; for tests).
    static uint64_t keptStepsRun();
    // Of those, the steps that stood on the whole checks of the step before (relaxed; for tests).
    static uint64_t standingStepsRun();
    // Tests compare the kept chains with the levels' own steps: false runs every chain as before.
    static void allow(bool allowed);

private:
    // What a checked step walks at every level, apart from what only the
    // checks read (m_steps): 16 levels in six cache lines.
    struct Level {
        CModProcessSwitch* band;
        CAudioProcessTerminalBase* terminal;
        // The terminal's and the band's clocks, which every step moves on:
        // read from here, not through the processes, each on a page of its own.
        CAudioProcessClock* clocks[2];
        // The level's record in m_jobs, or null for a pass-through.
        CTRVEKJob* job;
    };
    struct KeptStep {
        uint64_t generation;
        CAudioProcessSettledStep step;
    };
    // What the last step checked whole stood on; valid while the levels and
    // their modules take their inputs as a checked step relies on.
    struct Checked : CAudioProcessSettledCounts {
        bool valid = false;
    };
    // The two handles a level takes and the two it leaves for the next.
    struct Handles {
        int32_t first;
        int32_t second;
    };
    // Handles and their memory, carried from level to level by a checked step.
    struct Channels {
        Handles handles;
        void* data[2];
    };

    // How many levels ahead of fillJobs it asks for their modules' cache lines.
    static constexpr int32_t kPrefetchAhead = 4;

    void keepJobs();
    // Asks for the cache lines of level k's two modules that fillJobs reads
    // and writes, so that its walk over the levels finds them cached; changes
    // nothing. Always inlined: the compiler takes a call that only prefetches
    // for one without effect, and drops it.
    __attribute__((always_inline)) void prefetchModules(int32_t k) const;
    // The two channels a level takes: the chain's input at level 0, else the outputs the level below keeps.
    struct LevelInput {
        CAudioProcessChunkHead* heads[2];
    };

    bool canRun(const CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks) const;
    bool hasInput(const CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks, int32_t count) const;
    // The counts and the input the last step checked whole stood on stand.
    bool standsChecked(const CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks) const;
    Checked checkedNow(CAudioProcessChunkHead* const* chunks, int32_t n) const;
    // Whether each level's modules take the channels the level took, first to first (after takeChunks).
    bool takesInOrder(int32_t k, const LevelInput& input) const;
    bool levelCanRun(const CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks, int32_t k, bool anyArmed) const;
    static bool isStateArmed(const CTRVEKContext& ctx, const CAudioProcessSettledStep& step);
    LevelInput levelInput(CAudioProcessChunkHead* const* chunks, int32_t k) const;
    // outputs: one buffer per pair job, in the levels' order, for the fills and finishes below.
    bool takeOutputSlots(CTRVEKContext& ctx, int32_t* outputs, int32_t n) const;
    // fillJobs; false in *inOrder where a level's modules do not take its channels in order.
    int32_t fillJobs(CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks, const int32_t* outputs, int32_t n,
                     bool* inOrder);
    // fillJobs of a step that stands on the last checked one: the handles go
    // from level to level here, and only the top level's modules are written.
    int32_t fillCheckedJobs(CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks, const int32_t* outputs,
                            int32_t n);
    static Channels channelsAt(const CTRVEKContext& ctx, int32_t first, int32_t second);
    static Channels halvesOf(const CTRVEKContext& ctx, int32_t buffer, int32_t n);
    static void fillCheckedJob(CTRVEKJob& job, const Channels& output, const Channels& input, int32_t n);
    void holdTopOutputs(CTRVEKContext& ctx, Handles output);
    void fillJob(CTRVEKContext& ctx, CTRVEKJob& job, int32_t out, Handles input, int32_t n) const;
    void finishLevels(int32_t n);
    // finishLevels after fillCheckedJobs: the levels below the top release their jobs' outputs.
    void finishCheckedLevels(CTRVEKContext& ctx, const int32_t* outputs, int32_t n);
    void advanceTimes(int32_t n);

    // A checked step reads the first members up to the job records and
    // writes those; what only the whole checks read comes last.
    int32_t m_levelCount = 0;
    int32_t m_jobCount = 0;
    // Where the counts of the levels' instance are, or null where a chain is checked whole at every step.
    const CAudioProcessEnvironment* m_environment = nullptr;
    Checked m_checked;
    Level m_levels[kMaxLevels];
    CTRVEKJob* m_jobList[kMaxLevels] = {};
    CTRVEKJob m_jobs[kMaxLevels] = {};
    KeptStep m_steps[kMaxLevels];
};

} // namespace zul
