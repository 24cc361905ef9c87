#pragma once

#include "Audio/Params/CAudioParamEventBatch.h"
#include "Audio/Processes/CAudioProcessChannel.h"
#include "Audio/Processes/CAudioProcessClock.h"
#include "Audio/Processes/CAudioProcessConnection.h"
#include "Audio/Processes/CAudioProcessLineBlock.h"
#include "Audio/Processes/CAudioProcessLink.h"
#include "Audio/Processes/CAudioProcessParamBinding.h"
#include "Audio/Processes/CAudioProcessPort.h"
#include "Audio/Processes/CAudioProcessTimedFlag.h"
#include "Core/CArray.h"
#include "Core/CCheckedObject.h"
#include "Core/CMap.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"

#include <cstdint>

namespace zul {

class CAudioEnv;
class CAudioGraphArena;
class CAudioParam;
class CAudioParamAllocDef;
class CAudioProcessDefBase;
class CAudioProcessDelayItem;
class CAudioProcessHotLines;
class CAudioProcessLink;
class CAudioProcessPort;
class CError;
class CTRVEKContext;
struct CAudioParamSubscriber;
struct CAudioProcessChunk;
struct CAudioProcessEnvironment;
struct CAudioProcessForward;
struct CAudioProcessParamRef;
struct CAudioProcessQueueList;
class CAudioProcessChunkQueue;

// A node of the audio process graph. Samples travel between processes as
// chunks (a buffer handle of the kernel context and a count) in one ring per
// channel and connection, by reference: a producer takes one slot reference
// per connection that receives a chunk. A step takes what every input can
// deliver, brings the input side up to date (links, formats, time gaps,
// latencies), applies due parameter events and lets the subclass work on
// that many samples, then consumes them.
//
// Single-threaded: everything runs on the thread that drives the graph.
// Wiring beyond the fixed limits (connections, output channels, forwards) is
// refused with an error, so a damaged description cannot overrun them.
// Every process starts at a cache line (see the members' order).
// A project's steps read a few lines of each of thousands of processes, so
// how densely processes lie decides how many pages (data TLB entries) the
// steps touch: what is sized for the worst case and read only while wiring
// lives out of line, and processes come from the framework allocator's pool
// of their size (CAudioProcessLineBlock), side by side with the others of
// that size, not from the C runtime's heap among whatever was made between.
class CAudioProcessBase : public CCheckedObject, public CAudioProcessLineBlock {
public:
    static constexpr size_t kCacheLine = kLine;
    static constexpr int32_t kMaxConnections = 16;
    static constexpr int32_t kMaxOutputChannels = 32;
    static constexpr int32_t kNoStep = 99999999;
    static constexpr int32_t kTimedFlagBlock = 32;
    static constexpr int32_t kMaxTimedFlagBlocks = 32;
    static constexpr int32_t kKeyWordBlock = 16;
    static constexpr int32_t kMaxKeyWordBlocks = 16;

    CAudioProcessBase();
    virtual ~CAudioProcessBase();
    CAudioProcessBase(const CAudioProcessBase&) = delete;
    CAudioProcessBase& operator=(const CAudioProcessBase&) = delete;

