/*
 * Logs error reports, frees them and shows their text in a modal window, either at once or later
 * through a process-wide queue; it also wraps clipboard text and folder checks over the platform
 * layer. Both display paths end in showErrorWindow, which prefers an installed handler to the
 * system window. Reports given to queueError stay unseen until showQueuedErrors is called. The
 * queue head and the handler are atomics, so they are read and swapped without a lock.
 */
#include "Core/CSystem.h"

#include "Core/CError.h"
#include "Core/CString.h"
#include "Platform/CClipboard.h"
#include "Platform/CErrorWindow.h"
#include "Platform/CFolders.h"

#include <atomic>

// The error window is on in the shipped configuration.
#ifndef ZUL_ERROR_WINDOW
#define ZUL_ERROR_WINDOW 1
#endif

// Where users send the details the error window shows.
#ifndef ZUL_SUPPORT_EMAIL
#define ZUL_SUPPORT_EMAIL "support@kestrun.example"
#endif

namespace zul {

namespace {

constexpr bool kErrorWindowEnabled = ZUL_ERROR_WINDOW != 0;

void systemErrorWindow(const CString& title, const CString& intro, const CString& details)
{
    CErrorWindow::show(title.chars16(), intro.chars16(), details.chars16());
}

std::atomic<CSystem::ErrorWindowHandler> s_errorWindowHandler{nullptr};

// Details of reports queued while no window may be shown; a lock-free stack
// because it is filled under the loader lock and emptied by entry calls.
struct QueuedDetails {
    CString text;
    QueuedDetails* next;
};

// Head of the stack, newest entry first; null when nothing is queued.
std::atomic<QueuedDetails*> s_queuedDetails{nullptr};

CString detailsOf(const CError* error)
{
    if (!error)
        return CString("<no details>");
    // The last line gets a line break too, so showQueuedErrors can join reports without adding a
    // separator: lines a and b give "a\r\nb\r\n".
    CString details;
    for (int i = 0; i < error->lineCount(); ++i) {
        details.append(error->line(i));
        details.append("\r\n");
    }
    return details;
}

} // namespace

const CString& CSystem::errorWindowTitle()
{
    static const CString title("Kestrun Application Message");
    return title;
}

const CString& CSystem::errorWindowIntro()
{
    static const CString intro(
        "An issue has happened when executing Kestrun application.\r\n\r\n"
        "If the issue persists, please contact Kestrun support: select the information "
        "below and press Ctrl+Insert to copy it to the clipboard, then send it by e-mail to " ZUL_SUPPORT_EMAIL
        ". Shift+Insert pastes it into the e-mail message.");
    return intro;
}

void CSystem::showError(CError* error)
{
    CError::log(error);
    // The text is taken before the delete, because the report no longer exists when the window
    // opens.
    CString details = detailsOf(error);
    delete error;
    if (kErrorWindowEnabled)
        showErrorWindow(errorWindowTitle(), errorWindowIntro(), details);
}

void CSystem::queueError(CError* error)
{
    CError::log(error);
    CString details = detailsOf(error);
    delete error;
    // With the window configured off, the log entry is all that remains of the report.
    if (!kErrorWindowEnabled)
        return;
    QueuedDetails* entry = new QueuedDetails{details, s_queuedDetails.load()};
    // When another thread has pushed or emptied the stack in between, the failed exchange writes
    // the current head into entry->next, so the empty body is enough to retry with a correct link.
    while (!s_queuedDetails.compare_exchange_weak(entry->next, entry)) {
    }
}

bool CSystem::hasQueuedErrors()
{
    return s_queuedDetails.load() != nullptr;
}

void CSystem::showQueuedErrors()
{
    // Taking the whole stack in one exchange makes this call the sole owner of its entries: a
    // second caller gets null, and a report queued from now on starts a new stack for the next
    // call.
    QueuedDetails* entry = s_queuedDetails.exchange(nullptr);
    if (!entry)
        return;
    // The stack holds the newest first; show them in the order they happened.
    QueuedDetails* oldestFirst = nullptr;
    // Reports A, B, C are stacked as C, B, A; moving each head in turn to the front of oldestFirst
    // relinks them as A, B, C without allocating.
    while (entry) {
        QueuedDetails* next = entry->next;
        entry->next = oldestFirst;
        oldestFirst = entry;
        entry = next;
    }
    CString details;
    while (oldestFirst) {
        details.append(oldestFirst->text);
        QueuedDetails* next = oldestFirst->next;
        delete oldestFirst;
        oldestFirst = next;
    }
    showErrorWindow(errorWindowTitle(), errorWindowIntro(), details);
}

void CSystem::showErrorWindow(const CString& title, const CString& intro, const CString& details)
{
    // Loaded once, so a handler reset to null by another thread cannot slip in between the test
    // and the call.
    ErrorWindowHandler handler = s_errorWindowHandler.load();
    if (handler) {
        handler(title, intro, details);
        return;
    }
    // The title is 8-bit text; the window takes every text in 16 bits.
    CString title8(title);
    title8.narrow();
    systemErrorWindow(title8.toWide(), intro.toWide(), details.toWide());
}

CSystem::ErrorWindowHandler CSystem::setErrorWindowHandler(ErrorWindowHandler handler)
{
    return s_errorWindowHandler.exchange(handler);
}

void getClipboardText(CString& text)
{
    // Emptied first, so text is already the empty string if the callback is not called. The
    // callback captures nothing and receives text through the context pointer.
    text.assign("");
    CClipboard::readText([](const char16_t* units, int length,
                            void* context) { static_cast<CString*>(context)->assignWide(units, length); },
                         &text);
}

void setClipboardText(const CString& text)
{
    CString units = text.toWide();
    CClipboard::writeText(units.chars16(), units.length());
}

bool folderExists(const CString& path)
{
    if (path.isEmpty())
        return true;
    CString units = path.toWide();
    for (int i = 0; i < units.length(); ++i)
        if (units.chars16()[i] == '\\')
            units.chars16()[i] = '/';
    return CFolders::exists(units.chars16());
}

namespace {

bool isSeparator(uint32_t unit)
{
    return unit == '/' || unit == '\\';
}

} // namespace

// Grows built by one component at a time and creates each prefix that does not exist yet, so a
// parent is made before its child: "a/b" tries "a", then "a/b". Folders made before a failure are
// left in place.
bool createFolderPath(const CString& path)
{
    if (path.isEmpty())
        return false;
    CString built;
    int i = 0;
    int length = path.length();
    if (isSeparator(path.at(0))) {
        built.appendChar('/');
        while (i < length && isSeparator(path.at(i)))
            ++i;
    }
    // A path made only of separators never enters this loop and succeeds without creating
    // anything.
    while (i < length) {
        int start = i;
        while (i < length && !isSeparator(path.at(i)))
            ++i;
        built.append(path.mid(start, i - start));
        if (!folderExists(built) && !CFolders::create(built.toWide().chars16()))
            return false;
        if (i >= length)
            break;
        // A run of separators: one '/', a second one when the run is longer.
        built.appendChar('/');
        // Leaves i on the next component or at the end: "a///b" goes on to build "a//b", while
        // "a/" ends the loop with "a" already made.
        if (++i < length && isSeparator(path.at(i))) {
            built.appendChar('/');
            while (i < length && isSeparator(path.at(i)))
                ++i;
        }
    }
    return true;
}

} // namespace zul
