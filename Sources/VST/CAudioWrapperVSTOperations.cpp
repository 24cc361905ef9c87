/*
 * Answers the host's requests about parameters, programs, state, speaker formats, names and
 * capabilities. Indexes are looked up in the parameter list or handed to the preset registry, and
 * text goes out through copyToHost with the size limit for its kind. Errors from saving and
 * loading state do not reach the host: they are deleted here and become a 0 result. The state
 * chunk and the stored speaker arrangements are handed out as pointers into memory that the
 * wrapper keeps.
 */
#include "Audio/InterfaceClient/CAudioInterfaceDrainScope.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Wrapper/CAudioExtParam.h"
#include "Audio/Wrapper/CAudioExtParamList.h"
#include "Core/Allocator.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "VST/CAudioWrapperVST.h"
#include "VST/CVSTEditorBase.h"
#include "VST/VSTEvents.h"
#include "VST/VSTOpcodes.h"
#include "VST/VSTSpeakers.h"
#include "VST/VSTViewRectQuery.h"

#include <cstdio>
#include <cstring>

namespace zul {

using namespace vst;

namespace {

// Host texts are read no further than this (a program name, a capability, a
// value typed for a parameter).
constexpr int kHostTextLimit = 256;

// 'stCA' with 'Whee': the host's mouse wheel for the editor.
constexpr VstInt32 kVendorEditorIndex = 0x73744341;
constexpr VstIntPtr kVendorWheelValue = 0x57686565;
// 'stCA' with 'Rect': where a view of the open editor lies (VSTViewRectQuery.h).
constexpr VstIntPtr kVendorViewRectValue = 0x52656374;
constexpr VstIntPtr kVendorAnswer = 0xBEEF;
constexpr VstInt32 kCockosExtensions = static_cast<VstInt32>(0xBEEF0000u);

CString hostText(const char* text)
{
    // At most 255 characters are taken from the host's text.
    return CString(text, CVSTEffectBase::boundedLength(text, kHostTextLimit - 1));
}

// The part of a preset's full name after its registry id.
CString presetTitle(const CString& fullName)
{
    CString prefix;
    CString title;
    splitPresetName(fullName, prefix, title);
    return title;
}

// A host arrangement may carry more speakers than the record declares.
size_t arrangementBytes(VstInt32 channels)
{
    // The first 8 speakers have their place inside the record; an arrangement of 10 channels needs
    // room for 2 more behind it.
    const VstInt32 extra = channels > 8 ? channels - 8 : 0;
    return sizeof(VstSpeakerArrangement) + size_t(extra) * sizeof(VstSpeakerProperties);
}

// The caller must have ruled out a negative channel count, as fitsChannels does, since the count
// goes into the sizes below. The result belongs to the caller and is freed with
// releaseArrangement; null means no memory.
VstSpeakerArrangement* copyArrangement(const VstSpeakerArrangement& source)
{
    const size_t bytes = arrangementBytes(source.numChannels);
    auto* copy = static_cast<VstSpeakerArrangement*>(allocBlock(static_cast<uint32_t>(bytes)));
    if (!copy)
        return nullptr;
    std::memset(static_cast<void*>(copy), 0, bytes);
    // Only the speakers in use are read from the host's record, which need not be as large as the
    // full declared one. With 2 channels the other 6 places keep the zeros set above.
    const size_t used =
        offsetof(VstSpeakerArrangement, speakers) + size_t(source.numChannels) * sizeof(VstSpeakerProperties);
    std::memcpy(static_cast<void*>(copy), &source, used);
    return copy;
}

// With 2 announced channels, counts of 0, 1 and 2 fit and 6 does not. A null arrangement is
// refused as well.
bool fitsChannels(const VstSpeakerArrangement* arrangement, int32_t announced)
{
    return arrangement && arrangement->numChannels >= 0 && arrangement->numChannels <= announced;
}

} // namespace

// The pointer is taken by reference and nulled, so a released arrangement cannot be used or freed
// again through it.
void CAudioWrapperVST::releaseArrangement(VstSpeakerArrangement*& arrangement)
{
    freeBlock(arrangement);
    arrangement = nullptr;
}

// ---- parameters

CAudioExtParam* CAudioWrapperVST::hostParam(VstInt32 index) const
{
    // Before the list exists this gives null as for an unknown index, so callers have one case to
    // handle: 0.0 or an empty text goes to the host.
    return extParamList ? extParamList->at(index) : nullptr;
}

void CAudioWrapperVST::setParameter(VstInt32 index, float value)
{
    // Declared ahead of the parameter call so that it is destroyed after it, when the change has
    // been made.
    CAudioInterfaceDrainScope drains;
    if (CAudioExtParam* param = hostParam(index))
        param->setNormalizedValue(value);
}

float CAudioWrapperVST::getParameter(VstInt32 index)
{
    const CAudioExtParam* param = hostParam(index);
    return param ? static_cast<float>(param->normalized()) : 0.0f;
}

void CAudioWrapperVST::getParameterLabel(VstInt32 index, char* text)
{
    CAudioExtParam* param = hostParam(index);
    copyToHost(text, kVstMaxParamStrLen, param ? param->getLabel() : CString());
}

void CAudioWrapperVST::getParameterDisplay(VstInt32 index, char* text)
{
    CAudioExtParam* param = hostParam(index);
    copyToHost(text, kVstMaxParamStrLen, param ? param->getDisplayText() : CString());
}

void CAudioWrapperVST::getParameterName(VstInt32 index, char* text)
{
    const CAudioExtParam* param = hostParam(index);
    copyToHost(text, kVstMaxParamStrLen, param ? param->extName() : CString());
}

// ---- programs

void CAudioWrapperVST::setProgram(VstInt32 program)
{
    // The base class keeps its own program number, so both it and the registry are told.
    // getProgram reads the registry, which may hold another preset by then.
    CVSTEffectBase::setProgram(program);
    registry->setCurrentPreset(program, this);
}

VstInt32 CAudioWrapperVST::getProgram()
{
    return registry->getCurrentPreset();
}

void CAudioWrapperVST::setProgramName(const char* name)
{
    // The registry expects the full preset name, its id and the title joined by a colon;
    // presetTitle takes the id off again when a name goes to the host.
    CString fullName(registry->id());
    fullName += ":";
    fullName += hostText(name);
    // Held until the method returns, so it covers the whole rename.
    CAudioParamRegistry::Scope scope(*registry, true);
    registry->setPresetName(fullName, true, true, true, this, nullptr, 0);
}

void CAudioWrapperVST::getProgramName(char* name)
{
    CString fullName;
    copyToHost(name, kVstMaxProgNameLen, presetTitle(registry->getCurrentPresetName(fullName)));
}

bool CAudioWrapperVST::getProgramNameIndexed(VstInt32, VstInt32 index, char* text)
{
    CString fullName;
    copyToHost(text, kVstMaxProgNameLen, presetTitle(registry->getPresetName(fullName, index)));
    return true;
}

// ---- state

VstInt32 CAudioWrapperVST::getChunk(void** data, bool isPreset)
{
    // The bytes are written into a member because the host reads them after this call has
    // returned. The pointer is good until the next getChunk replaces or empties chunkData.
    if (CError* error = saveState(chunkData, isPreset, true)) {
        delete error;
        chunkData = CDataBlock();
        *data = nullptr;
        return 0;
    }
    *data = chunkData.data();
    return chunkData.size();
}

VstInt32 CAudioWrapperVST::setChunk(void* data, VstIntPtr size, bool isPreset)
{
    // The host's size can be 64 bits wide while loadState takes 32. Without this check the cast
    // below could turn a huge size into a small or negative one.
    if (size < 0 || size > INT32_MAX)
        return 0;
    if (CError* error = loadState(static_cast<const uint8_t*>(data), static_cast<int32_t>(size), isPreset, true)) {
        delete error;
        return 0;
    }
    return 1;
}

// ---- events and formats

VstInt32 CAudioWrapperVST::processEvents(VstEvents* events)
{
    // Event times are passed on in seconds from the block's start: 441 frames at 44100 give 0.01.
    // The fallback rate keeps the division valid before the host has set one.
    const double rate = sampleRate() > 0.0f ? double(sampleRate()) : 44100.0;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = events->events[i];
        if (!event || event->type != kVstMidiType)
            continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        // The cast to an unsigned byte keeps the shift below free of sign bits. Status 0x93 splits
        // into message 9 and channel 3.
        const auto status = static_cast<uint8_t>(midi->midiData[0]);
        onMidiEvent(status >> 4, status & 0x0F, midi->midiData[1] & 0x7F, midi->midiData[2] & 0x7F,
                    midi->deltaFrames / rate);
    }
    return 1;
}

