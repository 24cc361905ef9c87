/*
 * Connects the C function pointers a host finds in an AEffect record to virtual calls on the C++
 * object behind it. Small free functions recover the object through the record's object pointer,
 * put a floating-point guard in place and forward the call; the dispatcher then tries the text
 * requests, the editor requests and finally its own switch. In the other direction, callHost hands
 * the host the same record together with a request. The record is a member of the object, so a
 * close request ends both at once and neither may be used afterwards.
 */
#include "VST/CVSTEffectBase.h"

#include "Core/CString.h"
#include "Platform/CFloatingPointGuard.h"
#include "VST/CVSTEditorBase.h"
#include "VST/VSTEditorRect.h"
#include "VST/VSTOpcodes.h"
#include "VST/VSTSpeakers.h"

#include <cstring>

namespace zul::vst {

namespace {

// Every call from the host that can run the framework's arithmetic runs
// under the framework's floating-point settings.
VstIntPtr ZUL_VSTCALL dispatchToEffect(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                       float opt)
{
    // The guard takes nothing from the effect, so it can still be destroyed normally after
    // effClose has deleted the object during this call.
    CFloatingPointGuard guard;
    return CVSTEffectBase::ofRecord(effect)->dispatcher(opcode, index, value, ptr, opt);
}

// The accumulating call of old hosts: this effect only replaces.
void ZUL_VSTCALL processNothing(AEffect*, float**, float**, VstInt32) {}

void ZUL_VSTCALL processToEffect(AEffect* effect, float** inputs, float** outputs, VstInt32 frames)
{
    CFloatingPointGuard guard;
    CVSTEffectBase::ofRecord(effect)->processReplacing(inputs, outputs, frames);
}

void ZUL_VSTCALL processDoubleToEffect(AEffect* effect, double** inputs, double** outputs, VstInt32 frames)
{
    CFloatingPointGuard guard;
    CVSTEffectBase::ofRecord(effect)->processDoubleReplacing(inputs, outputs, frames);
}

void ZUL_VSTCALL setParameterOfEffect(AEffect* effect, VstInt32 index, float value)
{
    CFloatingPointGuard guard;
    CVSTEffectBase::ofRecord(effect)->setParameter(index, value);
}

float ZUL_VSTCALL getParameterOfEffect(AEffect* effect, VstInt32 index)
{
    CFloatingPointGuard guard;
    return CVSTEffectBase::ofRecord(effect)->getParameter(index);
}

// Fills the channels with zero bytes, which is 0.0 for float and double alike: 512 frames clear
// 2048 bytes per float channel and 4096 per double channel.
template <class Sample> void clearOutputs(Sample** outputs, VstInt32 channels, VstInt32 frames)
{
    // A negative frame count must stop here, because the cast to size_t below would turn it into
    // an enormous length.
    if (!outputs || frames <= 0)
        return;
    for (VstInt32 c = 0; c < channels; ++c)
        if (outputs[c])
            std::memset(outputs[c], 0, sizeof(Sample) * static_cast<size_t>(frames));
}

// Requires a buffer of at least kVstMaxProductStrLen + 1 bytes, since the terminator goes to index
// 64.
bool askHostForText(CVSTEffectBase& effect, VstInt32 opcode, char* text)
{
    // Emptied first, so a host that reports success without writing anything leaves an empty text
    // and not old buffer contents.
    text[0] = 0;
    const bool answered = effect.callHost(opcode, 0, 0, text) != 0;
    // Ends a reply that the host left unterminated; a shorter reply keeps its own earlier zero.
    text[kVstMaxProductStrLen] = 0;
    if (!answered)
        text[0] = 0;
    return answered;
}

} // namespace

CVSTEffectBase::CVSTEffectBase(audioMasterCallback host, VstInt32 programCount, VstInt32 paramCount)
    : m_host(host), m_programCount(programCount), m_parameterCount(paramCount)
{
    // Clears the flags, reserved fields and future bytes, so no capability is announced until a
    // setter turns its flag on.
    std::memset(&m_effect, 0, sizeof(m_effect));
    m_effect.magic = kEffectMagic;
    m_effect.dispatcher = &dispatchToEffect;
    m_effect.process = &processNothing;
    m_effect.setParameter = &setParameterOfEffect;
    m_effect.getParameter = &getParameterOfEffect;
    m_effect.numPrograms = programCount;
    m_effect.numParams = paramCount;
    m_effect.numInputs = 1;
    m_effect.numOutputs = 2;
    m_effect.ioRatio = 1.0f;
    // Must be stored as a CVSTEffectBase pointer: ofRecord casts the void pointer straight back to
    // that type, with no adjustment for a derived class.
    m_effect.object = this;
    m_effect.version = 1;
    m_effect.processReplacing = &processToEffect;
    m_effect.processDoubleReplacing = &processDoubleToEffect;
}

CVSTEffectBase::~CVSTEffectBase()
{
    // The derived part of the effect is already destroyed at this point, so the editor's
    // destructor must not rely on the derived effect's overrides or members.
    delete m_editor;
}

// Ownership passes to the effect and the previous editor is deleted first, so the argument must be
// a different object from the one held. Null removes the editor and clears the flag.
void CVSTEffectBase::setEditor(CVSTEditorBase* editor)
{
    delete m_editor;
    m_editor = editor;
    setFlag(effFlagsHasEditor, editor != nullptr);
}

VstIntPtr CVSTEffectBase::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // The answer starts at 0 because dispatchText leaves it alone for requests without a result,
    // such as effSetProgramName, and for the default case.
    if (VstIntPtr answer = 0; dispatchText(opcode, index, value, ptr, answer))
        return answer;
    if (VstIntPtr answer = 0; dispatchEditor(opcode, ptr, answer))
        return answer;
    switch (opcode) {
    case effClose:
        // The record and all members are gone after this line, so the reply is a constant and
        // nothing may touch the object on the way out.
        delete this;
        return 1;
    case effSetProgram:
        // The range is tested at full pointer width before narrowing, so a large 64-bit value
        // cannot wrap into a valid number. With 3 programs, 0 to 2 are accepted and 3 is ignored.
        if (value >= 0 && value < m_programCount)
            setProgram(static_cast<VstInt32>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetSampleRate:
        m_sampleRate = opt;
        return 0;
    case effSetBlockSize:
        m_blockSize = value;
        return 0;
    case effMainsChanged:
        if (value)
            resume();
        else
            suspend();
        return 0;
    case effGetChunk:
        // A nonzero index asks for the preset alone; the reply is the byte count, while the
        // address of the bytes goes out through ptr.
        return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
        return ptr ? setChunk(ptr, value, index != 0) : 0;
    case effProcessEvents:
        return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated:
        return canParameterBeAutomated(index) ? 1 : 0;
    case effGetPlugCategory:
        return getPlugCategory();
    case effSetSpeakerArrangement:
        return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                     static_cast<VstSpeakerArrangement*>(ptr))
                   ? 1
                   : 0;
    case effGetSpeakerArrangement:
        if (!value || !ptr)
            return 0;
        return getSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement**>(value),
                                     static_cast<VstSpeakerArrangement**>(ptr))
                   ? 1
                   : 0;
    case effGetVendorVersion:
        return getVendorVersion();
    case effVendorSpecific:
        return vendorSpecific(index, value, ptr, opt);
    case effGetCurrentMidiProgram:
        // Index 0 would name a real MIDI program, so having none is answered with -1.
        return -1;
    case effSetTotalSampleToProcess:
        return value;
    case effSetProcessPrecision:
        return setProcessPrecision(static_cast<VstInt32>(value));
    case effGetVstVersion:
        return kVstVersion;
    // Requests without a case, effOpen among them, get 0.
    default:
        return 0;
    }
}

