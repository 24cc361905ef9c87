#pragma once

// What a run chooses for the effect before it plays: a stored state (.fxp),
// a factory program, and host parameters set by name to display texts.
//
//   --fxp <file>          the state of an opaque-chunk preset file
//   --program <n>         program n of the effect (0 is the first)
//   --set <name>=<text>   a host parameter, by its name or index, to the value
//                         its text stands for, e.g. --set 1Gain1=6 (dB)

#include "Fxp.h"
#include "VST/VSTEffect.h"

#include <string>
#include <utility>
#include <vector>

namespace testhost {

struct EffectSettings {
    std::string fxpPath;
    int program = -1;
    std::vector<std::pair<std::string, std::string>> values;
};

// The index of a host parameter by its name or index; -1 when none.
int findParam(zul::vst::AEffect* effect, const std::string& name);
// The options from argv[first] on; false with a reason for anything else.
bool parseSettings(int argc, char** argv, int first, EffectSettings& settings, std::string& problem);
// Applies the settings to an opened effect, in the order above.
bool applySettings(zul::vst::AEffect* effect, const EffectSettings& settings, std::string& problem);
// The effect's current program as the host stores it.
bool takeState(zul::vst::AEffect* effect, FxpState& state, std::string& problem);

} // namespace testhost
