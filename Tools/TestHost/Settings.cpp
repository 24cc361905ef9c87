/*
 * Turns command line options into settings, applies them to an open effect and takes an effect's
 * state back out. Parsing checks only the form of the options; whether a program or parameter
 * exists is found out when they are applied, since that needs the effect. A value given as text is
 * matched to a parameter, then read either as one of the few texts the parameter shows or as a
 * number the effect converts itself. Failures return false with the reason in problem.
 */
#include "Settings.h"

#include "VST/VSTOpcodes.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace testhost {

using namespace zul::vst;

namespace {

// Parameter texts in both directions fit here with room to spare.
constexpr size_t kTextBytes = 256;

} // namespace

// Names are compared exactly, case included, and come before indices: a parameter actually named
// "3" wins over the parameter at index 3. Returns -1 when neither fits.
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
    // The whole text must be a number, so "3x" is refused. The empty name is excluded because
    // strtol would read it as 0 and select the first parameter.
    if (!name.empty() && *end == 0 && index >= 0 && index < effect->numParams)
        return static_cast<int>(index);
    return -1;
}

namespace {

bool restoreState(AEffect* effect, const std::string& path, std::string& problem)
{
    FxpState state;
    if (!readFxp(path, state, problem))
        return false;
    // Checked before the chunk is handed over, so an effect never gets the bytes of another one.
    if (state.uniqueId != effect->uniqueID) {
        problem = path + " holds the state of another effect";
        return false;
    }
    // Index 1 marks the chunk as a single program, not a bank, as in takeState. A return of 0
    // counts as refusal.
    if (effect->dispatcher(effect, effSetChunk, 1, static_cast<VstIntPtr>(state.chunk.size()), state.chunk.data(),
                           0.0f) == 0) {
        problem = "the effect refused the state of " + path;
        return false;
    }
    return true;
}

// The text the effect shows for a parameter at a normalized value.
std::string displayFor(AEffect* effect, int index, double normalized)
{
    // The value travels with the question, so a text can be asked for without a setParameter call.
    char text[kTextBytes] = {};
    effect->dispatcher(effect, effVendorSpecific, effGetParamDisplay, index, text, static_cast<float>(normalized));
    return text;
}

// One text a parameter shows, and a normalized value that shows it.
struct ShownText {
    std::string text;
    double normalized;
};

// A parameter with few values (an enumeration, a switch) shows each of them
// over one stretch of its 0..1 range: its texts with the middle of each
// stretch (the ends for the first and the last). Empty when the parameter
// shows more texts than a list holds, or a text over two stretches: then it
// takes numbers, which the effect reads itself.
std::vector<ShownText> listTexts(AEffect* effect, int index)
{
    constexpr int kProbes = 1024;
    constexpr size_t kMostListTexts = 32;
    std::vector<ShownText> texts;
    int from = 0;
    std::string current = displayFor(effect, index, 0.0);
    // Each pass either extends the stretch of equal texts begun at from or closes it. The extra
    // probe past kProbes has no text of its own and only closes the last stretch.
    for (int probe = 1; probe <= kProbes + 1; ++probe) {
        const std::string text = probe <= kProbes ? displayFor(effect, index, double(probe) / kProbes) : "";
        if (probe <= kProbes && text == current)
            continue;
        // If the text changes at probes 342 and 683, the three entries get 0.0, (342 + 682) / 2048
        // = 0.5 and 1.0. The middle keeps clear of the borders, where rounding could pick the
        // neighbour.
        const double middle = from == 0 ? 0.0 : probe > kProbes ? 1.0 : (from + probe - 1) / (2.0 * kProbes);
        // A text that comes back after another one would have two values, so the parameter is not
        // treated as a list.
        for (const ShownText& shown : texts)
            if (shown.text == current)
                return {};
        texts.push_back({current, middle});
        // The 33rd text ends the search, which spares a continuous parameter most of the probes.
        if (texts.size() > kMostListTexts)
            return {};
        from = probe;
        current = text;
    }
    return texts;
}

bool sameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // The casts matter: tolower is undefined for negative char values, which bytes above 127 can
    // be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool isWholeNumber(const std::string& text)
{
    char* end = nullptr;
    std::strtol(text.c_str(), &end, 10);
    // Nothing may follow the number: "2" passes, "2.5" and the empty text do not.
    return !text.empty() && *end == 0;
}

// The 0..1 value the effect reads from a text.
bool effectReads(AEffect* effect, int index, const std::string& text, double& normalized)
{
    // The buffer serves both ways: the text goes in, and the effect's answer, the normalized value
    // written as text, is read from the same place.
    char buffer[kTextBytes] = {};
    std::snprintf(buffer, sizeof(buffer), "%s", text.c_str());
    effect->dispatcher(effect, effVendorSpecific, effString2Parameter, index, buffer, 0.0f);
    char* end = nullptr;
    normalized = std::strtod(buffer, &end);
    return end != buffer;
}

// An enumeration or switch takes a text it shows (in any case) or an item
// number, which the effect reads; anything else would silently select the
// default, so it is refused with the texts it takes.
bool listValue(AEffect* effect, int index, const std::vector<ShownText>& texts, const std::string& name,
               const std::string& text, double& normalized, std::string& problem)
{
    // Shown texts come before item numbers, so where a parameter shows "2" as a text, that entry
    // is chosen and not item 2.
    for (const ShownText& shown : texts)
        if (sameText(shown.text, text)) {
            normalized = shown.normalized;
            return true;
        }
    if (isWholeNumber(text) && effectReads(effect, index, text, normalized))
        return true;
    problem = "'" + text + "' is not a value of " + name + "; it takes";
    for (const ShownText& shown : texts)
        problem += " '" + shown.text + "'" + (&shown == &texts.back() ? "" : ",");
    problem += " or an item number from 0";
    return false;
}

// A text that does not start like a number and reads as what an unreadable
// text reads as (the default) was not understood.
bool numberValue(AEffect* effect, int index, const std::string& name, const std::string& text, double& normalized,
                 std::string& problem)
{
    double unreadable = 0.0;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    const bool startsLikeNumber = end != text.c_str();
    // Suppose "?" reads as 0.5. Then "abc" reading as 0.5 is refused, while "0 dB" reading as 0.5
    // passes because it starts with a number. A word that reads as something other than 0.5 passes
    // too.
    if (effectReads(effect, index, text, normalized) &&
        (startsLikeNumber || !effectReads(effect, index, "?", unreadable) || normalized != unreadable))
        return true;
    char label[kTextBytes] = {};
    effect->dispatcher(effect, effGetParamLabel, index, 0, label, 0.0f);
    problem = "the effect reads no value of " + name + " from '" + text + "'; it shows values such as '" +
              displayFor(effect, index, normalized) + (*label ? " " : "") + label + "'";
    return false;
}

bool setByText(AEffect* effect, const std::string& name, const std::string& text, std::string& problem)
{
    const int index = findParam(effect, name);
    if (index < 0) {
        problem = "the effect has no host parameter " + name;
        return false;
    }
    const std::vector<ShownText> texts = listTexts(effect, index);
    double normalized = 0.0;
    // An empty list sends the text to the number reading; otherwise only list entries and item
    // numbers count.
    if (texts.empty() ? !numberValue(effect, index, name, text, normalized, problem)
                      : !listValue(effect, index, texts, name, text, normalized, problem))
        return false;
    effect->setParameter(effect, index, static_cast<float>(normalized));
    char display[kTextBytes] = {};
    char label[kTextBytes] = {};
    // The printed value is asked back from the effect, so it shows what was taken, not what was
    // typed.
    effect->dispatcher(effect, effGetParamDisplay, index, 0, display, 0.0f);
    effect->dispatcher(effect, effGetParamLabel, index, 0, label, 0.0f);
    std::printf("set %s = %s %s\n", name.c_str(), display, label);
    return true;
}

} // namespace

