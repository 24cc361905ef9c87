#include "Platform/CFileDialogRunner.h"
#include "Platform/CWindowSystem.h"

#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

namespace zul {
namespace {

wchar_t* wide(char16_t* text)
{
    return reinterpret_cast<wchar_t*>(text);
}

const wchar_t* wide(const char16_t* text)
{
    return reinterpret_cast<const wchar_t*>(text);
}

// The common dialogs are loaded for the one dialog that runs, not imported:
// a host loads and unloads the plug-in many times, and a library loaded with
// it each time costs load time and, under some systems, a handle that its
// unload does not give back.
using FileDialogFunction = BOOL(WINAPI*)(LPOPENFILENAMEW);

BOOL runCommonDialog(const char* functionName, OPENFILENAMEW& request)
{
    HMODULE library = LoadLibraryW(L"comdlg32.dll");
    if (!library)
        return FALSE;
    BOOL chosen = FALSE;
    if (FARPROC found = GetProcAddress(library, functionName))
        chosen = reinterpret_cast<FileDialogFunction>(reinterpret_cast<void*>(found))(&request);
    FreeLibrary(library);
    return chosen;
}

HINSTANCE moduleOfThisCode()
{
    return static_cast<HINSTANCE>(CWindowSystem::moduleHandle());
}

DWORD WINAPI releaseModuleThread(void* module)
{
    FreeLibraryAndExitThread(static_cast<HMODULE>(module), 0);
}

// The host may close the editor and unload the library while a dialog's
// nested message loop runs. A reference of our own keeps the code mapped
// until the dialog has returned; it is dropped by a thread that ends inside
// the system, so that a last release never returns into unmapped code.
class CModuleReference {
public:
    CModuleReference()
    {
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&releaseModuleThread),
                           &m_module);
    }
    ~CModuleReference()
    {
        if (!m_module)
            return;
        HANDLE thread = CreateThread(nullptr, 0, &releaseModuleThread, m_module, 0, nullptr);
        // Without the thread the reference stays: the library then stays
        // loaded, which is safe.
        if (thread)
            CloseHandle(thread);
    }
    CModuleReference(const CModuleReference&) = delete;
    CModuleReference& operator=(const CModuleReference&) = delete;

private:
    HMODULE m_module = nullptr;
};

// The file-name buffer of a multiple selection grows with the selection, so
// that a long one is returned rather than failing as if cancelled.
struct GrowingBuffer {
    std::u16string units;
};

UINT_PTR CALLBACK growSelectionHook(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    if (message != WM_NOTIFY)
        return 0;
    auto* notice = reinterpret_cast<OFNOTIFYW*>(lParam);
    if (notice->hdr.code != CDN_SELCHANGE)
        return 0;
    HWND box = GetParent(dialog);
    const LRESULT spec = SendMessageW(box, CDM_GETSPEC, 0, 0);
    const LRESULT folder = SendMessageW(box, CDM_GETFOLDERPATH, 0, 0);
    if (spec < 0 || folder < 0)
        return 0;
    const size_t needed = static_cast<size_t>(spec + folder) + 2;
    OPENFILENAMEW* request = notice->lpOFN;
    auto* buffer = reinterpret_cast<GrowingBuffer*>(request->lCustData);
    if (needed <= buffer->units.size())
        return 0;
    buffer->units.assign(needed * 2, u'\0');
    request->lpstrFile = wide(&buffer->units[0]);
    request->nMaxFile = static_cast<DWORD>(buffer->units.size() - 1);
    return 0;
}

void readNames(const std::u16string& buffer, bool multiSelect, std::vector<std::u16string>& names)
{
    size_t start = 0;
    while (start < buffer.size() && buffer[start] != u'\0') {
        size_t end = buffer.find(u'\0', start);
        names.push_back(buffer.substr(start, end - start));
        if (!multiSelect || end == std::u16string::npos)
            return;
        start = end + 1;
    }
}

