#pragma once

// Speaker arrangements: the channel layouts a host proposes with
// effSetSpeakerArrangement and asks for with effGetSpeakerArrangement.

#include "VST/VSTBasics.h"

namespace zul::vst {

enum VstSpeakerArrangementType : VstInt32 {
    kSpeakerArrUserDefined = -2,
    kSpeakerArrEmpty = -1,
    kSpeakerArrMono = 0,
    kSpeakerArrStereo = 1,
};

enum VstSpeakerType : VstInt32 {
    kSpeakerUndefined = 0x7fffffff,
    kSpeakerM = 0,
    kSpeakerL = 1,
    kSpeakerR = 2,
};

constexpr int kVstSpeakerNameLength = 64;

struct VstSpeakerProperties {
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[kVstSpeakerNameLength];
    VstInt32 type;
    char future[28];
};

// The record declares eight speakers; a host's arrangement of more channels
// carries numChannels properties in place of them.
struct VstSpeakerArrangement {
    VstInt32 type;
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

static_assert(offsetof(VstSpeakerProperties, azimuth) == 0);
static_assert(offsetof(VstSpeakerProperties, elevation) == abiOffset(4, 4));
static_assert(offsetof(VstSpeakerProperties, radius) == abiOffset(8, 8));
static_assert(offsetof(VstSpeakerProperties, reserved) == abiOffset(12, 12));
static_assert(offsetof(VstSpeakerProperties, name) == abiOffset(16, 16));
static_assert(offsetof(VstSpeakerProperties, type) == abiOffset(80, 80));
static_assert(offsetof(VstSpeakerProperties, future) == abiOffset(84, 84));
static_assert(sizeof(VstSpeakerProperties) == abiOffset(112, 112));

static_assert(offsetof(VstSpeakerArrangement, type) == 0);
static_assert(offsetof(VstSpeakerArrangement, numChannels) == abiOffset(4, 4));
static_assert(offsetof(VstSpeakerArrangement, speakers) == abiOffset(8, 8));
static_assert(sizeof(VstSpeakerArrangement) == abiOffset(904, 904));

} // namespace zul::vst
