/*
 * Names the integers that travel in the opcode argument, in both directions, and the replies and
 * sizes that go with them. CVSTEffectBase's dispatcher switches on the effect numbers, and its
 * callHost wrappers send the host numbers. Both sides are compiled separately and agree only on
 * the values, so an existing number must never change.
 */
#pragma once

// The request numbers of the VST 2.4 interface: what a host asks of the
// effect through its dispatcher, what the effect asks of the host through
// the host callback, and the values some of those requests carry.

#include "VST/VSTBasics.h"

namespace zul::vst {

// Effect dispatcher requests.
enum VstEffectOpcode : VstInt32 {
    // The numbering has gaps, 8 being followed by 10, so each value is written out; relying on
    // automatic counting would shift later requests.
    effOpen = 0,
    // The base dispatcher deletes the effect on this request, so it must be the last one sent to a
    // record.
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effGetChunk = 23,
    effSetChunk = 24,
    effProcessEvents = 25,
    effCanBeAutomated = 26,
    effString2Parameter = 27,
    effGetProgramNameIndexed = 29,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effOfflineNotify = 38,
    effOfflinePrepare = 39,
    effOfflineRun = 40,
    effProcessVarIo = 41,
    effSetSpeakerArrangement = 42,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effVendorSpecific = 50,
    effCanDo = 51,
    effGetTailSize = 52,
    effGetParameterProperties = 56,
    effGetVstVersion = 58,
    effEditKeyDown = 59,
    effEditKeyUp = 60,
    effSetEditKnobMode = 61,
    effGetMidiProgramName = 62,
    effGetCurrentMidiProgram = 63,
    effGetMidiProgramCategory = 64,
    effHasMidiProgramsChanged = 65,
    effGetMidiKeyName = 66,
    effBeginSetProgram = 67,
    effEndSetProgram = 68,
    effGetSpeakerArrangement = 69,
    effShellGetNextPlugin = 70,
    effStartProcess = 71,
    effStopProcess = 72,
    // The base dispatcher replies with the same value it was given.
    effSetTotalSampleToProcess = 73,
    effSetPanLaw = 74,
    effBeginLoadBank = 75,
    effBeginLoadProgram = 76,
    effSetProcessPrecision = 77,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,
};

// Host callback requests.
enum VstHostOpcode : VstInt32 {
    // These numbers are separate from the effect's: 1 is effClose when sent to the effect but
    // audioMasterVersion when sent to the host.
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterGetTime = 7,
    audioMasterProcessEvents = 8,
    audioMasterIOChanged = 13,
    audioMasterSizeWindow = 15,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetInputLatency = 18,
    audioMasterGetOutputLatency = 19,
    audioMasterGetCurrentProcessLevel = 23,
    audioMasterGetAutomationState = 24,
    audioMasterOfflineStart = 25,
    audioMasterOfflineRead = 26,
    audioMasterOfflineWrite = 27,
    audioMasterOfflineGetCurrentPass = 28,
    audioMasterOfflineGetCurrentMetaPass = 29,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterVendorSpecific = 35,
    audioMasterCanDo = 37,
    audioMasterGetLanguage = 38,
    audioMasterGetDirectory = 41,
    audioMasterUpdateDisplay = 42,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
    audioMasterOpenFileSelector = 45,
    audioMasterCloseFileSelector = 46,
};

// What audioMasterGetCurrentProcessLevel answers.
enum VstProcessLevel : VstInt32 {
    // Shares its value with callHost's reply when there is no callback, so an unknown level and an
    // absent host look the same.
    kVstProcessLevelUnknown = 0,
    kVstProcessLevelUser = 1,
    kVstProcessLevelRealtime = 2,
    kVstProcessLevelPrefetch = 3,
    kVstProcessLevelOffline = 4,
};

// The value of effSetProcessPrecision.
enum VstProcessPrecision : VstInt32 {
    // The base effect answers 0 to either precision; an override has to accept the ones it
    // supports.
    kVstProcessPrecision32 = 0,
    kVstProcessPrecision64 = 1,
};

// What effGetPlugCategory answers.
enum VstPlugCategory : VstInt32 {
    kPlugCategUnknown = 0,
    kPlugCategEffect = 1,
    kPlugCategSynth = 2,
    kPlugCategAnalysis = 3,
    kPlugCategMastering = 4,
    kPlugCategSpacializer = 5,
    kPlugCategRoomFx = 6,
    kPlugSurroundFx = 7,
    kPlugCategRestoration = 8,
    kPlugCategOfflineProcess = 9,
    kPlugCategShell = 10,
    kPlugCategGenerator = 11,
    // One past the last category, 11, so it serves as a count and is not a category to answer
    // with.
    kPlugCategMaxCount = 12,
};

// Text buffer sizes the host provides, terminating zero included.
constexpr int kVstMaxProductStrLen = 64;
constexpr int kVstMaxVendorStrLen = 64;
constexpr int kVstMaxEffectNameLen = 32;
constexpr int kVstMaxProgNameLen = 24;
// Used as a capacity for copyToHost, 8 leaves room for seven characters and the zero.
constexpr int kVstMaxParamStrLen = 8;

} // namespace zul::vst