    virtual CError* init();
    // Drops all queued input and delay state.
    virtual void reset();
    // Called once the due parameter events of a step are applied.
    virtual void prepare();
    // Runs the process on the input available now.
    virtual void processBlock();
    // Lists the lines this process's step reads first (prefetchStep's, its
    // output queues' and its first link's queue with their rings' current
    // records), and a process with children theirs after, in run order.
    virtual void collectHotLines(CAudioProcessHotLines& lines) const;
    // The process's first lines, which every step reads: its ports, queues and time.
    void collectHeadLines(CAudioProcessHotLines& lines) const { collectHeadLines(lines, kHeadLines); }
    // Removes every output connection, forgets the output children and lets
    // go of everything the input ports forward to.
    virtual void disconnectAll();
    virtual void bindParams();
    // As its parameters now stand, its step passes every chunk of its one
    // input on unchanged, to the same channel, by reference and at no latency
    // (an M/S coder with no pair assigned, an empty sequence, a router whose
    // routes keep its input's channels): while it stays so, its composite may
    // wire its input straight to where its output goes and leave it out of
    // the run order (CAudioProcess). Only an event can change that, and, where
    // it holds only for the input's layout (passesOnlyThisLayout), a new layout.
    virtual bool passesInputThrough() const { return false; }
    // Of a kind whose passesInputThrough can hold: its composite watches it.
    bool mayPassInputThrough() const { return m_passThrough != PassThrough::never; }
    bool passesOnlyThisLayout() const { return m_passThrough == PassThrough::thisLayout; }
    // An event or timed flag waits for the process's step.
    bool hasQueuedWork() const { return m_timedWork || !m_events.isEmpty() || m_timedFlagHead; }

    // ---- creation: what the creating definition sets before init

    void setEnvironment(CAudioProcessEnvironment* environment);
    void setContext(CTRVEKContext* context) { m_context = context; }
    void setFullName(const CString* fullName) { m_fullName = fullName; }
    // The definition stays opaque here; the few of its flags that the base
    // reads while processing are copied in.
    void setDefinition(const CAudioProcessDefBase* definition, bool isWeightedInput, bool isGroup0, bool isElement0);
    void setCreationFlags(bool useAllParamGroups, bool groupBound, bool useAllParamElements, bool useTimeShift);
    void setIndices(int32_t groupIndex, bool forcePlain, int32_t elementIndex);
    void setProcessTime(double time) { m_clock->time = time; }
    // What a settled band chain must see checked anew changed here (see
    // CAudioProcessEnvironment::graphChanges): wiring, queues, a terminal's
    // modules or outputs, a switch's child.
    void noteGraphChange();
    // Where this process's new records come from (CAudioGraphArena), or null: the heap.
    CAudioGraphArena* graphArena() const;

    // ---- wiring (on the source)

    // The port of that number, made (inactive, empty) when there is none.
    CAudioProcessPort* portRecord(int32_t number);
    CAudioProcessPort* findPort(int32_t number) const;
    // A connection to destination's port; refused beyond kMaxConnections.
    CError* connect(CAudioProcessBase* destination, int32_t destinationPort, int32_t sourcePort);
    void disconnect(CAudioProcessBase* destination, int32_t destinationPort, int32_t sourcePort);
    // Forwards what arrives at ownPort to destination's port; refused beyond a port's forward limit.
    CError* linkOutput(int32_t ownPort, CAudioProcessBase* destination, int32_t destinationPort);
    void unlinkOutput(int32_t ownPort, CAudioProcessBase* destination, int32_t destinationPort);
    // A container's output child serves the container's connections.
    CError* addChild(CAudioProcessBase* child);
    void removeChild(CAudioProcessBase* child);
    void rebuildForwardList();

    // ---- output format (producers)

    void setOutputSampleRate(double rate) { m_outputSampleRate = rate; }
    void clearOutputChannels() { m_outputChannelCount = 0; }
    // One more output channel; refused beyond kMaxOutputChannels or for an
    // id outside 0..32 (or one already present).
    CError* addOutputChannel(int32_t channelId, int32_t channelTag, int32_t latency);
    // Every connection gets a new queue of the output format.
    void openOutputQueues();
    // Queues count samples of handle on the channel's ring of every
    // connection, one slot reference each; the caller keeps its own.
    void emitChunk(int32_t channelId, int32_t handle, int32_t count);
    // emitChunk taking over the caller's reference (the last connection gets
    // it, none releases it): a single connection touches no reference count.
    void emitOwnedChunk(int32_t channelId, int32_t handle, int32_t count);

    // ---- the processing step

