/*
 * Lays out the event list and its entries so that they match the host's memory byte for byte. A
 * reader goes through the pointers in VstEvents, looks at the type in the common head and only
 * then treats the entry as a more specific record such as VstMidiEvent. This works because both
 * event records begin with the same four fields at the same offsets.
 */
#pragma once

// The events a host hands over with effProcessEvents (MIDI among them).

#include "VST/VSTBasics.h"

namespace zul::vst {

enum VstEventType : VstInt32 {
    kVstMidiType = 1,
    kVstSysExType = 6,
};

// The common head of every event; byteSize counts what follows the first
// eight bytes.
struct VstEvent {
    VstInt32 type;
    // A 32-byte record therefore carries 24 here.
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    char data[16];
};

struct VstMidiEvent {
    VstInt32 type;
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 noteLength;
    VstInt32 noteOffset;
    char midiData[4];
    char detune;
    char noteOffVelocity;
    char reserved1;
    char reserved2;
};

// numEvents pointers follow in place of the two declared ones.
struct VstEvents {
    VstInt32 numEvents;
    VstIntPtr reserved;
    // Valid indexes run from 0 to numEvents - 1, which may exceed the declared bound of 2, so
    // sizeof(VstEvents) does not give the size of a real list.
    VstEvent* events[2];
};

static_assert(offsetof(VstEvent, type) == 0);
static_assert(offsetof(VstEvent, byteSize) == abiOffset(4, 4));
static_assert(offsetof(VstEvent, deltaFrames) == abiOffset(8, 8));
static_assert(offsetof(VstEvent, flags) == abiOffset(12, 12));
static_assert(offsetof(VstEvent, data) == abiOffset(16, 16));
static_assert(sizeof(VstEvent) == abiOffset(32, 32));

static_assert(offsetof(VstMidiEvent, type) == 0);
static_assert(offsetof(VstMidiEvent, byteSize) == abiOffset(4, 4));
static_assert(offsetof(VstMidiEvent, deltaFrames) == abiOffset(8, 8));
static_assert(offsetof(VstMidiEvent, flags) == abiOffset(12, 12));
static_assert(offsetof(VstMidiEvent, noteLength) == abiOffset(16, 16));
static_assert(offsetof(VstMidiEvent, noteOffset) == abiOffset(20, 20));
static_assert(offsetof(VstMidiEvent, midiData) == abiOffset(24, 24));
static_assert(offsetof(VstMidiEvent, detune) == abiOffset(28, 28));
static_assert(offsetof(VstMidiEvent, noteOffVelocity) == abiOffset(29, 29));
static_assert(offsetof(VstMidiEvent, reserved1) == abiOffset(30, 30));
static_assert(offsetof(VstMidiEvent, reserved2) == abiOffset(31, 31));
static_assert(sizeof(VstMidiEvent) == abiOffset(32, 32));

static_assert(offsetof(VstEvents, numEvents) == 0);
// The pointer-sized field needs 8-byte alignment on x86_64, which leaves four bytes of padding
// after numEvents.
static_assert(offsetof(VstEvents, reserved) == abiOffset(4, 8));
static_assert(offsetof(VstEvents, events) == abiOffset(8, 16));
static_assert(sizeof(VstEvents) == abiOffset(16, 32));

} // namespace zul::vst
