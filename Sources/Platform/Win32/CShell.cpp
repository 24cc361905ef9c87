#include "Platform/CShell.h"

#include <windows.h>

#include <shellapi.h>

namespace zul {

void CShell::openAddress(const char16_t* address)
{
    ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(address), nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace zul
