#include "Platform/CFileHandle.h"

#include "Platform/Posix/CPosixPath.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zul {

namespace {

// The Win32 codes the native tests meet; anything else reads as a generic
// failure of the call (ERROR_GEN_FAILURE).
uint32_t win32ErrorFor(int error)
{
    switch (error) {
    case ENOENT:
        return CFileHandle::kFileNotFound;
    case ENOTDIR:
        return CFileHandle::kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
        return CFileHandle::kAccessDenied;
    case EBADF:
        return CFileHandle::kInvalidHandle;
    case EINVAL:
        return CFileHandle::kInvalidParameter;
    case EMFILE:
    case ENFILE:
        return 4; // ERROR_TOO_MANY_OPEN_FILES
    case ENOSPC:
        return 112; // ERROR_DISK_FULL
    case ENAMETOOLONG:
        return 206; // ERROR_FILENAME_EXCED_RANGE
    default:
        return 31;
    }
}

// Win32 tells a missing file (2) from a missing folder on the way (3).
uint32_t notFoundError(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return CFileHandle::kFileNotFound;
    struct stat info {};
    if (stat(path.substr(0, slash).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return CFileHandle::kPathNotFound;
    return CFileHandle::kFileNotFound;
}

int flagsFor(CFileHandle::Mode mode)
{
    switch (mode) {
    case CFileHandle::Mode::read:
        return O_RDONLY;
    case CFileHandle::Mode::rewrite:
        return O_WRONLY | O_CREAT | O_TRUNC;
    case CFileHandle::Mode::append:
        return O_WRONLY | O_CREAT;
    }
    return O_RDONLY;
}

int whenceFor(CFileHandle::Origin origin)
{
    switch (origin) {
    case CFileHandle::Origin::begin:
        return SEEK_SET;
    case CFileHandle::Origin::current:
        return SEEK_CUR;
    case CFileHandle::Origin::end:
        return SEEK_END;
    }
    return SEEK_SET;
}

} // namespace

CFileHandle::~CFileHandle()
{
    close();
}

uint32_t CFileHandle::open(const char16_t* path, Mode mode, bool /*exclusive*/)
{
    close();
    const std::string name = CPosixPath::path(path);
    if (name.empty())
        return kPathNotFound;
    const int fd = ::open(name.c_str(), flagsFor(mode) | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == ENOENT ? notFoundError(name) : win32ErrorFor(errno);
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd); // CreateFileW refuses folders
        return kAccessDenied;
    }
    m_handle = fd;
    return 0;
}

uint32_t CFileHandle::close()
{
    if (!isOpen())
        return 0;
    const int fd = static_cast<int>(m_handle);
    m_handle = kInvalid;
    return ::close(fd) == 0 ? 0 : win32ErrorFor(errno);
}

uint32_t CFileHandle::read(void* buffer, uint32_t count, uint32_t& done)
{
    done = 0;
    if (!isOpen())
        return kInvalidHandle;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (done < count) {
        const ssize_t got = ::read(static_cast<int>(m_handle), bytes + done, count - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return win32ErrorFor(errno);
        if (got == 0)
            break;
        done += static_cast<uint32_t>(got);
    }
    return 0;
}

uint32_t CFileHandle::write(const void* data, uint32_t count, uint32_t& done)
{
    done = 0;
    if (!isOpen())
        return kInvalidHandle;
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (done < count) {
        const ssize_t put = ::write(static_cast<int>(m_handle), bytes + done, count - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return win32ErrorFor(errno);
        done += static_cast<uint32_t>(put);
    }
    return 0;
}

uint32_t CFileHandle::seek(int64_t distance, Origin origin, int64_t& position)
{
    if (!isOpen())
        return kInvalidHandle;
    const off_t reached = lseek(static_cast<int>(m_handle), static_cast<off_t>(distance), whenceFor(origin));
    if (reached < 0)
        return errno == EINVAL ? kNegativeSeek : win32ErrorFor(errno);
    position = reached;
    return 0;
}

uint32_t CFileHandle::size(int64_t& size)
{
    if (!isOpen())
        return kInvalidHandle;
    struct stat info {};
    if (fstat(static_cast<int>(m_handle), &info) != 0)
        return win32ErrorFor(errno);
    size = info.st_size;
    return 0;
}

} // namespace zul