    // Inline for the common cached step, one link whose channels fill the
    // one port in order and nothing due (as consumeInputs): every step of
    // every process begins here. Reading the link again in the general form
    // gives the same, readCurrent only notes the current chunks.
    bool prepareInputs()
    {
        CAudioProcessLink* const* links = m_activeLinks.data();
        if (!m_inputCacheValid || m_identityCount < 0 || !links[0] || links[1])
            return prepareEveryInput();
        CAudioProcessLink& link = *links[0];
        const int32_t available = link.readCurrent();
        if (available <= 0 || hasStepInputWork())
            return prepareEveryInput();
        beginIdentityStep(link, available);
        return true;
    }
    bool gatherInputs();
    bool updateInputLinks();
    void alignLinkTimes();
    void updateDelays(bool rateChanged);
    void updateLinkDelays(CAudioProcessLink& link, bool rateChanged);
    static bool isReadingGap(CAudioProcessLink& link, const CAudioProcessChunkQueue& queue, int32_t e);
    void delayChannel(CAudioProcessLink& link, int32_t e, bool rateChanged);
    void runDelay(CAudioProcessDelayItem* item);
    void applyParamEvents();
    // passOn false: the port's chunks are not written to its forwards (a
    // step of the process behind the forward has taken them directly).
    // Inline for the common cached step, one link and nothing to pass on:
    // every step of every process ends here, and at small host blocks the
    // call and its saved registers cost as much as the link's consume.
    bool consumeInputs(bool passOn = true)
    {
        CAudioProcessLink* const* links = m_activeLinks.data();
        if (m_inputCacheValid && !(passOn && m_hasForwards) && links[0] && !links[1])
            return links[0]->consume(m_stepCount);
        return consumeEveryInput(passOn);
    }
    // One step of a process that only passes its input on to where its one
    // port forwards (an empty sequence), when it is quiet and its one link's
    // consume pops the chunks whole: what prepareInputs, advanceTime and
    // consumeInputs would do, in one pass, with each forwarded chunk's
    // reference moved to the last forward (the link is the chunk's one
    // reader and keeps no hold on it) instead of one added for that forward
    // and the link's released. False when the step is not such a one: nothing of it
    // is done, and the general step follows. drained: consumeInputs' result.
    bool passOnQuietStep(bool& drained);
    // Whether a step of this process may read its one input straight from
    // chunks (one per channel, in its port's channel order) that would
    // otherwise be queued on link, instead of from its own queue: while the
    // input cache holds and nothing is due (no event, timed flag, delay, new
    // or finished link), and the caller knows that queue to be link's only
    // one and empty, the chunks are what the queue would deliver, and a step
    // reads them alike.
    bool canTakeChunks(CAudioProcessChunkHead* const* chunks, int32_t count, const CAudioProcessQueueList* link) const;
    // canTakeChunks but for the chunks' buffers, which the caller fills before the step.
    // Inline, as soleInputQueues: a settled band chain asks both of every level at every step.
    bool canTakeChannels(CAudioProcessChunkHead* const* chunks, int32_t count, const CAudioProcessQueueList* link) const
    {
        if (!link || soleInputQueues() != link)
            return false;
        const CAudioProcessPort& port = *m_ports[0];
        if (port.channelCount != count)
            return false;
        for (int32_t k = 0; k < count; ++k)
            if (port.channels[k].channelId != chunks[k]->channelId ||
                port.channels[k].channelTag != chunks[k]->channelTag)
                return false;
        return true;
    }
    // A step of n samples begins on those chunks (after canTakeChunks).
    void takeChunks(CAudioProcessChunkHead* const* chunks, int32_t n)
    {
        CAudioProcessPort& port = *m_ports[0];
        for (int32_t k = 0; k < port.channelCount; ++k)
            port.currentChunks[k] = chunks[k];
        m_stepCount = n;
    }
    // Nothing is due at the next step: the input cache holds, and no event,
    // timed flag, delay, new or finished link waits.
    bool isQuiet() const
    {
        return m_inputCacheValid && !m_timedWork && m_inputChangeCount == 0 && m_discontinuityCount == 0 &&
               !m_hasDelayItems;
    }
    // The queues of the one active link of a quiet process, else null.
    const CAudioProcessQueueList* soleInputQueues() const
    {
        // With the cache valid the active links are every link of every port.
        if (!isQuiet() || m_ports.count() != 1)
            return nullptr;
        CAudioProcessLink* const* links = m_activeLinks.data();
        return links[0] && !links[1] ? &links[0]->queueList : nullptr;
    }
    // Asks for the cache lines a step reads first: the process's own three,
    // its first active link's reader line and its one port's first line. A
    // composite issues it for the next process of its run order while the
    // one before runs; changes nothing, and loads only from those lines.
    // Always inlined: the compiler takes a call that only prefetches for one
    // without effect, and drops it.
    __attribute__((always_inline)) void prefetchStep() const
    {
        const char* self = reinterpret_cast<const char*>(this);
        __builtin_prefetch(self);
        __builtin_prefetch(self + kCacheLine);
        __builtin_prefetch(self + 2 * kCacheLine);
        if (!m_activeLinks.isEmpty())
            __builtin_prefetch(reinterpret_cast<const char*>(m_activeLinks.data()[0]) + kCacheLine);
        if (m_ports.count() == 1)
            __builtin_prefetch(m_ports[0]);
    }
    // A reader that takes fewer samples than the step offers (the rest stays
    // queued for its next step) shortens the step before consumeInputs.
    void limitStep(int32_t count)
    {
        if (count < m_stepCount)
            m_stepCount = count;
    }
    // An input fed from outside the graph; the feeder opens its queues on
    // the returned list and writes chunks into the newest one.
    CAudioProcessQueueList* addExternalInput(int32_t portNumber, int32_t sourcePort, double time);

