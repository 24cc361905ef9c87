#pragma once

// What tests read back of the framework: a string as plain text, and the
// lines written to the log while a LogLines lives.

#include "Core/CLog.h"
#include "Core/CString.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zul::test {

inline std::string text(const CString& string)
{
    std::string result;
    for (int i = 0; i < string.length(); ++i)
        result += static_cast<char>(string.at(i));
    return result;
}

struct LogLines {
    LogLines() { CLog::setObserver(&collect, &lines); }
    ~LogLines() { CLog::setObserver(nullptr, nullptr); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    bool contains(const std::string& part) const
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    std::vector<std::string> lines;

private:
    static void collect(const CString& line, void* lines)
    {
        static_cast<std::vector<std::string>*>(lines)->push_back(text(line));
    }
};

} // namespace zul::test
