#pragma once

#include "Core/CAttrMap.h"
#include "Core/CMap.h"
#include "Core/CString.h"
#include "Core/CStringList.h"
#include "Platform/CCriticalSection.h"
#include "Platform/CWindowSystem.h"

#include <cstdint>

namespace zul {

class CError;
class CObject;

// What a dialog shows and how its result is delivered: what a request asks
// and its pending entry keep alike.
struct CFileDialogOptions {
    enum Mode : int32_t { kOpen = 0, kSave = 1, kFolder = 2 };

    int32_t mode = kOpen;
    // "." and the empty text mean none.
    CString initialFolder = CString(".");
    CString initialFileName;
    // Without the dot: preselects its filter and completes names without one.
    CString defaultExtension;
    // Extension (without the dot) to description, offered in key order.
    CMap<CString, CString> filters;
    bool isMultiSelect = false;
    CString resultEvent;
    // Copied into the result event first (the caller's context).
    CAttrMap resultAttributes;
    // The per-user application-data item that remembers the last folder.
    CString folderMemoryItem;
};

// What a view asks of the file dialog. Copied by value.
struct CFileDialogRequest : CFileDialogOptions {
    // Gives the sender name and the notify server of the result event; not
    // kept after createDialog returns.
    CObject* requester = nullptr;
    // The requester's window (CView::openFileDialog sets it): the dialog opens at
    // its top-left corner; null puts it at the screen's origin.
    WindowHandle requesterWindow = nullptr;
};

// A pending request: its hidden owner window and what the result needs once
// the requester may be gone.
struct CFileDialogEntry : CFileDialogOptions {
    WindowHandle window = nullptr;
    CString requesterName;
    int32_t notifyServerId = 0;
};

// The process-wide service behind open, save and folder dialogs. A request
// returns at once; its dialog runs when the requesting thread's message loop
// delivers kMessage to a hidden window made for it, and a choice comes back
// as the request's result event, posted in the requester's name through its
// notify server (and dropped when that editor has closed meanwhile).
class CFileDialog {
public:
    static constexpr uint32_t kMessage = 0x1403;
    // Longer folders are not handed to the dialogs (the system's path limit).
    static constexpr int kMaxFolderLength = 259;

    static CFileDialog& instance();

    CFileDialog() = default;
    // Unregisters the class when this record registered it; frees what is
    // still pending (the windows went with their threads).
    ~CFileDialog();
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // Registers prefix + "FileDialog"; a class that already exists is left
    // to whoever registered it.
    CError* init(const CString& prefix);
    const CString& className() const { return m_className; }

    static CError* createDialog(CFileDialogRequest request);
    static intptr_t ZUL_WINDOW_CALLBACK windowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                                                   intptr_t lParam);

    // Runs the dialog of one request and delivers its outcome; an unknown id
    // does nothing.
    CError* handleEvent(int32_t id);
    // A copy, taken under the lock; an unknown id gives an entry without a
    // window.
    CFileDialogEntry getRequest(int32_t id);
    void sendResult(int32_t id, const CStringList& names);
    void closeRequest(int32_t id);
    int pendingCount();
    // Whether a request of the view of that full name, or of a view below
    // it, in the tree of that notify server, still waits for its dialog's
    // answer.
    bool isPendingFrom(int32_t notifyServerId, const CString& viewName);

    // "desc (*.ext)", zero, "*.ext", zero for each filter, then a zero. A
    // filter without an extension is left out: its empty pattern would end
    // the list for the dialog.
    static CString buildFilterText(const CMap<CString, CString>& filters);
    // The 1-based position of the filter of that extension (exact
    // characters), 0 when none.
    static uint32_t filterIndex(const CMap<CString, CString>& filters, const CString& extension);
    // The result attributes of the names a dialog returned (at least one),
    // and the folder the folder memory keeps.
    static void buildResult(const CFileDialogEntry& entry, const CStringList& names, CAttrMap& attrs, CString& path);

private:
    CError* storeRequest(CFileDialogEntry& entry, int32_t& id);
    CStringList runDialog(const CFileDialogEntry& entry);
    void rememberFolder(const CFileDialogEntry& entry, const CString& path);

    CString m_className;
    bool m_isClassRegistered = false;
    CMap<int32_t, CFileDialogEntry> m_requests;
    int32_t m_nextRequestId = 1;
    CCriticalSection m_lock;
};

} // namespace zul
