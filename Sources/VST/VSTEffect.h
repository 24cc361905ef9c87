#pragma once

// The effect record a host receives from the library's entry: identity,
// counts, capability flags and the functions the host calls.

#include "VST/VSTBasics.h"

namespace zul::vst {

struct AEffect;

// The host's callback: every request from the effect to the host.
using audioMasterCallback = VstIntPtr(ZUL_VSTCALL*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                                    void* ptr, float opt);
using AEffectDispatcherProc = VstIntPtr(ZUL_VSTCALL*)(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                                      void* ptr, float opt);
// The accumulating process call of old hosts (superseded by replacing).
using AEffectProcessProc = void(ZUL_VSTCALL*)(AEffect* effect, float** inputs, float** outputs, VstInt32 sampleFrames);
using AEffectProcessDoubleProc = void(ZUL_VSTCALL*)(AEffect* effect, double** inputs, double** outputs,
                                                    VstInt32 sampleFrames);
using AEffectSetParameterProc = void(ZUL_VSTCALL*)(AEffect* effect, VstInt32 index, float parameter);
using AEffectGetParameterProc = float(ZUL_VSTCALL*)(AEffect* effect, VstInt32 index);

// 'VstP', the first field of every effect record.
constexpr VstInt32 kEffectMagic = 0x56737450;

// Capability flags of AEffect::flags.
enum VstAEffectFlags : VstInt32 {
    effFlagsHasEditor = 1 << 0,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

struct AEffect {
    VstInt32 magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 numInputs;
    VstInt32 numOutputs;
    VstInt32 flags;
    VstIntPtr resvd1;
    VstIntPtr resvd2;
    VstInt32 initialDelay;
    VstInt32 realQualities;
    VstInt32 offQualities;
    float ioRatio;
    // The effect object behind the record (the host never touches it).
    void* object;
    // The host's own pointer.
    void* user;
    VstInt32 uniqueID;
    VstInt32 version;
    AEffectProcessProc processReplacing;
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

static_assert(offsetof(AEffect, magic) == 0);
static_assert(offsetof(AEffect, dispatcher) == abiOffset(4, 8));
static_assert(offsetof(AEffect, process) == abiOffset(8, 16));
static_assert(offsetof(AEffect, setParameter) == abiOffset(12, 24));
static_assert(offsetof(AEffect, getParameter) == abiOffset(16, 32));
static_assert(offsetof(AEffect, numPrograms) == abiOffset(20, 40));
static_assert(offsetof(AEffect, numParams) == abiOffset(24, 44));
static_assert(offsetof(AEffect, numInputs) == abiOffset(28, 48));
static_assert(offsetof(AEffect, numOutputs) == abiOffset(32, 52));
static_assert(offsetof(AEffect, flags) == abiOffset(36, 56));
static_assert(offsetof(AEffect, resvd1) == abiOffset(40, 64));
static_assert(offsetof(AEffect, resvd2) == abiOffset(44, 72));
static_assert(offsetof(AEffect, initialDelay) == abiOffset(48, 80));
static_assert(offsetof(AEffect, realQualities) == abiOffset(52, 84));
static_assert(offsetof(AEffect, offQualities) == abiOffset(56, 88));
static_assert(offsetof(AEffect, ioRatio) == abiOffset(60, 92));
static_assert(offsetof(AEffect, object) == abiOffset(64, 96));
static_assert(offsetof(AEffect, user) == abiOffset(68, 104));
static_assert(offsetof(AEffect, uniqueID) == abiOffset(72, 112));
static_assert(offsetof(AEffect, version) == abiOffset(76, 116));
static_assert(offsetof(AEffect, processReplacing) == abiOffset(80, 120));
static_assert(offsetof(AEffect, processDoubleReplacing) == abiOffset(84, 128));
static_assert(offsetof(AEffect, future) == abiOffset(88, 136));
static_assert(sizeof(AEffect) == abiOffset(144, 192));

} // namespace zul::vst
