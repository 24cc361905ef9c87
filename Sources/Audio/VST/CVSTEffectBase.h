#pragma once

#include "Audio/VST/VSTEffect.h"
#include "Audio/VST/VSTTimeInfo.h"

namespace zul::vst {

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

    audioMasterCallback host() const { return m_host; }
    float sampleRate() const { return m_sampleRate; }
    VstIntPtr blockSize() const { return m_blockSize; }
    VstInt32 programCount() const { return m_programCount; }
    VstInt32 parameterCount() const { return m_parameterCount; }
    VstInt32 currentProgram() const { return m_currentProgram; }

private:
    AEffect m_effect;
    audioMasterCallback m_host;
    float m_sampleRate = 44100.0f;
    VstIntPtr m_blockSize = 1024;
    VstInt32 m_programCount;
    VstInt32 m_parameterCount;
    VstInt32 m_currentProgram = 0;
};

} // namespace zul::vst
