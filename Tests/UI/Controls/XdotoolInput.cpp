#ifdef _WIN32
#include "XdotoolInput.h"

#include <windows.h>

#include <vector>

namespace zul::test {

namespace {

// Wine starts a Unix executable named by its Unix path as a process of its
// own.
const char kXdotoolUnixPath[] = "/usr/bin/xdotool";
const char kXdotoolDosPath[] = "Z:\\usr\\bin\\xdotool";

} // namespace

bool hasXdotool()
{
    return GetFileAttributesA(kXdotoolDosPath) != INVALID_FILE_ATTRIBUTES;
}

bool startXdotool(const std::string& arguments)
{
    std::string line = std::string(kXdotoolUnixPath) + " " + arguments;
    std::vector<char> command(line.begin(), line.end());
    command.push_back(0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

} // namespace zul::test
#endif
