#include "Settings.h"

#include "Audio/VST/VSTOpcodes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace testhost {

using namespace zul::vst;

namespace {

// Parameter texts in both directions fit here with room to spare.
constexpr size_t kTextBytes = 256;

int findParam(AEffect* effect, const std::string& name)
{
    for (VstInt32 i = 0; i < effect->numParams; ++i) {
        char text[kTextBytes] = {};
        effect->dispatcher(effect, effGetParamName, i, 0, text, 0.0f);
        if (name == text)
            return i;
    }
    char* end = nullptr;
    const long index = std::strtol(name.c_str(), &end, 10);
    if (!name.empty() && *end == 0 && index >= 0 && index < effect->numParams)
        return static_cast<int>(index);
    return -1;
}

bool restoreState(AEffect* effect, const std::string& path, std::string& problem)
{
    FxpState state;
    if (!readFxp(path, state, problem))
        return false;
    if (state.uniqueId != effect->uniqueID) {
        problem = path + " holds the state of another effect";
        return false;
    }
    if (effect->dispatcher(effect, effSetChunk, 1, static_cast<VstIntPtr>(state.chunk.size()), state.chunk.data(),
                           0.0f) == 0) {
        problem = "the effect refused the state of " + path;
        return false;
    }
    return true;
}

bool setByText(AEffect* effect, const std::string& name, const std::string& text, std::string& problem)
{
    const int index = findParam(effect, name);
    if (index < 0) {
        problem = "the effect has no host parameter " + name;
        return false;
    }
    char buffer[kTextBytes] = {};
    std::snprintf(buffer, sizeof(buffer), "%s", text.c_str());
    // The text is turned into the parameter's 0..1 value by the effect itself.
    effect->dispatcher(effect, effVendorSpecific, effString2Parameter, index, buffer, 0.0f);
    char* end = nullptr;
    const double normalized = std::strtod(buffer, &end);
    if (end == buffer) {
        problem = "the effect read no value from '" + text + "' for " + name;
        return false;
    }
    effect->setParameter(effect, index, static_cast<float>(normalized));
    char display[kTextBytes] = {};
    char label[kTextBytes] = {};
    effect->dispatcher(effect, effGetParamDisplay, index, 0, display, 0.0f);
    effect->dispatcher(effect, effGetParamLabel, index, 0, label, 0.0f);
    std::printf("set %s = %s %s\n", name.c_str(), display, label);
    return true;
}

} // namespace

bool parseSettings(int argc, char** argv, int first, EffectSettings& settings, std::string& problem)
{
    for (int i = first; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            problem = option + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        if (option == "--fxp") {
            settings.fxpPath = value;
        } else if (option == "--program") {
            char* end = nullptr;
            settings.program = static_cast<int>(std::strtol(value.c_str(), &end, 10));
            if (value.empty() || *end != 0 || settings.program < 0) {
                problem = "--program needs a program number from 0";
                return false;
            }
        } else if (option == "--set") {
            const size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0) {
                problem = "--set needs <name>=<text>";
                return false;
            }
            settings.values.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        } else {
            problem = "unknown option " + option;
            return false;
        }
    }
    return true;
}

bool applySettings(AEffect* effect, const EffectSettings& settings, std::string& problem)
{
    if (!settings.fxpPath.empty() && !restoreState(effect, settings.fxpPath, problem))
        return false;
    if (settings.program >= 0) {
        if (settings.program >= effect->numPrograms) {
            problem = "the effect has " + std::to_string(effect->numPrograms) + " programs";
            return false;
        }
        effect->dispatcher(effect, effBeginSetProgram, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effSetProgram, 0, settings.program, nullptr, 0.0f);
        effect->dispatcher(effect, effEndSetProgram, 0, 0, nullptr, 0.0f);
        char name[kTextBytes] = {};
        effect->dispatcher(effect, effGetProgramName, 0, 0, name, 0.0f);
        std::printf("program %d: %s\n", settings.program, name);
    }
    for (const auto& [name, text] : settings.values)
        if (!setByText(effect, name, text, problem))
            return false;
    return true;
}

bool takeState(AEffect* effect, FxpState& state, std::string& problem)
{
    void* data = nullptr;
    const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 1, 0, &data, 0.0f);
    if (size <= 0 || !data) {
        problem = "the effect gave no state";
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    state.chunk.assign(bytes, bytes + size);
    state.uniqueId = effect->uniqueID;
    state.version = effect->version;
    state.paramCount = effect->numParams;
    char name[kTextBytes] = {};
    effect->dispatcher(effect, effGetProgramName, 0, 0, name, 0.0f);
    state.programName = name;
    return true;
}

} // namespace testhost