// The editor's requests; without an editor each answers 0.
bool CVSTEffectBase::dispatchEditor(VstInt32 opcode, void* ptr, VstIntPtr& answer)
{
    // Set before the switch so that each case only has to act when an editor exists; the return
    // value says whether the opcode was recognised, not whether it succeeded.
    answer = 0;
    switch (opcode) {
    case effEditGetRect:
        if (m_editor && ptr)
            answer = m_editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        return true;
    case effEditOpen:
        if (m_editor)
            answer = m_editor->open(ptr) ? 1 : 0;
        return true;
    case effEditClose:
        if (m_editor)
            m_editor->close();
        return true;
    case effEditIdle:
        if (m_editor)
            m_editor->idle();
        return true;
    default:
        return false;
    }
}

// The requests that hand the effect a host text or ask for one.
bool CVSTEffectBase::dispatchText(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, VstIntPtr& answer)
{
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effSetProgramName:
        // A null buffer skips the call, yet the request still counts as handled and does not go on
        // to the other dispatch stages.
        if (text)
            setProgramName(text);
        break;
    case effGetProgramName:
        if (text)
            getProgramName(text);
        break;
    case effGetParamLabel:
        if (text)
            getParameterLabel(index, text);
        break;
    case effGetParamDisplay:
        if (text)
            getParameterDisplay(index, text);
        break;
    case effGetParamName:
        if (text)
            getParameterName(index, text);
        break;
    case effGetProgramNameIndexed:
        // The condition groups as (text && call) ? 1 : 0. The override receives value as its first
        // argument and index as its second.
        answer = text && getProgramNameIndexed(static_cast<VstInt32>(value), index, text) ? 1 : 0;
        break;
    case effGetEffectName:
        answer = text && getEffectName(text) ? 1 : 0;
        break;
    case effGetVendorString:
        answer = text && getVendorString(text) ? 1 : 0;
        break;
    case effGetProductString:
        answer = text && getProductString(text) ? 1 : 0;
        break;
    case effCanDo:
        // Passed on as a number and not reduced to 0 or 1, so an override can also give a negative
        // answer.
        answer = text ? canDo(text) : 0;
        break;
    default:
        return false;
    }
    return true;
}

