#include "ServerTimes.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace testhost {

namespace {

// The kernel reports process times in clock ticks of 1/100 s to every
// program (USER_HZ of the x86 ABI).
constexpr double kTicksPerSecond = 100.0;

// A whole /proc file; the files have no size, so it is read until its end.
std::string readProcFile(const std::string& path)
{
    const std::string dos = "Z:" + path;
    HANDLE file =
        CreateFileA(dos.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string();
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text;
}

std::vector<std::string> processIds()
{
    std::vector<std::string> ids;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return ids;
    do {
        if (found.cFileName[0] >= '1' && found.cFileName[0] <= '9')
            ids.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return ids;
}

// The fields of /proc/<pid>/stat after the command in parentheses: field 14
// (user time) and 15 (system time) are the 12th and 13th after it.
double processSeconds(const std::string& pid)
{
    const std::string stat = readProcFile("/proc/" + pid + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    const char* cursor = stat.c_str() + close + 1;
    double ticks = 0;
    for (int field = 3; field <= 15 && *cursor; ++field) {
        char* end = nullptr;
        while (*cursor == ' ')
            ++cursor;
        if (field >= 14)
            ticks += std::strtod(cursor, &end);
        while (*cursor && *cursor != ' ')
            ++cursor;
    }
    return ticks / kTicksPerSecond;
}

std::string trimmedLine(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\0'))
        text.pop_back();
    return text;
}

// Whether a NUL-separated /proc list (environ, cmdline) holds the item.
bool listHolds(const std::string& list, const std::string& item)
{
    size_t start = 0;
    while (start < list.size()) {
        const size_t end = list.find('\0', start);
        const size_t stop = end == std::string::npos ? list.size() : end;
        if (list.compare(start, stop - start, item) == 0)
            return true;
        start = stop + 1;
    }
    return false;
}

std::string environmentValue(const char* name)
{
    char value[1024];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof(value));
    return length > 0 && length < sizeof(value) ? std::string(value, length) : std::string();
}

bool isXServer(const std::string& command)
{
    return command == "Xvfb" || command == "Xorg" || command == "X" || command == "Xwayland";
}

} // namespace

ServerTimes ServerTimes::now()
{
    ServerTimes times;
    const std::string prefix = environmentValue("WINEPREFIX");
    const std::string display = environmentValue("DISPLAY");
    for (const std::string& pid : processIds()) {
        const std::string command = trimmedLine(readProcFile("/proc/" + pid + "/comm"));
        // The 64-bit server runs as "wineserver64".
        if (command.rfind("wineserver", 0) == 0 && times.wineserver < 0) {
            // Each prefix has its own server: ours was started with our prefix.
            if (prefix.empty() || listHolds(readProcFile("/proc/" + pid + "/environ"), "WINEPREFIX=" + prefix))
                times.wineserver = processSeconds(pid);
        } else if (isXServer(command) && times.xServer < 0 && !display.empty()) {
            // ":99.0" is screen 0 of the server started as ":99".
            std::string screen = display.substr(display.find(':'));
            screen = screen.substr(0, screen.find('.'));
            if (listHolds(readProcFile("/proc/" + pid + "/cmdline"), screen))
                times.xServer = processSeconds(pid);
        }
    }
    return times;
}

std::string addedShare(double before, double after, double wallSeconds)
{
    if (before < 0 || after < 0 || wallSeconds <= 0)
        return "not seen";
    char text[64];
    std::snprintf(text, sizeof(text), "%.2f %%", (after - before) / wallSeconds * 100.0);
    return text;
}

} // namespace testhost
