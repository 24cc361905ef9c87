#pragma once

#include "Audio/Interface/CAudioInterfaceInstance.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"
#include "Audio/Processes/CAudioProcessHotLines.h"
#include "Audio/Wrapper/CAudioExtParamHostBridge.h"
#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CString.h"
#include "Core/CStringList.h"
#include "Platform/CCriticalSection.h"

#include <atomic>
#include <cstdint>

namespace zul {

class CAudioCCTable;
class CAudioEnv;
class CAudioExtParamList;
class CAudioInterfaceBase;
class CAudioParam;
class CAudioParamCollector;
class CAudioParamRegistry;
class CAudioProcessBase;
class CAudioProcessDefBase;
struct CAudioProcessQueueList;
class CDataBlock;
class CAudioVizCollector;
class CError;
class CModOutput;
class CObject;
class CTRVEKContext;
class CAudioGraphArena;
class CTRVEKContextObject;

// One plug-in instance, whatever the host interface: its audio tree (the
// "plugin" content below its own root), the two roots of its process graph
// (plugin.modMain fed by the host, plugin.modOutput read back), handles to
// the instance's service objects and the host-facing parameters. A host
// layer derives from it, runs init once and, when that succeeded, its own
// set-up and start.
//
// The fields are read and written directly by the host layer and the
// instance's interface objects. Every handle that init did not reach stays
// null, and the destructor skips it.
class CAudioWrapper : public CAudioExtParamHostBridge, public CAudioInterfaceInstance {
public:
    static constexpr int32_t kMaxIntChannelCount = 32;
    static constexpr int32_t kMaxGroupCount = 8;

    CAudioWrapper();
    ~CAudioWrapper() override;
    CAudioWrapper(const CAudioWrapper&) = delete;
    CAudioWrapper& operator=(const CAudioWrapper&) = delete;

    // Builds the instance; a failure is returned at once and the caller
    // deletes the object.
    virtual CError* init();
    // Asks the host to read parameter and program data again.
    virtual void updateDisplay() = 0;
    // A host-visible parameter starts or ends being edited.
    virtual void beginEdit(int32_t hostIndex) = 0;
    virtual void endEdit(int32_t hostIndex) = 0;
    // Asks the host to resize the editor; 0 when it cannot.
    virtual int32_t sizeWindow(int32_t width, int32_t height);
    // A MIDI event from the host (time in seconds from the block's start);
    // accepted and not used.
    virtual void onMidiEvent(int32_t kind, int32_t channel, int32_t data1, int32_t data2, double time);

    // Steps of init: the four-character plug-in code and the dotted version.
    CError* acquirePluginCode();
    CError* parseVersion();

    // The end of set-up: the registries are bound, the graph is primed and
    // reset once, and the instance is ready.
    void start();

    // ---- activation, rates and latency (the host's resume and suspend)

    // The longest piece the graph is run on; host blocks are cut to it.
    static constexpr int32_t kMaxPieceFrames = 512;

    // Processing switched on and off; each is idempotent.
    void activate();
    void deactivate();
    // Brings the graph up to the current rate and channel counts and primes
    // it with one frame of silence that never reaches the host.
    void reinitProcessing();
    // Takes effect in the graph at the next activate.
    void setSampleRate(double rate);
    void setOffline(bool isOffline);
    // The oversampling mode 0..3 for the host's state: offline from the
    // rate and the user's level, realtime from the project's setting.
    static int32_t chooseOversamplingMode(bool isOffline, double sampleRate, int32_t level, int32_t rtMode);
    void signalLatencyChange();
    void clearLatencyChange();
    void setHostBpm(double tempo);
    void setHostRecording(bool isRecording);
    // The host's announced sample formats and channel counts; a count change
    // is due at the next reinitProcessing. A host entry that knows the type
    // of its buffers passes it to processBlock instead.
    void setInputFormat(int32_t count, bool isDouble);
    void setOutputFormat(int32_t count, bool isDouble);

    // ---- processing (the host's audio thread)

