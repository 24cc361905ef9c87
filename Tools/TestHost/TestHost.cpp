// Loads the plug-in library as a host does, checks from its log that the
// framework starts on the first entry call (not while the library loads) and
// shuts down when it unloads.
//
//   TestHost <plug-in.dll>
//
// The library's test builds write their log beside the library (TavelEQ.log).

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using PluginEntry = void*(__cdecl*)(void* hostCallback);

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

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return fail("usage: TestHost <plug-in.dll>");
    const std::string library = argv[1];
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
    // Without the plug-in wrapper the entries create no instance yet.
    void* effect = pluginMain(nullptr);
    void* legacyEffect = legacyMain(nullptr);
    if (!FreeLibrary(module))
        return fail("cannot unload the library");
    if (effect || legacyEffect)
        return fail("an entry returned an instance before the wrapper exists");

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
    std::printf("TestHost: %s loaded, started once, shut down and unloaded\n", library.c_str());
    return 0;
}
