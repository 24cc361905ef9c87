#pragma once

#include "Audio/Wrapper/CAudioWrapper.h"
#include "Core/CDataBlock.h"
#include "Core/CString.h"
#include "VST/CVSTEffectBase.h"

namespace zul {

class CAudioExtParam;
class CCriticalSection;

namespace vst {
struct VstEvents;
struct VstSpeakerArrangement;
} // namespace vst

// The effect object a VST 2.4 host holds: the host-facing record and its
// answers first, the instance wrapper second. Made by createEffect from the
// library's entry points.
class CAudioWrapperVST : public vst::CVSTEffectBase, public CAudioWrapper {
public:
    // Host versions below this one get two channels.
    static constexpr vst::VstInt32 kFullChannelsHostVersion = 2300;

    explicit CAudioWrapperVST(vst::audioMasterCallback host);
    ~CAudioWrapperVST() override;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // The entry's work: the host's version is asked first (0 creates
    // nothing), then, under the floating-point guard, startUp (when given),
    // the effect and its init. A failed init is shown in the error window
    // and gives null, the effect deleted.
    using StartUp = bool (*)();
    static vst::AEffect* createEffect(vst::audioMasterCallback host, StartUp startUp);

    CError* init() override;

    // Each parameter call and each dispatcher request but the editor's is a
    // call into the audio side (CAudioInterfaceDrainScope): what it sends to
    // an editor on the calling thread reaches the editor as the call returns.
    // The dispatcher may delete this object (effClose).
    vst::VstIntPtr dispatcher(vst::VstInt32 opcode, vst::VstInt32 index, vst::VstIntPtr value, void* ptr,
                              float opt) override;

    // ---- the wrapper's host operations
    void automate(int32_t hostIndex, double normalizedValue) override;
    void updateDisplay() override;
    void beginEdit(int32_t hostIndex) override;
    void endEdit(int32_t hostIndex) override;
    int32_t sizeWindow(int32_t width, int32_t height) override;

    // ---- activation and processing
    void suspend() override;
    void resume() override;
    vst::VstIntPtr setProcessPrecision(vst::VstInt32 precision) override;
    void processReplacing(float** inputs, float** outputs, vst::VstInt32 frames) override;
    void processDoubleReplacing(double** inputs, double** outputs, vst::VstInt32 frames) override;
    // Both precisions: each entry says which type its arrays hold, whatever
    // precision the host announced (a host may call either entry).
    void process(const void* const* inputs, void* const* outputs, vst::VstInt32 frames, bool samplesAreDoubles);

    // ---- programs, parameters, state, format, identity
    // (CAudioWrapperVSTOperations.cpp)
    void setParameter(vst::VstInt32 index, float value) override;
    float getParameter(vst::VstInt32 index) override;
    void getParameterLabel(vst::VstInt32 index, char* text) override;
    void getParameterDisplay(vst::VstInt32 index, char* text) override;
    void getParameterName(vst::VstInt32 index, char* text) override;
    void setProgram(vst::VstInt32 program) override;
    vst::VstInt32 getProgram() override;
    void setProgramName(const char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(vst::VstInt32 category, vst::VstInt32 index, char* text) override;
    vst::VstInt32 getChunk(void** data, bool isPreset) override;
    vst::VstInt32 setChunk(void* data, vst::VstIntPtr size, bool isPreset) override;
    vst::VstInt32 processEvents(vst::VstEvents* events) override;
    bool setSpeakerArrangement(vst::VstSpeakerArrangement* input, vst::VstSpeakerArrangement* output) override;
    bool getSpeakerArrangement(vst::VstSpeakerArrangement** input, vst::VstSpeakerArrangement** output) override;
    bool getEffectName(char* text) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    vst::VstInt32 getVendorVersion() override;
    vst::VstIntPtr vendorSpecific(vst::VstInt32 index, vst::VstIntPtr value, void* ptr, float opt) override;
    vst::VstInt32 canDo(const char* text) override;
    vst::VstInt32 getPlugCategory() override;
    // channelNames from the input arrangement, or IN1..INn.
    void updateChannelNames();
    static vst::VstInt32 plugCategoryOf(const CString& text);

    // The rules init applies to what the host said of itself.
    static bool isTwoChannelHost(vst::VstInt32 hostVersion, bool force2ch, const CString& hostProduct);
    static bool isCallLockHost(const CString& hostProduct, const CString& funcSyncSetting);
    static bool isFocusOnClickVendor(const CString& hostVendor);

    // Serialises suspend, resume and processing; null unless the host needs it.
    CCriticalSection* callLock = nullptr;
    CDataBlock chunkData;
    vst::VstSpeakerArrangement* inputArrangement = nullptr;
    vst::VstSpeakerArrangement* outputArrangement = nullptr;
    bool doublePrecision = false;
    CString hostProduct;
    CString hostVendor;
    bool offlineReported = false;
    int32_t reportedInputs = 0;
    int32_t reportedOutputs = 0;

private:
    static void releaseArrangement(vst::VstSpeakerArrangement*& arrangement);
    // The host parameter at index, null outside the list.
    CAudioExtParam* hostParam(vst::VstInt32 index) const;
    vst::VstIntPtr textToValueForHost(vst::VstIntPtr index, char* buffer);
    vst::VstIntPtr valueToTextForHost(vst::VstIntPtr index, char* buffer, float value);
    void askHostIdentity();
    void createCallLock();
    void announceToHost();
    void createEditor();
    // The host's offline state, passed on when it changed.
    void checkOffline();
    void readHostTime();
    int32_t inputChannelCount() const;
    int32_t outputChannelCount() const;
};

} // namespace zul