    // One host block: collector step, pieces of at most kMaxPieceFrames fed
    // to modMain and read back from modOutput, process time. inputs and
    // outputs are per-channel arrays of doubles (inputsAreDoubles,
    // outputsAreDoubles) or floats; null arrays and channels are allowed.
    void processBlock(const void* const* inputs, void* const* outputs, int32_t frames, bool inputsAreDoubles,
                      bool outputsAreDoubles);
    // As above, the arrays holding what the announced formats say.
    void processBlock(const void* const* inputs, void* const* outputs, int32_t frames)
    {
        processBlock(inputs, outputs, frames, inputDouble, outputDouble);
    }
    // Pieces whose input could not get a buffer slot (their input became
    // silence) since the last report; reported in the log at deactivate.
    int32_t slotShortfalls() const { return m_slotShortfalls; }
    // The lines a block asks for first where they are cold (for tests).
    const CAudioProcessHotLines& hotLines() const { return m_hotLines; }

    // The host index of a host parameter on (param, group, element).
    void addHostParamIndex(CAudioParam* param, int32_t group, int32_t element, int32_t hostIndex);
    // Edit notifications for the host parameter on (param, group, element);
    // nothing when no host parameter sits there.
    void beginHostEdit(CAudioParam* param, int32_t group, int32_t element) override;
    void endHostEdit(CAudioParam* param, int32_t group, int32_t element) override;
    // Every entry of extParamList gets this wrapper as its host bridge and
    // its position as its host index, recorded in extParamMap.
    void bindHostParams();

    // ---- the instance's state as the host stores it (CAudioStateChunk)

    // The current preset (isPreset) or the session bank as one chunk; out
    // must not be used as a chunk when an error comes back.
    CError* saveState(CDataBlock& out, bool isPreset, bool withHeader);
    // Restores what saveState wrote; an error leaves the instance as it was.
    CError* loadState(const uint8_t* data, int32_t size, bool isPreset, bool withHeader);

    // The key of a host parameter's place below its parameter.
    static int32_t hostParamKey(int32_t group, int32_t element) { return element << 8 | group; }

    // ---- global parameters, data bridges and the MIDI controller table
    // (CAudioWrapperGlobals.cpp)

    class CGlobalParam;
    class CProgramChangeBridge;
    class CWinSizeParamListener;
    // A new mirrored parameter, owned by the wrapper.
    CGlobalParam* addGlobalParam();
    // The editor size from the window-size parameter; sizeWindow is called
    // (without the parameter's lock) only when the scaled size changed.
    int32_t updateWindowSize();
    // Writes the mirrored parameters' changes that wait for a thread other
    // than the audio thread.
    void writePendingGlobals();
    // True on the thread that runs the host's processing calls.
    bool isAudioThread() const;
    void markAudioThread();

    // What every host block reads, together at the start of the object's
    // data, so that a block of an instance whose lines the other instances
    // of a project pushed out of the caches brings in few of them.
    CTRVEKContext* kernelEngine = nullptr;
    // The graph's processes and records (CAudioGraphArena); released after them.
    CAudioGraphArena* graphArena = nullptr;
    CAudioProcessQueueList* hostInput = nullptr;
    CAudioEnv* env = nullptr;
    // Null for an instance tree without one.
    CAudioVizCollector* vizCollector = nullptr;
    CAudioParamCollector* collector = nullptr;
    CAudioProcessBase* mainProcess = nullptr;
    CModOutput* output = nullptr;
    std::atomic<uint32_t> audioThreadId{0};
    int32_t hostInputCount = 0;
    int32_t sidechainInputCount = 0;
    bool latencyChangePending = true;
    bool useHostBpm = false;
    bool useHostRecording = false;

    CArray<CGlobalParam*, 8> globalParams;
    CWinSizeParamListener* windowSizeListener = nullptr;
    CProgramChangeBridge* programChangeBridge = nullptr;
    CAudioCCTable* ccTable = nullptr;
    // ---- the editors' interface (CAudioWrapperInterface.cpp)

    // The host's input channel names into their parameter, as one undo step
    // "Channel label import" when they changed.
    void importChannelLabels() override;
    int32_t interfaceIntChannelCount() override { return intChannelCount; }
    int32_t interfaceGroupCount() override { return groupCount; }
    void interfaceIoChannelCounts(int32_t& inputs, int32_t& outputs, int32_t& sidechainInputs) override;
    double interfaceSampleRate() override;
    CAudioInterfaceBase* interfaceBase = nullptr;

    using HostParamIndices = CMap<int32_t, int32_t>;
    using HostParamMap = CMap<CAudioParam*, HostParamIndices>;

