#include "Platform/CFolders.h"

#include <windows.h>

namespace zul {

namespace {

const wchar_t* win32Text(const char16_t* text)
{
    return reinterpret_cast<const wchar_t*>(text);
}

} // namespace

bool CFolders::exists(const char16_t* path)
{
    // The attribute query answers without changing the current directory,
    // which belongs to the host process and its other threads.
    DWORD attributes = GetFileAttributesW(win32Text(path));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CFolders::create(const char16_t* path)
{
    return CreateDirectoryW(win32Text(path), nullptr) != 0;
}

} // namespace zul
