#include "FileDialogAnswer.h"

#include "EditorWindowWatch.h"

namespace testhost {

namespace {

constexpr DWORD kDialogWaitMs = 20000;
// The file name box of the common dialogs: the combo box of the explorer
// style, the edit box of the old one.
constexpr int kFileNameCombo = 0x47C;
constexpr int kFileNameEdit = 0x480;

struct Search {
    DWORD process;
    HWND found;
};

BOOL CALLBACK findDialog(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<Search*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    if (process == search->process && IsWindowVisible(window) && std::wstring(className) == L"#32770" &&
        (GetDlgItem(window, kFileNameCombo) || GetDlgItem(window, kFileNameEdit))) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

FileDialogAnswer::FileDialogAnswer(std::wstring path) : m_path(std::move(path))
{
    m_thread = CreateThread(nullptr, 0, &FileDialogAnswer::threadEntry, this, 0, nullptr);
}

FileDialogAnswer::~FileDialogAnswer()
{
    if (m_thread) {
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
    }
}

DWORD WINAPI FileDialogAnswer::threadEntry(void* self)
{
    static_cast<FileDialogAnswer*>(self)->answer();
    return 0;
}

void FileDialogAnswer::answer()
{
    const DWORD start = GetTickCount();
    Search search = {GetCurrentProcessId(), nullptr};
    while (!search.found && GetTickCount() - start < kDialogWaitMs) {
        Sleep(50);
        EnumWindows(&findDialog, reinterpret_cast<LPARAM>(&search));
    }
    if (!search.found)
        return;
    // The dialog fills its box as it opens: the path goes in once it has.
    Sleep(300);
    m_title = EditorWindowWatch::titleOf(search.found);
    HWND box = GetDlgItem(search.found, kFileNameCombo);
    if (!box)
        box = GetDlgItem(search.found, kFileNameEdit);
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(m_path.c_str()));
    SendMessageW(GetDlgItem(search.found, IDOK), BM_CLICK, 0, 0);
    InterlockedExchange(&m_answered, 1);
}

} // namespace testhost
