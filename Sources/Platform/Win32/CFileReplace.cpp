#include "Platform/CFileReplace.h"

#include <windows.h>

namespace zul {

namespace {

LPCWSTR wide(const char16_t* text)
{
    return reinterpret_cast<LPCWSTR>(text);
}

constexpr DWORD kReplacing = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;

// Only a plain file that can be written moves aside: a folder or a read-only
// file in the target's place is a failure of its own.
bool isReplaceableFile(const char16_t* path)
{
    const DWORD attributes = GetFileAttributesW(wide(path));
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) == 0;
}

bool replaceThroughAside(const char16_t* written, const char16_t* target, const char16_t* aside)
{
    if (!isReplaceableFile(target) || !MoveFileExW(wide(target), wide(aside), kReplacing))
        return false;
    if (!MoveFileExW(wide(written), wide(target), kReplacing)) {
        MoveFileExW(wide(aside), wide(target), kReplacing);
        return false;
    }
    DeleteFileW(wide(aside));
    return true;
}

} // namespace

uint32_t CFileReplace::replace(const char16_t* written, const char16_t* target, const char16_t* aside)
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
    if (MoveFileExW(wide(written), wide(target), kReplacing))
        return 0;
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && replaceThroughAside(written, target, aside))
        return 0;
    return error;
}

uint32_t CFileReplace::remove(const char16_t* path)
{
    return DeleteFileW(wide(path)) ? 0 : GetLastError();
}

} // namespace zul
