#include "Platform/CFileReplace.h"

#include <windows.h>

namespace zul {

namespace {

LPCWSTR wide(const char16_t* text)
{
    return reinterpret_cast<LPCWSTR>(text);
}

} // namespace

uint32_t CFileReplace::replace(const char16_t* written, const char16_t* target)
{
    // The data reaches the disk before the name does, so a power loss right
    // after the rename cannot leave the new name on empty blocks.
    HANDLE file = CreateFileW(wide(written), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    const BOOL flushed = FlushFileBuffers(file);
    const DWORD flushError = flushed ? 0 : GetLastError();
    CloseHandle(file);
    if (!flushed)
        return flushError;
    if (!MoveFileExW(wide(written), wide(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return GetLastError();
    return 0;
}

uint32_t CFileReplace::remove(const char16_t* path)
{
    return DeleteFileW(wide(path)) ? 0 : GetLastError();
}

} // namespace zul