    // ---- parameters

    // Subscribes ref to the parameter at path; false when the collector gave no subscription.
    bool subscribeParam(const CString& path, CAudioProcessParamRef& ref, bool everyElement, bool everyGroup);
    double getBoundParamValue(const CAudioProcessParamRef& ref, double defaultValue) const;
    // A binding keyed by the parameter (or a private key); null when out of memory.
    CAudioProcessParamBinding* addBinding(const void* key, CAudioParam* param, uint32_t* changeFlags);
    CAudioProcessParamBinding* findBinding(const void* key) const;
    // Binds the parameter of one allocation of the process's definition and
    // points *view at the binding, which the process reads its values from.
    // A published parameter (one that is stored or renamed) follows the
    // collector's renames and receives its changes; any other is private to
    // the process and keeps its definition's values.
    void bindParam(const CAudioParamAllocDef& allocation, const CAudioProcessParamRef** view, uint32_t* changeFlags);
    // bindParam on the definition's allocation of that index; nothing when there is none.
    void bindParamByIndex(int32_t index, const CAudioProcessParamRef** view, uint32_t* changeFlags);
    // A word whose address keys a private binding; null beyond the pool.
    uint32_t* takeKeyWord();
    // The collector's rename of path is given back at teardown.
    void keepRename(const CString& path);
    // The flag byte becomes 1 in the step that reaches time; false when the pool is used up.
    bool addTimedFlag(double time, bool* flag);
    // Every pending flag is dropped without being set; the timed work left is the queued events.
    void dropTimedFlags();
    CAudioParamEventBatch& eventQueue() { return m_events; }
    // Raised when an event reaches the queue (the collector's subscriptions do it).
    bool* timedWorkFlag() { return &m_timedWork; }

    // ---- state