    bool ready = false;
    CObject* root = nullptr;
    CObject* project = nullptr;
    CObject* plugin = nullptr;
    CAudioExtParamList* extParamList = nullptr;
    CAudioParamRegistry* registry = nullptr;
    // First character in the top byte.
    uint32_t pluginCode = 0;
    int32_t intChannelCount = 0;
    int32_t groupCount = 0;
    int32_t versionMajor = 0;
    int32_t versionMinor = 0;
    int32_t versionPatch = 0;
    bool force2ch = false;
    int32_t hostOutputCount = 0;
    bool reinitPending = false;
    CStringList channelNames;
    // Guards channelNames.
    CCriticalSection lock;
    CTRVEKContextObject* trvekContext = nullptr;
    CAudioProcessEnvironment processContext{};
    CString appName;
    CString appVendor;
    CAudioProcessDefBase* mainDef = nullptr;
    CString mainPath;
    CAudioProcessDefBase* outputDef = nullptr;
    CString outputPath;
    CAudioProcessBase* outputProcess = nullptr;
    HostParamMap extParamMap;
    bool inputDouble = false;
    bool inputInterleaved = false;
    bool outputDouble = false;
    bool outputInterleaved = false;
    bool sidechainDouble = false;
    bool sidechainInterleaved = false;
    bool latencyCleared = false;
    int32_t autoOversamplingRtMode = 1;
    int32_t oversamplingLevel = 1;
    int32_t oversamplingMode = 0;
    double hostTempo = 0.0;
    bool hostRecording = false;
    bool offline = false;
    CAudioParam* hostOversamplingModeParam = nullptr;
    CAudioParam* hostOfflineParam = nullptr;
    CAudioParam* hostLatencyChangeParam = nullptr;
    CAudioParam* hostBpmParam = nullptr;
    CAudioParam* hostRecParam = nullptr;
    CAudioParam* windowSizeParam = nullptr;
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    bool useWindowResizing = false;

private:
    // One host-facing parameter, group 0 element 0; stamped writes are timed at the process time.
    void writeHostParam(CAudioParam* param, double value, bool stamped);
    void openInputSegment();
    void primeGraph();
    // Queues frames samples of every host input channel from frame offset on.
    void feedPiece(const void* const* inputs, bool inputsAreDoubles, int32_t frames, int32_t offset);
    // Slots for the channels of a piece; sharesSilence says whether one of
    // them is the shared silence.
    bool takeInputSlots(int32_t* handles, int32_t channels, int32_t frames, bool& sharesSilence);
    // At a block's start: asks for the graph's first lines where they are
    // likely cold, or lists them again once the graph stood after a change.
    void requestHotLines();
    // The free slots whose records and buffers' first lines the hot lines
    // list after the graph's: the first a block takes (its input pieces').
    // More asked too far ahead: the further slots' guesses miss more often,
    // and with 32 and 64 instances 48 made a block of 8 dynamic bands 3-5 %
    // slower where 4 made one of 16 static bands 1-2 % faster.
    static constexpr int32_t kHotFreeSlots = 4;
    void reportSlotShortfalls();

    // Zeros of one full piece, kept for input that cannot get a slot of its own.
    int32_t m_silenceHandle = -1;
    int32_t m_slotShortfalls = 0;
    CAudioProcessHotLines m_hotLines;

    CError* createInstanceTree();
    CError* readProject();
    CError* findServices();
    void resolveHostParams();
    CError* createProcesses();
    void readWindowSize();
    CError* connectHostInput();
    // Room the graph's arena keeps, after growing, for what graph changes on
    // the audio thread make (beyond it they take the framework's pools).
    static constexpr size_t kArenaRoom = size_t(32) << 10;
    void readApplicationData();
    // The host index stored for (param, group, element), or -1.
    int32_t hostIndexOf(CAudioParam* param, int32_t group, int32_t element) const;
    void destroyProcess(CAudioProcessBase*& process);
    // Steps of init and start, and the two halves of their teardown: the
    // bridges leave their bases before the tree goes, and are deleted after.
    void bindWindowSizeListener();
    void bindGlobalParams();
    void findCCTable();
    void attachProgramChangeBridge();
    void detachGlobals();
    void deleteGlobals();
};

} // namespace zul