bool CAudioWrapperVST::setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output)
{
    if (!fitsChannels(input, reportedInputs) || !fitsChannels(output, reportedOutputs))
        return false;
    // Both copies are made before the old pair is let go, so when memory runs out the previous
    // arrangements stay in force.
    VstSpeakerArrangement* inputCopy = copyArrangement(*input);
    VstSpeakerArrangement* outputCopy = copyArrangement(*output);
    if (!inputCopy || !outputCopy) {
        releaseArrangement(inputCopy);
        releaseArrangement(outputCopy);
        return false;
    }
    releaseArrangement(inputArrangement);
    releaseArrangement(outputArrangement);
    inputArrangement = inputCopy;
    outputArrangement = outputCopy;
    updateChannelNames();
    return true;
}

bool CAudioWrapperVST::getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output)
{
    // The stored pair is set together, so until the host has set one the base class answers. The
    // pointers handed out below end with the next successful setSpeakerArrangement.
    if (!inputArrangement || !outputArrangement)
        return CVSTEffectBase::getSpeakerArrangement(input, output);
    *input = inputArrangement;
    *output = outputArrangement;
    return true;
}

void CAudioWrapperVST::updateChannelNames()
{
    // The names are resized and rewritten in place, so the lock is held over the whole update.
    CCriticalSection::CLock locked(lock);
    if (inputArrangement) {
        const int32_t count = inputArrangement->numChannels;
        channelNames.resize(count);
        for (int32_t i = 0; i < count; ++i) {
            // A speaker name fills a fixed field, so the read is bounded by the field's length
            // instead of relying on a terminator.
            const char* name = inputArrangement->speakers[i].name;
            *channelNames[i] = CString(name, boundedLength(name, kVstSpeakerNameLength));
        }
        return;
    }
    channelNames.resize(reportedInputs);
    for (int32_t i = 0; i < reportedInputs; ++i) {
        CString name("IN");
        name += CString::fromInt(i + 1);
        *channelNames[i] = name;
    }
}