    CTRVEKContext* context() const { return m_context; }
    CAudioEnv* audioEnv() const { return m_audioEnv; }
    CAudioProcessEnvironment* environment() const { return m_environment; }
    bool isGroupBound() const { return m_groupBound; }
    const CAudioProcessDefBase* definition() const { return m_definition; }
    const CString* fullName() const { return m_fullName; }
    bool hasOwnPorts() const { return m_ownPorts; }
    int32_t groupIndex() const { return m_groupIndex; }
    int32_t elementIndex() const { return m_elementIndex; }
    int32_t stepCount() const { return m_stepCount; }
    double processTime() const { return m_clock->time; }
    void advanceTime(int32_t samples) { m_clock->time += samples / m_clock->inputRate; }
    double inputSampleRate() const { return m_clock->inputRate; }
    // Its time and input rate, for a kept chain that moves them on without the process.
    CAudioProcessClock* clock() const { return m_clock; }
    double samplePeriod() const { return m_samplePeriod; }
    int32_t maxInputLatency() const { return m_maxInputLatency; }
    double timeShift() const { return m_timeShift; }
    // The bound below which events were due in the last applyParamEvents.
    double stepEndTime() const { return m_stepEndTime; }
    bool inputChanged() const { return m_inputChanged; }
    bool inputCacheValid() const { return m_inputCacheValid; }
    int32_t discontinuityCount() const { return m_discontinuityCount; }
    int32_t portCount() const { return m_ports.count(); }
    CAudioProcessPort* port(int32_t index) const { return m_ports[index]; }
    CAudioProcessPort* mainPort() const { return m_mainPort; }
    int32_t connectionCount() const { return m_connectionCount; }
    const CAudioProcessConnection& connection(int32_t index) const { return m_connections[index]; }
    CAudioProcessChunkQueue* outputQueue(int32_t index) const { return m_outputQueues[index]; }
    int32_t childCount() const { return m_children.count(); }
    double outputSampleRate() const { return m_outputSampleRate; }
    int32_t outputChannelCount() const { return m_outputChannelCount; }
    const CAudioProcessChannel& outputChannel(int32_t index) const { return m_outputChannels[index]; }
    // Null-terminated.
    CAudioProcessDelayItem* const* delayItems() const { return m_delayItems.data(); }
    // Some channel of its input runs through a delay line.
    bool hasDelayItems() const { return m_hasDelayItems; }
    bool paramsChanged() const { return m_paramsChanged; }

protected:
    // Containers pass their input on to their output children.
    void clearOwnPorts() { m_ownPorts = false; }
    // A kind that overrides passesInputThrough says so at construction, and
    // whether what it says holds for every layout of its input or for this one.
    enum class PassThrough : uint8_t { never, everyLayout, thisLayout };
    void allowPassInputThrough(PassThrough kind) { m_passThrough = kind; }
    // The head's lines; the last holds what a process that sends chunks of
    // its own reads to send them.
    static constexpr int32_t kHeadLines = 3;
    // collectHotLines's lines of the process's own, of its head the first
    // headLines: a container whose children send the chunks never reads the
    // head's last line.
    void collectBaseLines(CAudioProcessHotLines& lines, int32_t headLines) const;
    void collectHeadLines(CAudioProcessHotLines& lines, int32_t headLines) const;

private:
    void collectListLines(CAudioProcessHotLines& lines) const;
    struct ForwardTriple {
        CAudioProcessChunkQueue** queue;
        CAudioProcessChunkHead** chunks;
        int32_t* channelCount;
    };
    struct SlotPair {
        CAudioProcessChunk** source;
        CAudioProcessChunkHead** target;
    };
    // The pools of timed flags and key words grow a block at a time, each
    // block naming the one before it: a chain instead of a table of every
    // block the limits allow keeps the process small (see the members).
    struct TimedFlagBlock {
        TimedFlagBlock* previous;
        CAudioProcessTimedFlag flags[kTimedFlagBlock];
    };
    struct KeyWordBlock {
        KeyWordBlock* previous;
        uint32_t words[kKeyWordBlock];
    };

