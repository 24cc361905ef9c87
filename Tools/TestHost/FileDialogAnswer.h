#pragma once

// The system's file dialog answered as a user answers it, through its own
// controls: a thread of its own waits for the process's dialog (the common
// dialogs run their own loop on the window thread that opened them), writes
// the path into its file name box and presses its Save or Open button.

#include <windows.h>

#include <string>

namespace testhost {

class FileDialogAnswer {
public:
    // Starts waiting for the next dialog; it is answered with path.
    explicit FileDialogAnswer(std::wstring path);
    // Waits for the thread (it gives up when no dialog came in 20 s).
    ~FileDialogAnswer();
    FileDialogAnswer(const FileDialogAnswer&) = delete;
    FileDialogAnswer& operator=(const FileDialogAnswer&) = delete;

    // True once a dialog was answered; its title.
    bool answered() const { return m_answered != 0; }
    std::string title() const { return m_title; }

private:
    static DWORD WINAPI threadEntry(void* self);
    void answer();

    std::wstring m_path;
    HANDLE m_thread = nullptr;
    volatile LONG m_answered = 0;
    std::string m_title;
};

} // namespace testhost