// ---- identity and capabilities

bool CAudioWrapperVST::getEffectName(char* text)
{
    copyToHost(text, kVstMaxEffectNameLen, appName);
    return true;
}

bool CAudioWrapperVST::getVendorString(char* text)
{
    copyToHost(text, kVstMaxVendorStrLen, appVendor);
    return true;
}

bool CAudioWrapperVST::getProductString(char* text)
{
    CString product(appVendor);
    product += " ";
    product += appName;
    copyToHost(text, kVstMaxProductStrLen, product);
    return true;
}

VstInt32 CAudioWrapperVST::getVendorVersion()
{
    // One byte each for minor and patch: version 1.2.3 gives 0x010203. Either part above 255 would
    // run into the one above it.
    return versionMajor << 16 | versionMinor << 8 | versionPatch;
}

VstInt32 CAudioWrapperVST::canDo(const char* text)
{
    const CString capability = hostText(text);
    if (capability == "hasCockosExtensions")
        return kCockosExtensions;
    if (capability == "receiveVstMidiEvent" || capability == "receiveVstTimeInfo")
        return 1;
    return 0;
}

VstIntPtr CAudioWrapperVST::vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // Must come before the next test, which answers every other request with the same index and
    // would take this one for a wheel step.
    if (index == kVendorEditorIndex && value == kVendorViewRectValue)
        return ptr && editor() && editor()->isOpen() && editor()->findViewRect(*static_cast<VstViewRectQuery*>(ptr))
                   ? 1
                   : 0;
    if (index == kVendorEditorIndex)
        return value == kVendorWheelValue && editor() && editor()->onWheel(opt) ? 1 : 0;
    if (index == effString2Parameter && ptr)
        return textToValueForHost(value, static_cast<char*>(ptr));
    if (index == effGetParamDisplay && ptr)
        return valueToTextForHost(value, static_cast<char*>(ptr), opt);
    return 0;
}

