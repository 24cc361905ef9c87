#pragma once

#include "Audio/Processes/CAudioModuleParam.h"
#include "Audio/Processes/CAudioModuleSlotList.h"
#include "Audio/Processes/CAudioProcessBase.h"
#include "Core/CArray.h"

#include <atomic>
#include <cstdint>

namespace zul {

class CAudioModule;
struct CAudioProcessParamRef;
struct CAudioProcessSettledStep;

// A leaf of the process graph that does signal work itself, through module
// instances of one class (see CAudioProcessTerminal<Module>): one for the
// whole input, one per channel group or one per channel, as the definition
// says. The terminal binds the definition's parameters and hands them to
// its modules by key, updates the modules whose parameters changed (in
// place, or through a fresh module crossfaded with the old one when the
// change is smooth), registers the modules' channels as its output and
// recycles modules through a pool.
//
// Single-threaded like every process: init and destruction on the building
// thread, prepare and processBlock on the graph's thread.
class CAudioProcessTerminalBase : public CAudioProcessBase {
public:
    // A requested input channel: its channel id and channel tag (group).
    struct PortKey {
        int32_t channelId;
        int32_t channelTag;
    };

    ~CAudioProcessTerminalBase() override;

    CError* init() override;
    void reset() override;
    void prepare() override;
    void processBlock() override;
    // The base's lines, then what a step reads of its own modules: the run
    // list and, of each module it runs, the first line and its first
    // output's (a terminal in a kept chain is not walked: the chain lists
    // what its step reads instead).
    void collectHotLines(CAudioProcessHotLines& lines) const override;
    // What a kept chain's top level reads of it to send its outputs on: its head and its channel list.
    void collectEmitLines(CAudioProcessHotLines& lines) const;
    // One step of n samples on chunks that would be queued on link (see
    // canTakeChunks); false, having done nothing, when they cannot be taken.
    // keep: the outputs stay in outputChunks() for the caller, not emitted.
    bool runOnChunks(CAudioProcessChunkHead* const* chunks, int32_t count, const CAudioProcessQueueList* link,
                     int32_t n, bool keep);
    // The outputs a kept step left, in output channel order (their handles
    // hold the step's buffers, kNone where a channel made none); count() of them.
    int32_t outputChunkCount() const { return m_channelListCount; }
    CAudioProcessChunkHead* outputChunk(int32_t index) const { return m_channelList[index]; }
    // The list of the output channels itself (for the hot lines' tests).
    const CAudioProcessChannel* const* outputChannelList() const { return m_channelList; }
    // What a kept step left goes out as a step's outputs do after all.
    void emitKeptOutputs() { emitOutputs(stepCount()); }
    // What a kept step left is released (its reader has read it).
    void releaseKeptOutputs();
    // Moves, to a number no terminal had before, with every change of the
    // modules, their channels, designs, run list or outputs (init, prepare,
    // reset and what they call), and the instance's graph changes with it
    // (CAudioProcessEnvironment::graphChanges): while it stands, a step does
    // what the step before it did.
    uint64_t stepGeneration() const { return m_stepGeneration; }
    // After a step: that step as one pair job or a pass-through of two modules
    // (see CAudioProcessSettledStep); false where it did anything else, as
    // for every terminal but those that say so.
    virtual bool describeSettledStep(CAudioProcessSettledStep& step) const;

    // Writes the view of the parameter of that key to *view; an unknown key
    // (or one beyond a module's 32 marks) logs and writes null.
    virtual void regModuleParam(int32_t key, const CAudioProcessParamRef** view);
    // For each key, the current-chunk entry of the port's channel with that
    // id and tag, or null; with one key, the port's last channel of that tag
    // when no channel has both. Every entry is null when the port is absent.
    virtual void findPortLinks(CAudioProcessChunkHead* const** cells, const PortKey* keys, int32_t count,
                               int32_t portNumber) const;

    // Gives every module its channels of the main port and reconfigures
    // the modules whose channel count, sample rate or input latency changed.
    void assignChannels();
    void buildModuleRunList();
    // Output channels and queues from the modules' channels.
    void bindModuleOutputs();

    // ---- state (tests and module classes read it)
    double xfadeLength() const { return m_xfadeLength; }
    // Samples, from the last prepare step.
    int32_t fadeLength() const { return m_fadeLength; }
    int32_t moduleParamCount() const { return m_params.count(); }
    const CAudioModuleParam& moduleParam(int32_t index) const { return m_params[index]; }
    const CAudioModuleSlotList& slots() const { return m_slots; }
    // Null-terminated.
    CAudioModule* const* runList() const { return m_runList.data(); }
    int32_t runListCount() const { return m_runListCount; }
    int32_t poolCount() const { return m_pool.count(); }
    int32_t crossFadingCount() const { return m_fadingSlots.count(); }

protected:
    // What the template gives of its module class.
    virtual CAudioModule* newModule() = 0;
    virtual void updateModule(CAudioModule& module) = 0;
    virtual void configureModule(CAudioModule& module) = 0;
    virtual void runModule(CAudioModule& module, int32_t n) = 0;

private:
    enum class Layout { Whole, Grouped, PerChannel };

    Layout layout() const;
    void noteStepChange();
    void bindModuleParams();
    // ---- prepare
    void rebuildForInput();
    void rebuildSlots();
    void rebuildGroupSlots(const int32_t* keys, const int32_t* tags, int32_t count, bool byChannel);
    void applyParamChanges();
    void finishFades();
    void endAllFades();
    bool startFade(CAudioModuleSlot& slot);
    void rebuildChannelList();
    // ---- modules
    CAudioModule* takeModule();
    // A slot at index with a module for that group and channel; false when out of memory.
    bool addSlot(int32_t index, int32_t groupIndex, int32_t channelIndex);
    void poolModule(CAudioModule* module);
    void updateNow(CAudioModule& module);
    // ---- processing
    // The modules, the crossfades and (unless kept) the outputs of one step of n samples.
    void runStep(int32_t n, bool keep = false);
    void runFade(CAudioModuleSlot& slot, int32_t n);
    void emitOutputs(int32_t n);

    // What a step reads, at a cache line of its own and in two lines: the
    // run list (inline for the common one or two modules and its null), the
    // fading slots, the counts and the first entries of the channel list. The
    // generation, the count and the first entries of the channel list share
    // the second line: a settled band chain reads them of every band.
    alignas(kCacheLine) CArray<CAudioModule*, 3> m_runList;
    CArray<CAudioModuleSlot*, 2> m_fadingSlots;
    uint64_t m_stepGeneration = 0;
    int32_t m_channelListCount = 0;
    int32_t m_runListCount = 0;
    bool m_outputsDirty = false;
    bool m_channelListDirty = false;
    bool m_runListDirty = false;
    CAudioProcessChannel* m_channelList[kMaxOutputChannels] = {};
    CAudioModuleSlotList m_slots;
    CArray<CAudioModule*, 8> m_pool;
    int32_t m_fadeLength = 0;
    double m_xfadeLength = 0.015;
    static std::atomic<uint64_t> s_generations;
    // Sized once in init: the bindings keep the addresses of its entries.
    CArray<CAudioModuleParam, 2> m_params;
};

} // namespace zul
