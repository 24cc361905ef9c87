/*
 * Passes each line to the observer, if one is set, and then appends it to the log file, if a path
 * is set. The file is opened and closed for each line, and a line is dropped silently when it
 * cannot be opened.
 */
#include "Core/CLog.h"

#include "Core/CString.h"

#include <atomic>
#include <cstdio>

#ifndef ZUL_LOG_FILE_PATH
#define ZUL_LOG_FILE_PATH ""
#endif

namespace zul {

namespace {

struct LogState {
    CString path{ZUL_LOG_FILE_PATH};
    std::atomic<bool> deleteBeforeFirstWrite{true};
    std::atomic<CLog::Observer> observer{nullptr};
    std::atomic<void*> observerContext{nullptr};
};

LogState& state()
{
    // Built at first use, so logging works even while other static objects are being constructed.
    static LogState log;
    return log;
}

} // namespace

void CLog::setFilePath(const char* path)
{
    state().path.assign(path);
    state().deleteBeforeFirstWrite = true;
}

const char* CLog::filePath()
{
    return state().path.chars8();
}

void CLog::setObserver(Observer observer, void* context)
{
    // Stored before the observer, so that a thread which sees the new observer finds its context.
    state().observerContext = context;
    state().observer = observer;
}

void CLog::writeLine(const CString& line)
{
    LogState& log = state();
    if (Observer observer = log.observer)
        observer(line, log.observerContext);
    if (log.path.isEmpty())
        return;
    // The exchange lets only one call remove the old file.
    if (log.deleteBeforeFirstWrite.exchange(false))
        std::remove(log.path.chars8());
    std::FILE* file = std::fopen(log.path.chars8(), "ab");
    if (!file)
        return;
    // Narrowing changes the string itself, so it is done on a copy.
    CString bytes(line);
    bytes.narrow();
    std::fwrite(bytes.chars8(), 1, static_cast<size_t>(bytes.length()), file);
    std::fwrite("\r\n", 1, 2, file);
    std::fclose(file);
}

} // namespace zul
