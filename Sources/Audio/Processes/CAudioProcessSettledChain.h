#pragma once

#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Processes/CAudioProcessSettledStep.h"

#include <cstdint>

namespace zul {

class CAudioProcessTerminalBase;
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
class CAudioProcessSettledChain {
public:
    // A chain of more levels is not kept (the equalizer has at most 32 bands).
    static constexpr int32_t kMaxLevels = 32;

    void clear() { m_levelCount = 0; }
    bool isKept() const { return m_levelCount > 0; }
    // After a whole chained step of the switches: keeps what their steps did,
    // or nothing when a level did anything else.
    void record(CModProcessSwitch* const* bands, int32_t count);
    // One step of n samples of every level as kept, on the chunks of level
    // 0's input; false, with no level run, where anything changed or the
    // output slots cannot be had. The jobs waiting before the chain may have
    // run by then: they run before the levels' own steps all the same.
    bool run(CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks, int32_t count, int32_t n);

    // Steps run from a kept chain since the process started (relaxed; for tests).
    static uint64_t keptStepsRun();
    // Tests compare the kept chains with the levels' own steps: false runs every chain as before.
    static void allow(bool allowed);

private:
    struct Level {
        CModProcessSwitch* band;
        CAudioProcessTerminalBase* terminal;
        uint64_t generation;
        CAudioProcessSettledStep step;
        // The level's record in m_jobs, or null for a pass-through.
        CTRVEKJob* job;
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

    bool canRun(const CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks, int32_t count) const;
    bool hasInput(const CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks, int32_t count) const;
    bool levelCanRun(const CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks, int32_t k, bool anyArmed) const;
    static bool isStateArmed(const CTRVEKContext& ctx, const Level& level);
    LevelInput levelInput(CAudioProcessChunkHead* const* chunks, int32_t k) const;
    bool takeOutputSlots(CTRVEKContext& ctx, int32_t* outputs, int32_t n) const;
    int32_t fillJobs(CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks, const int32_t* outputs, int32_t n);
    void finishLevels(int32_t n);

    Level m_levels[kMaxLevels];
    int32_t m_levelCount = 0;
    int32_t m_jobCount = 0;
    CTRVEKJob m_jobs[kMaxLevels] = {};
    CTRVEKJob* m_jobList[kMaxLevels] = {};
};

} // namespace zul
