#pragma once

#include "Audio/Processes/CAudioModuleValue.h"
#include "Audio/Processes/CAudioProcessChannel.h"
#include "Audio/Processes/CAudioProcessLineBlock.h"
#include "Core/CCheckedObject.h"
#include "Core/CString.h"

#include <cstdint>

namespace zul {

class CAudioProcessDefBase;
class CAudioProcessHotLines;
class CAudioProcessTerminalBase;
class CTRVEKContext;
struct CAudioProcessEnvironment;

// One module instance of a terminal process: it computes the channels the
// terminal assigned to it (all of them, one group's or one channel) by
// submitting kernel jobs. A module class derives from this class and gives
// the terminal, through CAudioProcessTerminal<Module>:
//   regParams()      registers its parameters by key (registerParam);
//   update()         recomputes its state from its parameters (optional; the
//                    only place that reads them: while a crossfade runs, the
//                    old module goes on with what it read);
//   configure()      runs when its channels, sample rate or input latency
//                    were (re)assigned and when it replaces another instance
//                    for a crossfade (optional);
//   submitJobs(n)    sets the output of every channel for the next n samples:
//                    newOutput and a kernel job, or passInput.
// Modules live in the terminal's slots and pool and are reused: update and
// configure must leave nothing behind from an earlier use that matters.
// Every module starts at a cache line (see the members' order), in a block
// of the framework allocator's pool of its size (CAudioProcessLineBlock), not
// in the C runtime's heap among the processes: a terminal makes its modules
// right after itself, and there they put a band's terminal several KB from
// the next, a page each, though a settled chain's step reads a line or two of
// every terminal and none of their modules.
class CAudioModule : public CCheckedObject, public CAudioProcessLineBlock {
public:
    static constexpr int32_t kMaxChannels = 32;
    static constexpr int32_t kMaxParams = 32;

    CAudioModule();
    virtual ~CAudioModule();
    CAudioModule(const CAudioModule&) = delete;
    CAudioModule& operator=(const CAudioModule&) = delete;

    virtual void regParams();
    // Lists the lines of the module's own state that its steady step reads
    // (its terminal lists the module's first line and its outputs): by
    // default none.
    virtual void collectStateLines(CAudioProcessHotLines& lines) const;
    // The defaults that module classes hide with their own.
    void update() {}
    void configure() {}

    // ---- what module classes read and write

    CTRVEKContext& context() const { return *m_context; }
    CAudioProcessTerminalBase& owner() const { return *m_owner; }
    const CAudioProcessDefBase* definition() const { return m_definition; }
    CAudioProcessEnvironment* environment() const { return m_environment; }
    const CString* ownerName() const { return m_ownerName; }
    // The group whose parameter values the module reads: its channel's (per channel), its own (grouped), 0 (whole).
    int32_t groupIndex() const { return m_groupIndex; }
    // The channel id a per-channel module serves, else -1.
    int32_t channelIndex() const { return m_channelIndex; }
    int32_t elementIndex() const { return m_elementIndex; }
    double sampleRate() const { return m_sampleRate; }
    // The terminal's input latency when the channels were assigned.
    int32_t latencyAtAssignment() const { return m_latencyAtAssignment; }
    // Set while update runs after a new assignment or in a replacement instance: the time for lookups.
    bool isFullUpdate() const { return m_fullUpdate; }

    int32_t channelCount() const { return m_channelCount; }
    // The module's output channels are its first outputCount() channel
    // entries: one per assigned channel unless the module's update sets
    // fewer (a leveler joins its channels into one). A change of the count
    // rebuilds the terminal's outputs; a replacement instance with another
    // count takes over without a crossfade.
    int32_t outputCount() const { return m_outputCount < 0 ? m_channelCount : m_outputCount; }
    void setOutputCount(int32_t count) { m_outputCount = count; }
    // The current chunk of assigned channel k: its id, tag and the buffer from the step's first sample on.
    const CAudioProcessChunkHead& input(int32_t k) const { return **m_inputCells[k]; }
    int32_t inputHandle(int32_t k) const { return input(k).handle; }
    // Output channel k: id and tag of its input, its latency (the input latency
    // unless the module adds its own in update) and, during submitJobs, its buffer.
    CAudioProcessChannel& output(int32_t k) { return m_channels[k]; }
    const CAudioProcessChannel& output(int32_t k) const { return m_channels[k]; }

    // A new buffer of n samples as output k (one reference, handed to the terminal).
    int32_t newOutput(int32_t k, int32_t n);
    // Output k is the input buffer itself, by reference: no job, no copy.
    void passInput(int32_t k) { passHandle(k, inputHandle(k)); }
    // Output k is that buffer (another input's, for instance), by reference.
    void passHandle(int32_t k, int32_t handle);

    // Points value at the terminal's parameter of that key and remembers
    // where its changed mark is. A key the terminal does not have leaves
    // value without a view (values read as the fallback).
    void registerParam(int32_t key, CAudioModuleValue& value);
    // The value of the parameter at the module's group and element (group 0
    // or element 0 where the parameter is scoped so), fallback when there is none.
    double paramValue(const CAudioModuleValue& value, double fallback) const;
    // The current-chunk entry on another input port that matches the
    // module's channel k (same id and group, else the port's last of that
    // group), or null: read (*cell)->handle in submitJobs.
    CAudioProcessChunkHead* const* findSideInput(int32_t portNumber, int32_t k = 0) const;

private:
    friend class CAudioProcessTerminalBase;

    void markAllChanged();
    void clearUpdateMarks();

    // What a step reads comes first and together (a graph step is bound by
    // memory latency): modules start at a cache line, and the owner, the
    // context, the channel count and the first channels' input cells share
    // the first; the first channels' outputs begin the sixth, behind the
    // input cells and a few members that only preparing reads.
    CAudioProcessTerminalBase* m_owner = nullptr;
    CTRVEKContext* m_context = nullptr;
    int32_t m_channelCount = 0;
    // -1: as many as the channels.
    int32_t m_outputCount = -1;
    CAudioProcessChunkHead* const* m_inputCells[kMaxChannels] = {};
    const CString* m_ownerName = nullptr;
    const CAudioProcessDefBase* m_definition = nullptr;
    CAudioProcessEnvironment* m_environment = nullptr;
    int32_t m_groupIndex = 0;
    int32_t m_channelIndex = -1;
    CAudioProcessChannel m_channels[kMaxChannels];
    int32_t m_elementIndex = 0;
    bool* m_changedMarks[kMaxParams] = {};
    bool m_channelsValid = false;
    bool m_fullUpdate = false;
    bool m_needsUpdate = false;
    int32_t m_assignedChannelCount = 0;
    double m_rateAtAssignment = 0.0;
    int32_t m_latencyAtAssignment = 0;
    double m_sampleRate = 0.0;
};

} // namespace zul
