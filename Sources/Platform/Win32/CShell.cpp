#include "Platform/CShell.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <new>
#include <string>

namespace zul {
namespace {

struct COpenRequest {
    HMODULE module = nullptr;
    std::wstring address;
};

// The shell may take long to hand an address over (it can wait for a
// browser to start or to answer a DDE conversation), so it runs on a
// thread of its own and never on the editor's thread. The thread holds a
// reference to the library and ends inside the system, so the host may
// unload the library meanwhile.
DWORD WINAPI openOnOwnThread(void* parameter)
{
    auto* request = static_cast<COpenRequest*>(parameter);
    const HMODULE module = request->module;
    // Shell extensions that handle the verb may need COM on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ShellExecuteW(nullptr, L"open", request->address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    if (SUCCEEDED(com))
        CoUninitialize();
    delete request;
    FreeLibraryAndExitThread(module, 0);
}

} // namespace

void CShell::openAddress(const char16_t* address)
{
    auto* request = new (std::nothrow) COpenRequest;
    if (!request)
        return;
    request->address = reinterpret_cast<const wchar_t*>(address);
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&openOnOwnThread),
                            &request->module)) {
        delete request;
        return;
    }
    HANDLE thread = CreateThread(nullptr, 0, &openOnOwnThread, request, 0, nullptr);
    if (!thread) {
        FreeLibrary(request->module);
        delete request;
        return;
    }
    CloseHandle(thread);
}

} // namespace zul
