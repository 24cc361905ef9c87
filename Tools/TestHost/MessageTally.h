#pragma once

// What the window thread handled for the editor over a measured run: each
// kind of message (by the message and the class of the window it went to)
// with how many came a second and how long the editor took for them, so
// that the open editor's share of a core can be traced to its sources.

#include <windows.h>

#include <map>
#include <string>

namespace testhost {

class MessageTally {
public:
    void add(const MSG& message, double seconds);
    void addIdle(double seconds) { add(std::string("effEditIdle"), seconds); }
    void clear() { m_kinds.clear(); }
    // One line per kind, the most costly first.
    void print(double wallSeconds) const;

private:
    struct Kind {
        long long count = 0;
        double seconds = 0;
    };
    void add(const std::string& kind, double seconds);
    const std::string& className(HWND window);

    std::map<std::string, Kind> m_kinds;
    std::map<HWND, std::string> m_classNames;
};

} // namespace testhost
