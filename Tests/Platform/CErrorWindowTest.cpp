#include "Platform/CErrorWindow.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace zul {

namespace {

struct Observed {
    std::wstring title;
    RECT rect = {};
    std::wstring staticText;
    std::wstring editText;
    LONG editStyle = 0;
    std::wstring fontName;
    LONG fontHeight = 0;
    bool found = false;
};

std::wstring textOf(HWND window)
{
    wchar_t buffer[4096];
    int length = GetWindowTextW(window, buffer, 4096);
    return std::wstring(buffer, static_cast<size_t>(length));
}

BOOL CALLBACK observeChild(HWND child, LPARAM context)
{
    Observed& seen = *reinterpret_cast<Observed*>(context);
    wchar_t className[64];
    GetClassNameW(child, className, 64);
    if (lstrcmpiW(className, L"Edit") == 0) {
        seen.editText = textOf(child);
        seen.editStyle = GetWindowLongW(child, GWL_STYLE);
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
        LOGFONTW description = {};
        if (font && GetObjectW(font, sizeof description, &description)) {
            seen.fontName = description.lfFaceName;
            seen.fontHeight = description.lfHeight;
        }
    } else if (lstrcmpiW(className, L"Static") == 0) {
        seen.staticText = textOf(child);
    }
    return TRUE;
}

// Waits for the window on another thread, reads what it shows, then closes it
// the way a user would.
void observeAndClose(Observed& seen)
{
    for (int attempt = 0; attempt < 1000 && !seen.found; ++attempt) {
        HWND window = FindWindowW(reinterpret_cast<const wchar_t*>(CErrorWindow::kClassName), nullptr);
        if (!window) {
            Sleep(10);
            continue;
        }
        seen.found = true;
        seen.title = textOf(window);
        GetWindowRect(window, &seen.rect);
        EnumChildWindows(window, observeChild, reinterpret_cast<LPARAM>(&seen));
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
}

} // namespace

TEST(CErrorWindow, showsTheTextsAndReturnsWhenClosed)
{
    Observed seen;
    std::thread observer(observeAndClose, std::ref(seen));
    // The auto-close only guards against a hung test; the observer closes first.
    CErrorWindow::show(u"Kestrun Application Message", u"Intro line.\r\n\r\nSecond paragraph.",
                       u"First line.\r\nfile.cpp( 12 ) // \u20AC\r\n", 30000);
    observer.join();

    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.title, L"Kestrun Application Message");
    EXPECT_EQ(seen.rect.right - seen.rect.left, 600);
    EXPECT_EQ(seen.rect.bottom - seen.rect.top, 600);
    EXPECT_EQ(seen.staticText, L"Intro line.\r\n\r\nSecond paragraph.");
    EXPECT_EQ(seen.editText, L"First line.\r\nfile.cpp( 12 ) // \u20AC\r\n");
    EXPECT_TRUE(seen.editStyle & ES_READONLY);
    EXPECT_TRUE(seen.editStyle & ES_MULTILINE);
    EXPECT_EQ(seen.fontName, L"Verdana");
    EXPECT_EQ(seen.fontHeight, -12);

    // Gone afterwards, its class unregistered.
    EXPECT_EQ(FindWindowW(reinterpret_cast<const wchar_t*>(CErrorWindow::kClassName), nullptr), nullptr);
    WNDCLASSW unused;
    EXPECT_FALSE(
        GetClassInfoW(GetModuleHandleW(nullptr), reinterpret_cast<const wchar_t*>(CErrorWindow::kClassName), &unused));
}

TEST(CErrorWindow, autoCloseEndsTheLoopWithoutAUser)
{
    CErrorWindow::show(u"t", u"i", u"d", 200);
    EXPECT_EQ(FindWindowW(reinterpret_cast<const wchar_t*>(CErrorWindow::kClassName), nullptr), nullptr);
}

} // namespace zul
#endif