    CAudioProcessLink* newLink(CAudioProcessBase* destination, int32_t destinationPort, int32_t sourcePort,
                               double difference);
    void noteTimeDifference(CAudioProcessBase* destination, double difference);
    void removeConnectionAt(int32_t index);
    static void deactivateLink(CAudioProcessBase* destination, int32_t destinationPort,
                               const CAudioProcessQueueList* list);
    int32_t findConnection(const CAudioProcessBase* destination, int32_t destinationPort, int32_t sourcePort) const;
    CAudioProcessChunkQueue* openForwardQueue(CAudioProcessForward& forward, const CAudioProcessPort& port);
    // Reads one link as a step begins; false when an active link has nothing.
    bool readLink(CAudioProcessLink& link);
    // Brings the input side up to date when it changed, applies due events and runs the delays.
    void updateStepInputs();
    // Whether a step has any of that to do: most steps of a settled graph have none,
    // and at small host blocks the call alone costs more than the test.
    bool hasStepInputWork() const { return m_inputChangeCount > 0 || m_timedWork || m_hasDelayItems; }
    // The uncached path: every port channel's chunk, mixing channels of several sources.
    void assignPortChunks();
    void rebuildPortChannels(CAudioProcessPort& port, bool& firstLink, bool& singleSource, bool& changed);
    void rebuildInputCache();
    // m_identityTarget and m_identityCount from the slot pairs.
    void noteIdentityPairs();
    int32_t mixSources(CAudioProcessChunk** const* slots, int32_t count);
    // prepareInputs beyond its inline step: several links, changes, due work, an uncached input.
    bool prepareEveryInput();
    // A cached step of the n samples readCurrent gave on the one link, whose channels fill the port in order.
    void beginIdentityStep(CAudioProcessLink& link, int32_t n)
    {
        link.available = n;
        m_stepCount = n;
        for (int32_t k = 0; k < m_identityCount; ++k)
            m_identityTarget[k] = link.currentChunks[k];
    }
    // consumeInputs beyond its inline step: forwards, several links, an uncached input.
    bool consumeEveryInput(bool passOn);
    void forwardChunks(CAudioProcessPort& port, int32_t n);
    // forwardChunks from the forward triples, for every port at once.
    void forwardCachedChunks(int32_t n);
    void forwardTo(CAudioProcessChunkQueue& queue, CAudioProcessChunkHead* const* chunks, int32_t channelCount,
                   int32_t n);
    // forwardTo of the link's current chunks, which its next consume pops
    // whole: a chunk that holds a reference hands it to the forward.
    void handChunksOver(CAudioProcessChunkQueue& queue, CAudioProcessLink& link, int32_t channelCount, int32_t n);
    // m_passesOnQuietly from the cache and the forwards, after every change of either.
    void notePassOn();
    // emitChunk and emitOwnedChunk for an output of several connections (or none).
    void emitChunkToEach(int32_t channelId, int32_t handle, int32_t count);
    void emitOwnedChunkToEach(int32_t channelId, int32_t handle, int32_t count);
    void fireTimedFlags(double stepEnd);
    void applyDueEvents(double stepEnd);
    void cutStepAtNextEvent();
    void releaseTimedFlagPool();