// Reads pairs of option and value from index first on. A repeated --fxp or --program replaces the
// earlier one, while each --set is kept in order. After a failure, settings holds whatever was
// read before it.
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
            // Negative numbers are refused because applySettings takes a negative program to mean
            // that none was chosen.
            if (value.empty() || *end != 0 || settings.program < 0) {
                problem = "--program needs a program number from 0";
                return false;
            }
        } else if (option == "--set") {
            // The first equals sign splits, so "Name=a=b" gives the text "a=b". The name must not
            // be empty, the text may be.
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

// The order is state, program, single values, each laid over the one before; values set earlier
// could be overwritten by a state or program. A failure leaves the steps already done in place,
// and render then closes the effect.
bool applySettings(AEffect* effect, const EffectSettings& settings, std::string& problem)
{
    if (!settings.fxpPath.empty() && !restoreState(effect, settings.fxpPath, problem))
        return false;
    if (settings.program >= 0) {
        // Programs count from 0, so an effect with 8 programs takes 0 to 7.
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
    // Values are set in the order given, so for a parameter named twice the last one stands.
    for (const auto& [name, text] : settings.values)
        if (!setByText(effect, name, text, problem))
            return false;
    return true;
}

bool takeState(AEffect* effect, FxpState& state, std::string& problem)
{
    void* data = nullptr;
    // The effect hands out a pointer to its own memory, so the bytes are copied before it is
    // called again.
    const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 1, 0, &data, 0.0f);
    if (size <= 0 || !data) {
        problem = "the effect gave no state";
        return false;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    state.chunk.assign(bytes, bytes + size);
    // This is the id restoreState compares before it gives a state to an effect.
    state.uniqueId = effect->uniqueID;
    state.version = effect->version;
    state.paramCount = effect->numParams;
    char name[kTextBytes] = {};
    effect->dispatcher(effect, effGetProgramName, 0, 0, name, 0.0f);
    state.programName = name;
    return true;
}

} // namespace testhost