// The normalized value goes back whole in "%f" form, which for 0..1 is
// always 8 characters ("0.461520"): 9 bytes with the terminator, into the
// buffer that holds the host's text. Hosts that send this request (those
// with the Cockos extensions) pass more room than a classic parameter text;
// a value cut to that size would read back as another value.
VstIntPtr CAudioWrapperVST::textToValueForHost(VstIntPtr index, char* buffer)
{
    // The range is checked on the wide index, before the cast; a value above 32 bits could
    // otherwise land on a valid parameter.
    CAudioExtParam* param = index >= 0 && index <= INT32_MAX ? hostParam(static_cast<VstInt32>(index)) : nullptr;
    if (!param) {
        buffer[0] = 0;
        return kVendorAnswer;
    }
    // The buffer is input and output at once, so the host's text is read in full before anything
    // is written back.
    double normalized = param->normalizedFromText(hostText(buffer));
    // -0.0 would print one character longer.
    normalized = !(normalized > 0.0) ? 0.0 : (normalized > 1.0 ? 1.0 : normalized);
    constexpr int kNormalizedTextBytes = 9;
    char formatted[kNormalizedTextBytes];
    std::snprintf(formatted, sizeof(formatted), "%f", normalized);
    copyToHost(buffer, kNormalizedTextBytes, CString(formatted));
    return kVendorAnswer;
}

VstIntPtr CAudioWrapperVST::valueToTextForHost(VstIntPtr index, char* buffer, float value)
{
    CAudioExtParam* param = index >= 0 && index <= INT32_MAX ? hostParam(static_cast<VstInt32>(index)) : nullptr;
    copyToHost(buffer, kVstMaxParamStrLen, param ? param->getDisplayTextFor(value) : CString());
    return kVendorAnswer;
}

VstInt32 CAudioWrapperVST::getPlugCategory()
{
    return plugCategoryOf(project->getAttrStringCopy(CString("plugin-category-vst")));
}

VstInt32 CAudioWrapperVST::plugCategoryOf(const CString& text)
{
    // The position in the table is the category number returned, so the order must match the
    // host's category values: "kPlugCategSynth" gives 2. The match is exact, and other text counts
    // as unknown.
    static const char* const kNames[] = {
        "kPlugCategUnknown",     "kPlugCategEffect",         "kPlugCategSynth",  "kPlugCategAnalysis",
        "kPlugCategMastering",   "kPlugCategSpacializer",    "kPlugCategRoomFx", "kPlugSurroundFx",
        "kPlugCategRestoration", "kPlugCategOfflineProcess", "kPlugCategShell",  "kPlugCategGenerator",
    };
    for (VstInt32 i = 0; i < VstInt32(sizeof(kNames) / sizeof(kNames[0])); ++i)
        if (text == kNames[i])
            return i;
    return kPlugCategUnknown;
}

} // namespace zul
