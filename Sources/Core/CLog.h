#pragma once

namespace zul {

class CString;

// The framework's log: one sink for single lines. Shipped with an empty file
// path, it writes nowhere. With a path, each process starts a fresh file
// and every line is appended as 8-bit text (16-bit characters keep their low
// byte) with CR LF. Takes no lock: lines of several threads may interleave.
class CLog {
public:
    static void writeLine(const CString& line);

    // The build sets the path (ZUL_LOG_FILE_PATH); diagnostics and tests may
    // change it. A new path starts its file afresh at the first line.
    static void setFilePath(const char* path);
    static const char* filePath();

    // Sees every line, whether or not a file is written; for tests that check
    // what was logged. Null removes it.
    using Observer = void (*)(const CString& line, void* context);
    static void setObserver(Observer observer, void* context);
};

inline void writeLogLine(const CString& line)
{
    CLog::writeLine(line);
}

} // namespace zul
