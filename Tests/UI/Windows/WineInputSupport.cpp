#ifdef _WIN32
#include "WineInputSupport.h"

#include <windows.h>

#include <thread>
#include <vector>

namespace zul::test {

void sendKeys(std::initializer_list<std::pair<uint16_t, bool>> keys)
{
    std::vector<INPUT> inputs;
    for (const auto& key : keys) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key.first;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key.first, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = key.second ? 0 : KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void sendMouseInput(uint32_t flags, int32_t x, int32_t y, uint32_t data)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = x;
    input.mi.dy = y;
    input.mi.mouseData = data;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(INPUT));
}

void sendPointerTo(int32_t x, int32_t y)
{
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    sendMouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, (x * 65535 + width / 2) / (width - 1),
                   (y * 65535 + height / 2) / (height - 1));
}

void movePointerAndPump(int32_t x, int32_t y, void (*pumpOnce)())
{
    sendPointerTo(x, y);
    POINT at = {};
    for (int round = 0; round < 400 && !(GetCursorPos(&at) && at.x == x && at.y == y); ++round)
        pumpOnce();
    for (int round = 0; round < 4; ++round)
        pumpOnce();
}

namespace {

constexpr int kFileNameCombo = 0x47C; // cmb13: the file name box of the newer dialogs
constexpr int kFileNameEdit = 0x480;  // edt1: the file name edit of the older ones

BOOL CALLBACK findDialogOfProcess(HWND window, LPARAM found)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window) || std::wstring(name) != L"#32770")
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

constexpr UINT kGetEditControl = WM_USER + 7; // CBEM_GETEDITCONTROL

// The edit box the user types the file name into: inside the file name box
// (an extended combo box, a combo box, or an edit of its own).
HWND fileNameEdit(HWND dialog)
{
    HWND box = GetDlgItem(dialog, kFileNameCombo);
    if (!box)
        return GetDlgItem(dialog, kFileNameEdit);
    wchar_t name[32] = {};
    GetClassNameW(box, name, 32);
    if (std::wstring(name) == L"ComboBoxEx32")
        return reinterpret_cast<HWND>(SendMessageW(box, kGetEditControl, 0, 0));
    return FindWindowExW(box, nullptr, L"Edit", nullptr);
}

// A dialog nobody answered is cancelled, so that the modal loop it holds
// ends and the test fails instead of waiting for ever.
void cancelDialogs()
{
    HWND dialog = nullptr;
    EnumWindows(&findDialogOfProcess, reinterpret_cast<LPARAM>(&dialog));
    if (dialog)
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

} // namespace

std::future<bool> answerFileDialog(const std::u16string& path, uint32_t readingMs, uint32_t timeoutMs)
{
    const std::wstring name(path.begin(), path.end());
    return std::async(std::launch::async, [name, readingMs, timeoutMs] {
        const DWORD start = GetTickCount();
        DWORD shown = 0;
        while (GetTickCount() - start < timeoutMs) {
            HWND dialog = nullptr;
            EnumWindows(&findDialogOfProcess, reinterpret_cast<LPARAM>(&dialog));
            HWND edit = dialog ? fileNameEdit(dialog) : nullptr;
            HWND ok = dialog ? GetDlgItem(dialog, IDOK) : nullptr;
            if (edit && ok && !shown)
                shown = GetTickCount();
            if (edit && ok && IsWindowEnabled(ok) && GetTickCount() - shown >= readingMs) {
                SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
                // Posted: a question the click raises runs in the dialog's
                // own loop, not in this call.
                PostMessageW(ok, BM_CLICK, 0, 0);
                return true;
            }
            Sleep(20);
        }
        cancelDialogs();
        return false;
    });
}

} // namespace zul::test
#endif
