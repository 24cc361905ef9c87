#pragma once

namespace zul {

class CError;
class CString;

// System services of the framework core: the last-resort error display and
// small helpers over the platform seam.
class CSystem {
public:
    // Logs the report, frees it and shows it in the error window; returns
    // when the user closes the window. Null shows "<no details>". Must not
    // run under the loader lock: inside the library's entry function use
    // queueError instead.
    static void showError(CError* error);

    // Logs the report, frees it and keeps its details for showQueuedErrors.
    // Safe inside the library's entry function (no window, no wait).
    static void queueError(CError* error);
    // Shows everything queued so far in one window, once; nothing queued
    // shows nothing. Called from the first entry call after start-up.
    static void showQueuedErrors();
    static bool hasQueuedErrors();

    // The modal error window itself; title is shown as 8-bit text.
    static void showErrorWindow(const CString& title, const CString& intro, const CString& details);

    // Replaces the window (tests, or a host without a desktop); null restores
    // the system window. Returns the previous handler.
    using ErrorWindowHandler = void (*)(const CString& title, const CString& intro, const CString& details);
    static ErrorWindowHandler setErrorWindowHandler(ErrorWindowHandler handler);

    static const CString& errorWindowTitle();
    static const CString& errorWindowIntro();
};

// Clipboard text as Unicode; best effort, an unreadable or text-free
// clipboard gives the empty string.
void getClipboardText(CString& text);
void setClipboardText(const CString& text);

// An empty path counts as existing. Never changes the current directory.
bool folderExists(const CString& path);
// Creates every missing folder along the path ('/' or '\' separated).
bool createFolderPath(const CString& path);

} // namespace zul