    // What every step reads comes first and together: the graph's steps are
    // bound by memory latency, so a step should touch a few cache lines of its
    // process, not one per member. Processes start at a cache line
    // (operator new), and a cached step (prepareInputs, consumeInputs, one
    // emitted chunk per channel, advanceTime) of the common process (one
    // link, its channels in order into one port) reads the first three lines
    // of the 64-bit layout only: the flags, the active links, the port
    // entries it fills, the ports and the first output queues. The lists are
    // sized for the common process (one link, two channels, one port);
    // larger ones grow when wired.
    CTRVEKContext* m_context = nullptr;
    int32_t m_stepCount = kNoStep;
    int32_t m_inputChangeCount = 0;
    bool m_inputCacheValid = false;
    bool m_timedWork = false;
    bool m_inputChanged = false;
    bool m_paramsChanged = false;
    int32_t m_discontinuityCount = 0;
    // The input cache, each list ended by null. The common process's one link
    // and its null take a capacity of three (1, 3, 7, ...): with room for
    // three inline they stay in the process's own cache lines.
    CArray<CAudioProcessLink*, 3> m_activeLinks;
    // Whether the delay-item list and the forward triples hold any entry: the
    // step tests these instead of the lists, which stay out of its lines.
    bool m_hasDelayItems = false;
    bool m_hasForwards = false;
    // One port, one link, its channels in order, a forward: passOnQuietStep
    // applies while the input cache holds. In the padding before
    // the count below: the step's lines stay as they are.
    bool m_passesOnQuietly = false;
    // m_connections' count, kept equal to it after every change.
    int32_t m_connectionCount = 0;
    // Its time and input rate (CAudioProcessClock): m_ownClock when no block was had.
    CAudioProcessClock* m_clock;
    // The common cached input, one link whose rings feed its one port's
    // channels in their order, copies the link's current chunks to these
    // port entries (m_identityCount of them) instead of walking the slot
    // pairs; -1: the slot pairs say.
    CAudioProcessChunkHead** m_identityTarget = nullptr;
    int32_t m_identityCount = -1;
    CPtrArray<CAudioProcessPort, 2> m_ports;
    CAudioProcessPort* m_mainPort = nullptr;
    CAudioProcessChunkQueue* m_outputQueues[kMaxConnections] = {};
    double m_samplePeriod = 1.0 / 44100.0;
    double m_timeShift = 0.0;
    double m_stepEndTime = 0.0;
    // A container's cached step reads these in the sixth line: their count,
    // the common one forward (and the null after it) and where they are.
    CArray<ForwardTriple, 2> m_forwardTriples;
    CArray<SlotPair, 3> m_slotPairs;
    CArray<CAudioProcessDelayItem*, 2> m_delayItems;
    CArray<CAudioProcessConnection, 2> m_connections;

    bool m_ownPorts = true;
    bool m_useAllParamGroups = false;
    bool m_groupBound = false;
    bool m_useAllParamElements = false;
    bool m_useTimeShift = false;
    const CString* m_fullName = nullptr;
    const CAudioProcessDefBase* m_definition = nullptr;
    bool m_isWeightedInput = false;
    bool m_defIsGroup0 = false;
    bool m_defIsElement0 = false;
    CAudioProcessEnvironment* m_environment = nullptr;
    int32_t m_groupIndex = 0;
    bool m_forcePlain = false;
    PassThrough m_passThrough = PassThrough::never;
    int32_t m_elementIndex = 0;
    CAudioEnv* m_audioEnv = nullptr;
    CAudioParamEventBatch m_events;
    int32_t m_maxInputLatency = 0;
    CArray<CAudioProcessBase*, 8> m_children;
    double m_outputSampleRate = 44100.0;
    // kMaxOutputChannels of them in a block of their own, made with the
    // process (null when the heap had none): read only when the output
    // format changes, they would take a fifth of every process's size.
    CAudioProcessChannel* m_outputChannels = nullptr;
    CAudioProcessClock m_ownClock;
    int32_t m_outputChannelCount = 0;
    CArray<CAudioProcessQueueList*, 8> m_queueLists;
    CAudioParamSubscriber* m_subscriptions = nullptr;
    CPtrArray<CString, 8> m_renames;
    CMap<const void*, CAudioProcessParamBinding> m_bindings;
    // The newest block; at most kMaxTimedFlagBlocks.
    TimedFlagBlock* m_timedFlagBlocks = nullptr;
    int32_t m_timedFlagBlockCount = 0;
    CAudioProcessTimedFlag* m_freeTimedFlags = nullptr;
    CAudioProcessTimedFlag* m_timedFlagHead = nullptr;
    CAudioProcessTimedFlag* m_timedFlagTail = nullptr;
    // The newest block, the one takeKeyWord hands out of; at most kMaxKeyWordBlocks.
    KeyWordBlock* m_keyWordBlocks = nullptr;
    int32_t m_keyWordBlockCount = 0;
    int32_t m_keyWordsHandedOut = 0;
};

} // namespace zul
