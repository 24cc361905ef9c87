#pragma once

#include "Settings.h"
#include "Wav.h"

#include <string>

#include <windows.h>

namespace testhost {

// The host callback of the audio modes: a realtime host of this version.
zul::vst::VstIntPtr ZUL_VSTCALL renderHost(zul::vst::AEffect*, zul::vst::VstInt32 opcode, zul::vst::VstInt32,
                                           zul::vst::VstIntPtr, void*, float);
// A new, opened effect of the library (null with a reason) answered by the
// host callback, and its end.
zul::vst::AEffect* openEffect(const std::string& library, HMODULE& module, std::string& problem,
                              zul::vst::audioMasterCallback host = &renderHost);
void closeEffect(zul::vst::AEffect* effect, HMODULE module);

// input and tailFrames of silence through a new effect of the library, in
// host blocks of changing lengths; latency is the delay it announced. The
// settings (when given) are applied before processing starts.
bool render(const std::string& library, const Signal& input, int tailFrames, Signal& output, int& latency,
            std::string& problem, const EffectSettings* settings = nullptr);
// An impulse must come out at the announced latency: 0 when it does.
int impulseAtLatency(const std::string& library);
// The WAV file at inPath, and a second of tail, into outPath: 0 on success.
// A file that cannot be read or rendered leaves nothing at outPath.
int renderFile(const std::string& library, const std::string& inPath, const std::string& outPath,
               const EffectSettings* settings = nullptr);

} // namespace testhost
