// A small VST 2.4 host: loads the plug-in library, creates its effect
// through the entry points with a host callback that answers the version,
// product and vendor questions, checks the effect record (magic, flags,
// parameter and channel counts) and closes it. From the library's log it
// checks that the framework starts on the first entry call (not while the
// library loads) and shuts down when it unloads.
//
//   TestHost <plug-in.dll>
//   TestHost --reload <count> <plug-in.dll>
//   TestHost --leaks <count> <plug-in.dll>
//   TestHost --impulse <plug-in.dll>
//   TestHost --render <plug-in.dll> <in.wav> <out.wav> [settings]
//   and the modes of Modes.h and EditorMode.h
//
// --impulse checks that an impulse comes out at the latency the effect
// announces; --render plays a WAV file through the effect (Render.h).
//
// --reload loads and unloads the library count times in this process, as a
// host that scans and re-scans its plug-ins does; --leaks does so with an
// effect created and closed on every load and checks that the process has
// as many free thread-local slots, as many handles and about as much heap
// afterwards.
//
// The library's test builds write their log beside the library (TavelEQ.log).

#include "EditorMode.h"
#include "EditorResizeMode.h"
#include "EditorShotsMode.h"
#include "Modes.h"
#include "ProcessFigures.h"
#include "Render.h"
#include "VST/VSTEffect.h"
#include "VST/VSTOpcodes.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace zul::vst;

using PluginEntry = AEffect*(ZUL_VSTCALL*)(audioMasterCallback host);

// What the effect must show: the product's channels and identity.
constexpr VstInt32 kExpectedChannels = 2;
// The host parameters of the product's description.
constexpr VstInt32 kExpectedParams = 56;
constexpr VstInt32 kExpectedUniqueId = 'T' << 24 | 'v' << 16 | 'E' << 8 | 'Q';
constexpr VstInt32 kExpectedFlags =
    effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks | effFlagsCanDoubleReplacing;

// The version this host answers; 0 makes a host the library refuses.
VstIntPtr g_hostVersion = kVstVersion;

VstIntPtr answerText(const char* text, void* ptr)
{
    std::snprintf(static_cast<char*>(ptr), kVstMaxProductStrLen, "%s", text);
    return 1;
}

VstIntPtr ZUL_VSTCALL hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void* ptr, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return g_hostVersion;
    case audioMasterGetProductString:
        return answerText("TavelEQ TestHost", ptr);
    case audioMasterGetVendorString:
        return answerText("Kestrun Tests", ptr);
    default:
        return 0;
    }
}

std::string logPathBeside(const std::string& library)
{
    const size_t slash = library.find_last_of("/\\");
    return (slash == std::string::npos ? std::string() : library.substr(0, slash + 1)) + "TavelEQ.log";
}

std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

int indexOf(const std::vector<std::string>& lines, const std::string& wanted)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == wanted)
            return static_cast<int>(i);
    return -1;
}

int fail(const std::string& message)
{
    std::fprintf(stderr, "TestHost: %s\n", message.c_str());
    return 1;
}

