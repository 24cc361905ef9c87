#pragma once

#include "Audio/Kernels/CTRVEKDynamicBandRecord.h"
#include "Audio/Processes/CAudioProcessSettledCounts.h"

#include <cstdint>

namespace zul {

class CAudioProcessBase;
class CAudioProcessTerminalBase;
struct CAudioProcessEnvironment;
class CModProcessSwitch;
class CTRVEKContext;
struct CAudioProcessChunkHead;

// A settled chain of dynamic bands (CAudioProcessStack's one chain of band
// switches, each child a dynamic band's composite) run from kept records.
// A dynamic band's step is its eight processes' steps: their queues, the
// modules' ten deferred jobs, which the kernels' planner then runs in lanes
// (CTRVEKDynamicBandChain); apart from those jobs no module changes
// anything of its own in a step that has no event, no fade and no glide.
// So after a queued step of the stack in which every band's processes
// were quiet and its deferred jobs were exactly the bands' jobs, each band
// reading the one before from the chain's input on, and each the planner
// would run in lanes (no meter fed, steady filters), the chain keeps each
// band's record (CTRVEKDynamicBandRecord). While nothing moves what those
// steps stood on - the instance's graph changes
// (CAudioProcessEnvironment::graphChanges: wiring, a switch's child, every
// terminal's step generation, a reset) and its collector's deliveries (an
// event or a subscription for any process), the chain's channels, the
// step's count - a step runs the records straight into the lanes
// (CTRVEKDynamicBandChain::runRecords): the last band's output goes out
// through the top band's blend as its own step sends it, every process's
// time goes on, and no queue, job record or intermediate buffer is touched.
// Those stay as the step that was kept left them: empty, released, the same
// for the bands' own steps that follow. Anything else runs the bands' steps.
class CAudioProcessSettledDynamicChain {
public:
    // A chain of more levels is not kept (the equalizer has at most 32 bands).
    static constexpr int32_t kMaxLevels = 32;
    // A band's processes: its switch, its composite and the composite's children (a meter's among them).
    static constexpr int32_t kMaxProcessesPerLevel = 10;

    void clear() { m_levelCount = 0; }
    bool isKept() const { return m_levelCount > 0; }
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
    bool recordLevels(CModProcessSwitch* const* bands, int32_t levels);
    bool recordBands(const CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks, int32_t firstJob, int32_t levels);
    bool recordTopOutputs(CAudioProcessChunkHead* const* chunks);
    bool stands(const CTRVEKContext& ctx, CAudioProcessChunkHead* const* chunks, int32_t count, int32_t n) const;
    bool isAnyStateArmed(const CTRVEKContext& ctx) const;
    void emitTopOutputs(CTRVEKContext& ctx, int32_t out, int32_t n);
    void advanceTimes(int32_t n);

    int32_t m_levelCount = 0;
    int32_t m_processCount = 0;
    const CAudioProcessEnvironment* m_environment = nullptr;
    // What the kept step stood on.
    CAudioProcessSettledCounts m_checked;
    // The chain's input chunk of each band channel (0 left, 1 right).
    int32_t m_inputOrder[2] = {};
    // The top band's blend and its output of each band channel.
    CAudioProcessTerminalBase* m_top = nullptr;
    int32_t m_topOutputs[2] = {};
    CTRVEKDynamicBandRecord m_records[kMaxLevels];
    CAudioProcessBase* m_processes[kMaxLevels * kMaxProcessesPerLevel] = {};
};

} // namespace zul