std::vector<std::u16string> runFileDialog(const FileDialogSpec& spec)
{
    constexpr size_t kFileUnits = 520;
    GrowingBuffer buffer;
    buffer.units.assign(spec.fileName.size() + 1 > kFileUnits ? spec.fileName.size() + 1 : kFileUnits, u'\0');
    buffer.units.replace(0, spec.fileName.size(), spec.fileName);
    OPENFILENAMEW request = {};
    request.lStructSize = sizeof request;
    request.hwndOwner = spec.owner;
    request.hInstance = moduleOfThisCode();
    request.lpstrFilter = spec.filterText.empty() ? nullptr : wide(spec.filterText.c_str());
    request.nFilterIndex = spec.filterIndex;
    request.lpstrFile = wide(&buffer.units[0]);
    request.nMaxFile = static_cast<DWORD>(buffer.units.size() - 1);
    request.lpstrInitialDir = spec.initialFolder.empty() ? nullptr : wide(spec.initialFolder.c_str());
    request.lpstrDefExt = spec.defaultExtension.empty() ? nullptr : wide(spec.defaultExtension.c_str());
    request.lCustData = reinterpret_cast<LPARAM>(&buffer);
    BOOL chosen = FALSE;
    if (spec.mode == FileDialogSpec::kSave) {
        request.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
        chosen = runCommonDialog("GetSaveFileNameW", request);
    } else {
        request.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
        if (spec.multiSelect) {
            request.Flags |= OFN_EXPLORER | OFN_ALLOWMULTISELECT | OFN_ENABLEHOOK | OFN_ENABLESIZING;
            request.lpfnHook = &growSelectionHook;
        }
        chosen = runCommonDialog("GetOpenFileNameW", request);
    }
    std::vector<std::u16string> names;
    if (chosen)
        readNames(buffer.units, spec.multiSelect, names);
    return names;
}

int CALLBACK selectInitialFolder(HWND browser, UINT message, LPARAM, LPARAM data)
{
    const auto* folder = reinterpret_cast<const std::u16string*>(data);
    // The wide message: the narrow one would pass only the low byte of each
    // character and select another folder.
    if (message == BFFM_INITIALIZED && !folder->empty())
        SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(folder->c_str()));
    return 0;
}

std::vector<std::u16string> runFolderBrowser(const FileDialogSpec& spec)
{
    std::vector<std::u16string> names;
    BROWSEINFOW request = {};
    request.hwndOwner = spec.owner;
    request.lpfn = &selectInitialFolder;
    request.lParam = reinterpret_cast<LPARAM>(&spec.initialFolder);
    LPITEMIDLIST item = SHBrowseForFolderW(&request);
    if (!item)
        return names;
    char16_t path[MAX_PATH] = {};
    // A choice without a file-system path (a printer, the network root)
    // has no name to report and counts as no choice.
    if (SHGetPathFromIDListW(item, wide(path)) && path[0])
        names.emplace_back(path);
    // The shell's own release of an item list, so the plug-in needs no COM
    // library for one call.
    ILFree(item);
    return names;
}

struct OwnedSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK findOwned(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<OwnedSearch*>(data);
    if (GetWindow(window, GW_OWNER) != search->owner)
        return TRUE;
    search->found = window;
    return FALSE;
}

} // namespace

bool CFileDialogRunner::cancelDialogOf(WindowHandle owner)
{
    OwnedSearch search = {owner, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &findOwned, reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        return false;
    return PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0) != 0;
}

WindowHandle CFileDialogRunner::createOwnerWindow(const char16_t* className, int32_t x, int32_t y)
{
    return CreateWindowExW(WS_EX_TOPMOST, wide(className), nullptr, WS_POPUP, x, y, 0, 0, nullptr, nullptr,
                           moduleOfThisCode(), nullptr);
}

std::vector<std::u16string> CFileDialogRunner::run(const FileDialogSpec& spec)
{
    CModuleReference keepLoaded;
    if (spec.mode == FileDialogSpec::kFolder)
        return runFolderBrowser(spec);
    return runFileDialog(spec);
}

} // namespace zul
