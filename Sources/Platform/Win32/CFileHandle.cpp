#include "Platform/CFileHandle.h"

#include <windows.h>

namespace zul {

namespace {

HANDLE asHandle(intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

DWORD creationFor(CFileHandle::Mode mode)
{
    switch (mode) {
    case CFileHandle::Mode::read:
        return OPEN_EXISTING;
    case CFileHandle::Mode::rewrite:
        return CREATE_ALWAYS;
    case CFileHandle::Mode::append:
        return OPEN_ALWAYS;
    }
    return OPEN_EXISTING;
}

DWORD methodFor(CFileHandle::Origin origin)
{
    switch (origin) {
    case CFileHandle::Origin::begin:
        return FILE_BEGIN;
    case CFileHandle::Origin::current:
        return FILE_CURRENT;
    case CFileHandle::Origin::end:
        return FILE_END;
    }
    return FILE_BEGIN;
}

} // namespace

CFileHandle::~CFileHandle()
{
    close();
}

uint32_t CFileHandle::open(const char16_t* path, Mode mode, bool exclusive)
{
    close();
    const bool reading = mode == Mode::read;
    const DWORD access = reading ? GENERIC_READ : GENERIC_WRITE;
    // A reader also lets the file be replaced meanwhile: application-data
    // items are read by every instance and replaced by renaming a new file
    // onto them, which fails while any handle without delete sharing is open.
    const DWORD readerShare = reading ? FILE_SHARE_DELETE : 0;
    const DWORD share = exclusive ? 0 : FILE_SHARE_READ | FILE_SHARE_WRITE | readerShare;
    const DWORD attributes = reading ? FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_NORMAL;
    HANDLE handle =
        CreateFileW(reinterpret_cast<LPCWSTR>(path), access, share, nullptr, creationFor(mode), attributes, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return GetLastError();
    m_handle = reinterpret_cast<intptr_t>(handle);
    return 0;
}

uint32_t CFileHandle::close()
{
    if (!isOpen())
        return 0;
    HANDLE handle = asHandle(m_handle);
    m_handle = kInvalid;
    return CloseHandle(handle) ? 0 : GetLastError();
}

uint32_t CFileHandle::read(void* buffer, uint32_t count, uint32_t& done)
{
    done = 0;
    if (!isOpen())
        return kInvalidHandle; // INVALID_HANDLE_VALUE is also the current-process pseudo handle
    DWORD got = 0;
    const BOOL ok = ReadFile(asHandle(m_handle), buffer, count, &got, nullptr);
    done = got;
    return ok ? 0 : GetLastError();
}

uint32_t CFileHandle::write(const void* data, uint32_t count, uint32_t& done)
{
    done = 0;
    if (!isOpen())
        return kInvalidHandle; // INVALID_HANDLE_VALUE is also the current-process pseudo handle
    DWORD put = 0;
    const BOOL ok = WriteFile(asHandle(m_handle), data, count, &put, nullptr);
    done = put;
    return ok ? 0 : GetLastError();
}

uint32_t CFileHandle::seek(int64_t distance, Origin origin, int64_t& position)
{
    if (!isOpen())
        return kInvalidHandle;
    LARGE_INTEGER move;
    move.QuadPart = distance;
    LARGE_INTEGER reached;
    reached.QuadPart = 0;
    if (!SetFilePointerEx(asHandle(m_handle), move, &reached, methodFor(origin)))
        return GetLastError();
    position = reached.QuadPart;
    return 0;
}

uint32_t CFileHandle::size(int64_t& size)
{
    if (!isOpen())
        return kInvalidHandle;
    LARGE_INTEGER bytes;
    bytes.QuadPart = 0;
    if (!GetFileSizeEx(asHandle(m_handle), &bytes))
        return GetLastError();
    size = bytes.QuadPart;
    return 0;
}

} // namespace zul
