#pragma once

// A watch over the process's top-level windows while an editor runs: a
// thread of its own looks for error windows (the system's error window and
// the editor's error pop-up) every tenth of a second, notes each one's title
// and texts and closes it, so that an error window cannot stop the host's
// loop (the system's one runs a loop of its own) and the run reports it.

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

namespace testhost {

class EditorWindowWatch {
public:
    EditorWindowWatch();
    ~EditorWindowWatch();
    EditorWindowWatch(const EditorWindowWatch&) = delete;
    EditorWindowWatch& operator=(const EditorWindowWatch&) = delete;

    // What the error windows seen so far said, one line each.
    std::vector<std::string> errorsSeen();
    // The visible top-level windows of the process other than except, by
    // their titles.
    static std::vector<HWND> otherWindows(HWND except);
    static std::string titleOf(HWND window);

private:
    static DWORD WINAPI threadEntry(void* self);
    static BOOL CALLBACK checkWindow(HWND window, LPARAM self);
    void watch();
    void noteErrorWindow(HWND window);

    HANDLE m_stop = nullptr;
    HANDLE m_thread = nullptr;
    std::mutex m_lock;
    std::vector<std::string> m_errors;
    std::vector<HWND> m_noted;
};

} // namespace testhost
