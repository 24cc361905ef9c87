#include "Platform/CModuleFile.h"

#include <windows.h>

namespace zul {

namespace {

HMODULE moduleOfThisCode()
{
    HMODULE found = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&moduleOfThisCode), &found);
    return found;
}

} // namespace

int CModuleFile::fileName(void* module, char16_t* buffer, int capacity)
{
    if (capacity <= 0)
        return -1;
    HMODULE handle = module ? static_cast<HMODULE>(module) : moduleOfThisCode();
    const DWORD length = GetModuleFileNameW(handle, reinterpret_cast<LPWSTR>(buffer), static_cast<DWORD>(capacity));
    // A name that fills the buffer was cut (and may lack its zero).
    if (length == 0 || length >= static_cast<DWORD>(capacity))
        return -1;
    buffer[length] = 0;
    return static_cast<int>(length);
}

} // namespace zul
