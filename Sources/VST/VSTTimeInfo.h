/*
 * Declares the record in which a host reports playback position, tempo and related state, and
 * fixes its binary layout at compile time. The flags field tells a reader which of the optional
 * fields hold values, so it is read before them. The assertions stop the build if a member is
 * added, reordered or resized, since the host and the plug-in are compiled apart and agree only
 * through these offsets.
 */
#pragma once

// The host's transport and tempo state, answered to audioMasterGetTime.

#include "VST/VSTBasics.h"

namespace zul::vst {

// Bits of VstTimeInfo::flags; the request's value names the optional fields
// wanted with the same bits.
enum VstTimeInfoFlags : VstInt32 {
    kVstTransportChanged = 1,
    kVstTransportPlaying = 1 << 1,
    kVstTransportCycleActive = 1 << 2,
    kVstTransportRecording = 1 << 3,
    // The values jump from bit 3 to bit 6; bits 4 and 5 have no name here.
    kVstAutomationWriting = 1 << 6,
    kVstAutomationReading = 1 << 7,
    kVstNanosValid = 1 << 8,
    kVstPpqPosValid = 1 << 9,
    kVstTempoValid = 1 << 10,
    kVstBarsValid = 1 << 11,
    kVstCyclePosValid = 1 << 12,
    kVstTimeSigValid = 1 << 13,
    kVstSmpteValid = 1 << 14,
    kVstClockValid = 1 << 15,
};

struct VstTimeInfo {
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    VstInt32 timeSigNumerator;
    VstInt32 timeSigDenominator;
    VstInt32 smpteOffset;
    VstInt32 smpteFrameRate;
    VstInt32 samplesToNextClock;
    VstInt32 flags;
};

// Doubles and 32-bit integers only: one layout on both targets.
static_assert(offsetof(VstTimeInfo, samplePos) == 0);
static_assert(offsetof(VstTimeInfo, sampleRate) == abiOffset(8, 8));
static_assert(offsetof(VstTimeInfo, nanoSeconds) == abiOffset(16, 16));
static_assert(offsetof(VstTimeInfo, ppqPos) == abiOffset(24, 24));
static_assert(offsetof(VstTimeInfo, tempo) == abiOffset(32, 32));
static_assert(offsetof(VstTimeInfo, barStartPos) == abiOffset(40, 40));
static_assert(offsetof(VstTimeInfo, cycleStartPos) == abiOffset(48, 48));
static_assert(offsetof(VstTimeInfo, cycleEndPos) == abiOffset(56, 56));
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == abiOffset(64, 64));
static_assert(offsetof(VstTimeInfo, timeSigDenominator) == abiOffset(68, 68));
static_assert(offsetof(VstTimeInfo, smpteOffset) == abiOffset(72, 72));
static_assert(offsetof(VstTimeInfo, smpteFrameRate) == abiOffset(76, 76));
static_assert(offsetof(VstTimeInfo, samplesToNextClock) == abiOffset(80, 80));
static_assert(offsetof(VstTimeInfo, flags) == abiOffset(84, 84));
// Eight doubles take 64 bytes and six 32-bit integers 24; 88 is a multiple of 8, so no padding
// follows flags.
static_assert(sizeof(VstTimeInfo) == abiOffset(88, 88));

} // namespace zul::vst
