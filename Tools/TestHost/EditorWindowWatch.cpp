/*
 * Polls the process's top-level windows on a thread that lives as long as the object, and records
 * and closes those whose class or title marks an error. Each look goes from watch through
 * checkWindow to noteErrorWindow. The lists it fills are shared with the caller's thread under
 * m_lock.
 */
#include "EditorWindowWatch.h"

#include <algorithm>

namespace testhost {

namespace {

constexpr DWORD kLookEveryMs = 100;
// The system's error window and the title of the editor's error pop-up.
const wchar_t kErrorWindowClass[] = L"ErrorWindowClass";
const wchar_t kErrorPopupTitle[] = L"Error occured";

std::string narrow(const wchar_t* text)
{
    std::string result;
    // Each UTF-16 unit from 128 up becomes one '?', so a surrogate pair gives two.
    for (; *text; ++text)
        result += *text < 128 ? static_cast<char>(*text) : '?';
    return result;
}

std::string classOf(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 255);
    return narrow(name);
}

BOOL CALLBACK appendChildText(HWND child, LPARAM text)
{
    const std::string line = EditorWindowWatch::titleOf(child);
    if (!line.empty())
        *reinterpret_cast<std::string*>(text) += " | " + line;
    return TRUE;
}

struct OtherWindows {
    HWND except;
    std::vector<HWND> found;
};

BOOL CALLBACK collectOther(HWND window, LPARAM list)
{
    auto* others = reinterpret_cast<OtherWindows*>(list);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && window != others->except && IsWindowVisible(window))
        others->found.push_back(window);
    return TRUE;
}

} // namespace

EditorWindowWatch::EditorWindowWatch()
{
    // Manual reset, initially unsignalled. If it cannot be created no thread starts, and
    // errorsSeen stays empty.
    m_stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_thread = m_stop ? CreateThread(nullptr, 0, &EditorWindowWatch::threadEntry, this, 0, nullptr) : nullptr;
}

EditorWindowWatch::~EditorWindowWatch()
{
    if (m_thread) {
        SetEvent(m_stop);
        // The thread uses this object and the event, so it must have ended before either goes.
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
    }
    if (m_stop)
        CloseHandle(m_stop);
}

std::vector<std::string> EditorWindowWatch::errorsSeen()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_errors;
}

std::string EditorWindowWatch::titleOf(HWND window)
{
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 511);
    return narrow(text);
}

std::vector<HWND> EditorWindowWatch::otherWindows(HWND except)
{
    OtherWindows others{except, {}};
    EnumWindows(&collectOther, reinterpret_cast<LPARAM>(&others));
    return others.found;
}

DWORD WINAPI EditorWindowWatch::threadEntry(void* self)
{
    static_cast<EditorWindowWatch*>(self)->watch();
    return 0;
}

void EditorWindowWatch::watch()
{
    // The wait is both the pause between looks and the stop signal: any result but a timeout ends
    // the loop.
    while (WaitForSingleObject(m_stop, kLookEveryMs) == WAIT_TIMEOUT)
        EnumWindows(&EditorWindowWatch::checkWindow, reinterpret_cast<LPARAM>(this));
}

BOOL CALLBACK EditorWindowWatch::checkWindow(HWND window, LPARAM self)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId())
        return TRUE;
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 255);
    if (classOf(window) == narrow(kErrorWindowClass) || std::wstring(title) == kErrorPopupTitle)
        reinterpret_cast<EditorWindowWatch*>(self)->noteErrorWindow(window);
    return TRUE;
}

void EditorWindowWatch::noteErrorWindow(HWND window)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // A window can still exist at the next look after its close was posted; its remembered
        // handle keeps it from being reported twice.
        if (std::find(m_noted.begin(), m_noted.end(), window) != m_noted.end())
            return;
        m_noted.push_back(window);
    }
    // The texts are gathered without the lock: reading a title in the same process sends a message
    // to the window's thread, which may itself be waiting in errorsSeen.
    std::string text = classOf(window) + " \"" + titleOf(window) + "\"";
    EnumChildWindows(window, &appendChildText, reinterpret_cast<LPARAM>(&text));
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_errors.push_back(text);
    }
    // Posted rather than sent, so this thread does not wait for the window to handle it.
    PostMessageW(window, WM_CLOSE, 0, 0);
}

} // namespace testhost
