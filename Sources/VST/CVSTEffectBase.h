#pragma once

#include "VST/VSTEffect.h"
#include "VST/VSTTimeInfo.h"

namespace zul {
class CString;
}

namespace zul::vst {

class CVSTEditorBase;
struct VstEvents;
struct VstSpeakerArrangement;

// The host-facing side of an effect: the AEffect record the host holds, the
// host callback, and the functions of the record, which reach this object
// through the record's object pointer. A derived effect overrides the
// operations it answers; the rest keep the answers given here.
//
// The host's close request deletes the object (through the virtual
// destructor).
class CVSTEffectBase {
public:
    CVSTEffectBase(audioMasterCallback host, VstInt32 programCount, VstInt32 paramCount);
    virtual ~CVSTEffectBase();
    CVSTEffectBase(const CVSTEffectBase&) = delete;
    CVSTEffectBase& operator=(const CVSTEffectBase&) = delete;

    AEffect* getAeffect() { return &m_effect; }
    static CVSTEffectBase* ofRecord(AEffect* effect) { return static_cast<CVSTEffectBase*>(effect->object); }

    // ---- what the host calls (through the record)

    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
    // Until processing is built the outputs are silence.
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 frames);
    virtual void processDoubleReplacing(double** inputs, double** outputs, VstInt32 frames);
    // Processing switched off and on (the host's mains request).
    virtual void suspend() {}
    virtual void resume() {}
    // 0 refuses the precision.
    virtual VstIntPtr setProcessPrecision(VstInt32 precision);
    virtual void setParameter(VstInt32 index, float value);
    virtual float getParameter(VstInt32 index);

    // ---- the dispatcher's requests; the answers here are those of an effect
    // that has nothing to say. Text buffers are the host's, of the sizes in
    // VSTOpcodes.h; ptr requests are never given null.

    virtual void setProgram(VstInt32 program) { m_currentProgram = program; }
    virtual VstInt32 getProgram() { return m_currentProgram; }
    virtual void setProgramName(const char*) {}
    virtual void getProgramName(char* name) { name[0] = 0; }
    virtual bool getProgramNameIndexed(VstInt32, VstInt32, char*) { return false; }
    virtual void getParameterLabel(VstInt32, char* text) { text[0] = 0; }
    virtual void getParameterDisplay(VstInt32, char* text) { text[0] = 0; }
    virtual void getParameterName(VstInt32, char* text) { text[0] = 0; }
    virtual bool canParameterBeAutomated(VstInt32) { return true; }
    // The chunk's bytes and their count (0: none).
    virtual VstInt32 getChunk(void** data, bool isPreset);
    virtual VstInt32 setChunk(void*, VstIntPtr, bool) { return 0; }
    virtual VstInt32 processEvents(VstEvents*) { return 0; }
    virtual VstInt32 getPlugCategory() { return 0; }
    virtual bool setSpeakerArrangement(VstSpeakerArrangement*, VstSpeakerArrangement*) { return false; }
    virtual bool getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output);
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual VstInt32 getVendorVersion() { return 0; }
    virtual VstIntPtr vendorSpecific(VstInt32, VstIntPtr, void*, float) { return 0; }
    virtual VstInt32 canDo(const char*) { return 0; }

    // A text of the system for a host buffer of capacity bytes: the low byte
    // of each character, cut to capacity - 1 characters, then a zero.
    static void copyToHost(char* buffer, int capacity, const CString& text);
    // The length of a host text, read no further than limit bytes.
    static int boundedLength(const char* text, int limit);

    // ---- asking the host

    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
    // The host's interface version; hosts that answer nothing are of the
    // oldest kind, 1.
    VstInt32 getMasterVersion();
    // The host's process level (0 when it does not say).
    VstInt32 getCurrentProcessLevel();
    // The host's time record for the fields of mask; null when it has none.
    VstTimeInfo* getTimeInfo(VstInt32 mask);
    // Asks the host to read the channel counts and the initial delay again.
    bool ioChanged();
    // Into a buffer of kVstMaxProductStrLen + 1 bytes, always terminated;
    // false when the host does not answer.
    bool getHostProductString(char* text);
    bool getHostVendorString(char* text);

    // ---- what the record tells the host

    void setUniqueID(VstInt32 id) { m_effect.uniqueID = id; }
    void setNumInputs(VstInt32 count) { m_effect.numInputs = count; }
    void setNumOutputs(VstInt32 count) { m_effect.numOutputs = count; }
    void setInitialDelay(VstInt32 samples) { m_effect.initialDelay = samples; }
    void setProgramCount(VstInt32 count);
    void setParameterCount(VstInt32 count);
    void setFlag(VstInt32 flag, bool on);
    void programsAreChunks(bool on) { setFlag(effFlagsProgramChunks, on); }
    void canProcessReplacing(bool on) { setFlag(effFlagsCanReplacing, on); }
    void canDoubleReplacing(bool on) { setFlag(effFlagsCanDoubleReplacing, on); }
    // Takes the editor (deleted with the effect) and tells the host there is
    // one.
    void setEditor(CVSTEditorBase* editor);
    CVSTEditorBase* editor() const { return m_editor; }

    audioMasterCallback host() const { return m_host; }
    float sampleRate() const { return m_sampleRate; }
    VstIntPtr blockSize() const { return m_blockSize; }
    VstInt32 programCount() const { return m_programCount; }
    VstInt32 parameterCount() const { return m_parameterCount; }
    VstInt32 currentProgram() const { return m_currentProgram; }

private:
    // True when opcode is one of them; answer is then the reply.
    bool dispatchText(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, VstIntPtr& answer);
    // True when opcode is one of the editor's requests; answer is the reply.
    bool dispatchEditor(VstInt32 opcode, void* ptr, VstIntPtr& answer);

    AEffect m_effect;
    audioMasterCallback m_host;
    float m_sampleRate = 44100.0f;
    VstIntPtr m_blockSize = 1024;
    VstInt32 m_programCount;
    VstInt32 m_parameterCount;
    VstInt32 m_currentProgram = 0;
    CVSTEditorBase* m_editor = nullptr;
};

} // namespace zul::vst
