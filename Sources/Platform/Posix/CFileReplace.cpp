#include "Platform/CFileReplace.h"

#include "Platform/Posix/CPosixPath.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zul {

namespace {

// The Win32 codes of the failures the native tests meet; the rest read as a
// generic failure (ERROR_GEN_FAILURE).
uint32_t win32ErrorFor(int error)
{
    switch (error) {
    case ENOENT:
        return 2; // ERROR_FILE_NOT_FOUND
    case ENOTDIR:
        return 3; // ERROR_PATH_NOT_FOUND
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return 5; // ERROR_ACCESS_DENIED
    case ENOSPC:
        return 112; // ERROR_DISK_FULL
    default:
        return 31;
    }
}

} // namespace

// A rename replaces an open file here, so nothing needs to move aside.
uint32_t CFileReplace::replace(const char16_t* written, const char16_t* target, const char16_t*)
{
    const std::string from = CPosixPath::path(written);
    const std::string to = CPosixPath::path(target);
    const int file = open(from.c_str(), O_WRONLY);
    if (file < 0)
        return win32ErrorFor(errno);
    const bool synced = fsync(file) == 0;
    const int syncError = errno;
    close(file);
    if (!synced)
        return win32ErrorFor(syncError);
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : win32ErrorFor(errno);
}

uint32_t CFileReplace::remove(const char16_t* path)
{
    return std::remove(CPosixPath::path(path).c_str()) == 0 ? 0 : win32ErrorFor(errno);
}

} // namespace zul
