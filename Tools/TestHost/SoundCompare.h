#pragma once

// Whether two effects sound the same: the same two seconds of a test signal
// (noise and two tones) played through each from a fresh resume, in host
// blocks, on the calling thread. Neither may be processing elsewhere
// meanwhile; both are left resumed at the rate and block length given.

#include "VST/VSTEffect.h"

#include <string>

namespace testhost {

// The largest difference between the two outputs' samples, both channels.
double soundDifference(zul::vst::AEffect* a, zul::vst::AEffect* b, int rate, int blockFrames);

} // namespace testhost