PluginEntry entryOf(HMODULE library, const char* name)
{
    return reinterpret_cast<PluginEntry>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// One load and unload; with start set, the entry runs the start-up first.
bool cycle(const std::string& library, bool start, std::string& problem)
{
    HMODULE module = LoadLibraryA(library.c_str());
    if (!module) {
        problem = "cannot load " + library + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    if (start) {
        PluginEntry pluginMain = entryOf(module, "VSTPluginMain");
        if (!pluginMain) {
            FreeLibrary(module);
            problem = "the library does not export VSTPluginMain";
            return false;
        }
        AEffect* effect = pluginMain(&hostCallback);
        if (!effect) {
            FreeLibrary(module);
            problem = "the library created no effect";
            return false;
        }
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
    if (!FreeLibrary(module)) {
        problem = "cannot unload the library";
        return false;
    }
    return true;
}

int reload(const std::string& library, int count)
{
    for (int i = 0; i < count; ++i) {
        std::string problem;
        if (!cycle(library, false, problem))
            return fail("load " + std::to_string(i + 1) + " of " + std::to_string(count) + ": " + problem);
    }
    std::printf("TestHost: %s loaded and unloaded %d times\n", library.c_str(), count);
    return 0;
}

int leaks(const std::string& library, int count)
{
    std::string problem;
    // Warms up what the process keeps once: the loader's and the runtime's
    // own first-use state.
    for (int i = 0; i < 2; ++i)
        if (!cycle(library, true, problem))
            return fail(problem);
    const testhost::ProcessFigures before = testhost::figures();
    for (int i = 0; i < count; ++i)
        if (!cycle(library, true, problem))
            return fail("load " + std::to_string(i + 1) + ": " + problem);
    const testhost::ProcessFigures after = testhost::figures();
    std::printf("TestHost: after %d loads: free thread-local slots %d -> %d, handles %d -> %d (probed %d -> %d), "
                "heap bytes %lld -> %lld\n",
                count, before.tlsSlots, after.tlsSlots, before.handles, after.handles, before.probedHandles,
                after.probedHandles, before.heapBytes, after.heapBytes);
    if (after.tlsSlots != before.tlsSlots)
        return fail("loading and unloading takes thread-local slots");
    if (before.handles < 0 || after.handles != before.handles || after.probedHandles != before.probedHandles)
        return fail("loading and unloading leaves handles open");
    if (before.heapBytes < 0 || after.heapBytes - before.heapBytes > testhost::kHeapSlackBytes)
        return fail("loading and unloading leaves heap memory behind");
    return 0;
}

int checkStartAndShutdown(const std::string& library);
std::string checkEntry(PluginEntry entry, const std::string& name);

} // namespace

int main(int argc, char** argv)
{
    const std::string usage = "usage: TestHost [--reload <count> | --leaks <count>] <plug-in.dll>";
    if (argc == 3 && std::string(argv[1]) == "--impulse")
        return testhost::impulseAtLatency(argv[2]);
    int exitCode = 0;
    if (testhost::runMode(argc, argv, exitCode) || testhost::runEditorMode(argc, argv, exitCode) ||
        testhost::runEditorResizeMode(argc, argv, exitCode) || testhost::runEditorShotsMode(argc, argv, exitCode))
        return exitCode;
    if (argc == 4) {
        const std::string mode = argv[1];
        const int count = std::atoi(argv[2]);
        if (count <= 0)
            return fail(usage);
        if (mode == "--reload")
            return reload(argv[3], count);
        if (mode == "--leaks")
            return leaks(argv[3], count);
        return fail(usage);
    }
    if (argc != 2)
        return fail(usage);
    return checkStartAndShutdown(argv[1]);
}

namespace {

int checkStartAndShutdown(const std::string& library)
{
    const std::string logPath = logPathBeside(library);
    std::remove(logPath.c_str());

    // Loading alone runs no start-up: nothing of it may run under the
    // loader's lock.
    HMODULE probe = LoadLibraryA(library.c_str());
    if (!probe)
        return fail("cannot load " + library + " (error " + std::to_string(GetLastError()) + ")");
    FreeLibrary(probe);
    if (!readLines(logPath).empty())
        return fail("the library ran its start-up while being loaded");

    HMODULE module = LoadLibraryA(library.c_str());
    if (!module)
        return fail("cannot load " + library + " (error " + std::to_string(GetLastError()) + ")");
    PluginEntry pluginMain = entryOf(module, "VSTPluginMain");
    PluginEntry legacyMain = entryOf(module, "main");
    if (!pluginMain || !legacyMain) {
        FreeLibrary(module);
        return fail("the library does not export VSTPluginMain and main");
    }
    std::string problem = checkEntry(pluginMain, "VSTPluginMain");
    if (problem.empty())
        problem = checkEntry(legacyMain, "main");
    if (!FreeLibrary(module))
        return fail("cannot unload the library");
    if (!problem.empty())
        return fail(problem);

    const std::vector<std::string> lines = readLines(logPath);
    for (const std::string& line : lines)
        std::printf("  log: %s\n", line.c_str());
    const int started = indexOf(lines, "Initializing application...");
    const int finished = indexOf(lines, "Finalizing application...");
    if (started < 0)
        return fail("the library did not start (no start-up line in " + logPath + ")");
    if (finished < started)
        return fail("the library did not shut down after its start-up");
    // A clean load logs nothing else: every other line reports a problem
    // (a description that did not build, an attribute that was missing).
    if (lines.size() != 2)
        return fail("the log reports problems of the start-up");
    std::printf("TestHost: %s loaded, started once, created and closed its effects, shut down and unloaded\n",
                library.c_str());
    return 0;
}

// A parameter's name, and the state chunk saved, restored and refused when it
// holds nothing, as a host uses them.
std::string checkHostBoundary(AEffect* effect)
{
    char name[16] = {};
    effect->dispatcher(effect, effGetParamName, 1, 0, name, 0.0f);
    if (std::string(name) != "Oversmp")
        return "host parameter 1 is named '" + std::string(name) + "'";
    void* data = nullptr;
    const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 1, 0, &data, 0.0f);
    if (size <= 28 || !data || std::memcmp(static_cast<const char*>(data) + 16, "aprs", 4) != 0)
        return "the effect gave a preset chunk of " + std::to_string(size) + " bytes";
    const std::vector<char> chunk(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    if (effect->dispatcher(effect, effSetChunk, 1, size, const_cast<char*>(chunk.data()), 0.0f) != 1)
        return "the effect refused its own preset chunk";
    if (effect->dispatcher(effect, effSetChunk, 1, 16, const_cast<char*>(chunk.data()), 0.0f) != 0)
        return "the effect took a chunk of 16 bytes";
    return "";
}

// What one entry gives this host, and a host it must refuse.
std::string checkEntry(PluginEntry entry, const std::string& name)
{
    g_hostVersion = 0;
    AEffect* refused = entry(&hostCallback);
    g_hostVersion = kVstVersion;
    if (refused)
        return name + " created an effect for a host that reports version 0";
    AEffect* effect = entry(&hostCallback);
    if (!effect)
        return name + " created no effect";
    std::string problem;
    if (effect->magic != kEffectMagic)
        problem = "the effect record has no 'VstP' magic";
    else if (effect->flags != kExpectedFlags)
        problem = "the effect's flags are " + std::to_string(effect->flags);
    else if (effect->numInputs != kExpectedChannels || effect->numOutputs != kExpectedChannels)
        problem = "the effect has " + std::to_string(effect->numInputs) + " inputs and " +
                  std::to_string(effect->numOutputs) + " outputs";
    else if (effect->numParams != kExpectedParams || effect->numPrograms < 1)
        problem = "the effect has " + std::to_string(effect->numParams) + " parameters and " +
                  std::to_string(effect->numPrograms) + " programs";
    else if (effect->uniqueID != kExpectedUniqueId || effect->version != 1)
        problem = "the effect's identity is " + std::to_string(effect->uniqueID) + " version " +
                  std::to_string(effect->version);
    else if (effect->dispatcher(effect, effGetVstVersion, 0, 0, nullptr, 0.0f) != kVstVersion)
        problem = "the effect does not speak version 2400";
    else
        problem = checkHostBoundary(effect);
    const std::string counts = std::to_string(effect->numInputs) + " inputs, " + std::to_string(effect->numOutputs) +
                               " outputs, " + std::to_string(effect->numParams) + " parameters, " +
                               std::to_string(effect->numPrograms) + " programs";
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    if (!problem.empty())
        return name + ": " + problem;
    std::printf("TestHost: %s gave an effect with %s\n", name.c_str(), counts.c_str());
    return "";
}

} // namespace