VstInt32 CVSTEffectBase::getChunk(void** data, bool)
{
    *data = nullptr;
    return 0;
}

bool CVSTEffectBase::getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output)
{
    *input = nullptr;
    *output = nullptr;
    return false;
}

void CVSTEffectBase::copyToHost(char* buffer, int capacity, const CString& text)
{
    if (!buffer || capacity <= 0)
        return;
    int length = text.length();
    // One byte is kept for the zero: with capacity 8, a text of 10 characters is cut to 7 and the
    // zero lands at index 7.
    if (length > capacity - 1)
        length = capacity - 1;
    for (int i = 0; i < length; ++i)
        buffer[i] = static_cast<char>(text.at(i) & 0xFF);
    buffer[length] = 0;
}

int CVSTEffectBase::boundedLength(const char* text, int limit)
{
    int length = 0;
    // The limit is tested before the read, so text[limit] is never touched; a text with no zero in
    // its first 24 bytes gives 24 for a limit of 24.
    while (length < limit && text[length])
        ++length;
    return length;
}

void CVSTEffectBase::processReplacing(float**, float** outputs, VstInt32 frames)
{
    // The channel count comes from the record, so the host's array must hold as many pointers as
    // setNumOutputs last announced.
    clearOutputs(outputs, m_effect.numOutputs, frames);
}

void CVSTEffectBase::processDoubleReplacing(double**, double** outputs, VstInt32 frames)
{
    clearOutputs(outputs, m_effect.numOutputs, frames);
}

VstIntPtr CVSTEffectBase::setProcessPrecision(VstInt32)
{
    return 0;
}

void CVSTEffectBase::setParameter(VstInt32, float) {}

float CVSTEffectBase::getParameter(VstInt32)
{
    return 0.0f;
}

VstIntPtr CVSTEffectBase::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // Without a callback every request yields 0, which the wrappers below turn into their own
    // fallback, such as version 1 or a null time record.
    return m_host ? m_host(&m_effect, opcode, index, value, ptr, opt) : 0;
}

VstInt32 CVSTEffectBase::getMasterVersion()
{
    const VstIntPtr version = callHost(audioMasterVersion);
    return version ? static_cast<VstInt32>(version) : 1;
}

VstInt32 CVSTEffectBase::getCurrentProcessLevel()
{
    return static_cast<VstInt32>(callHost(audioMasterGetCurrentProcessLevel));
}

VstTimeInfo* CVSTEffectBase::getTimeInfo(VstInt32 mask)
{
    // The reply is an address carried in a pointer-sized integer; 0 becomes null, which callers
    // must check for.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, mask));
}

bool CVSTEffectBase::ioChanged()
{
    return callHost(audioMasterIOChanged) != 0;
}

bool CVSTEffectBase::getHostProductString(char* text)
{
    return askHostForText(*this, audioMasterGetProductString, text);
}

bool CVSTEffectBase::getHostVendorString(char* text)
{
    return askHostForText(*this, audioMasterGetVendorString, text);
}

// The count is kept twice: the dispatcher checks program numbers against the member, while the
// host reads the record, so both must change together.
void CVSTEffectBase::setProgramCount(VstInt32 count)
{
    m_programCount = count;
    m_effect.numPrograms = count;
}

void CVSTEffectBase::setParameterCount(VstInt32 count)
{
    m_parameterCount = count;
    m_effect.numParams = count;
}

void CVSTEffectBase::setFlag(VstInt32 flag, bool on)
{
    // Only the bits in flag change: clearing effFlagsHasEditor from 0x11 leaves 0x10, so replacing
    // stays announced.
    if (on)
        m_effect.flags |= flag;
    else
        m_effect.flags &= ~flag;
}

} // namespace zul::vst
