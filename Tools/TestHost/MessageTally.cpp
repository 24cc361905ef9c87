#include "MessageTally.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace testhost {

namespace {

std::string messageName(UINT message)
{
    switch (message) {
    case WM_TIMER:
        return "WM_TIMER";
    case WM_PAINT:
        return "WM_PAINT";
    case WM_MOUSEMOVE:
        return "WM_MOUSEMOVE";
    default:
        break;
    }
    char text[16];
    std::snprintf(text, sizeof(text), "0x%04x", message);
    return text;
}

} // namespace

// The class's name tells a timer's window from the editor's; it is asked
// of the system once a window.
const std::string& MessageTally::className(HWND window)
{
    auto found = m_classNames.find(window);
    if (found != m_classNames.end())
        return found->second;
    char name[128] = "";
    if (!window || !GetClassNameA(window, name, sizeof(name)))
        std::snprintf(name, sizeof(name), "%s", window ? "?" : "thread");
    return m_classNames[window] = name;
}

void MessageTally::add(const MSG& message, double seconds)
{
    std::string kind = messageName(message.message) + " to " + className(message.hwnd);
    // Timers differ by their rates: each timer's window is its own kind.
    if (message.message == WM_TIMER) {
        char window[32];
        std::snprintf(window, sizeof(window), " %p", static_cast<void*>(message.hwnd));
        kind += window;
    }
    add(kind, seconds);
}

void MessageTally::add(const std::string& kind, double seconds)
{
    Kind& entry = m_kinds[kind];
    ++entry.count;
    entry.seconds += seconds;
}

void MessageTally::print(double wallSeconds) const
{
    std::vector<std::pair<std::string, Kind>> kinds(m_kinds.begin(), m_kinds.end());
    std::sort(kinds.begin(), kinds.end(),
              [](const auto& a, const auto& b) { return a.second.seconds > b.second.seconds; });
    for (const auto& [name, kind] : kinds)
        std::printf("TestHost:   %-40s %7.1f a second, %6.1f us each, %5.2f %% of one core\n", name.c_str(),
                    double(kind.count) / wallSeconds, kind.seconds / double(kind.count) * 1e6,
                    kind.seconds / wallSeconds * 100.0);
}

} // namespace testhost
