/*
 * Shows system file dialogs without blocking the requester. createDialog copies the request into
 * an entry, stores it under an id and posts that id to a hidden window, whose procedure later
 * calls handleEvent. That runs the dialog, and sendResult turns the chosen names into attributes,
 * remembers the folder, notifies the requester by server id and name, and closes the request. The
 * pending entries and the next id are shared under m_lock, which is not held while a dialog runs.
 * init has to come before createDialog, since the hidden window is made from the class it
 * registers.
 */
#include "UI/CFileDialog.h"

#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CFourCC.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Platform/CFileDialogRunner.h"
#include "Platform/CFloatingPointGuard.h"
#include "Platform/CVisibleWindows.h"

#include <utility>

namespace zul {
namespace {

// recallFolder and rememberFolder both pass this code, so that the read asks for the same kind of
// item as the write stored.
constexpr uint32_t kFolderItem = fourCC("adat");

CString context()
{
    return CString("Sources/UI/CFileDialog");
}

// Copies by explicit length, so zeros inside the text survive; the filter text depends on this, as
// its parts are separated by zeros.
std::u16string units(const CString& text)
{
    // Held in a local so that the buffer behind chars16 outlives the copy.
    const CString wide = text.toWide();
    return std::u16string(wide.chars16(), static_cast<size_t>(wide.length()));
}

CString replaced(const CString& text, uint32_t from, uint32_t to)
{
    CString result;
    for (int i = 0; i < text.length(); ++i)
        result.appendChar(text.at(i) == from ? to : text.at(i));
    return result;
}

// Searches from the end, so the first hit is the last occurrence; -1 when there is none, which
// lets callers use the result + 1 as a start position either way.
int lastIndexOf(const CString& text, uint32_t character)
{
    for (int i = text.length() - 1; i >= 0; --i)
        if (text.at(i) == character)
            return i;
    return -1;
}

// The text after the last '.', or empty; a name without one is completed
// with the default extension.
CString completeName(CString& name, const CString& defaultExtension)
{
    // "take.1.wav" gives "wav" and stays as it is; "take" with the default "wav" becomes
    // "take.wav" and gives "wav" too.
    const int dot = lastIndexOf(name, '.');
    CString extension = dot < 0 ? CString() : name.mid(dot + 1);
    if (extension.isEmpty() && !defaultExtension.isEmpty()) {
        extension = defaultExtension;
        name.append(".").append(defaultExtension);
    }
    return extension;
}

// When no slot can be had the attribute is left out silently and the result is still sent without
// it.
void setString(CAttrMap& attrs, const CString& name, const CString& value)
{
    if (CAttrValue* slot = attrs.findOrInsert(name))
        slot->setFromCString(value);
}

// For k = 3 this writes "filename3" and "extension3"; the numbering starts at 1.
void setNumbered(CAttrMap& attrs, int k, const CString& name, const CString& extension)
{
    setString(attrs, CString("filename").append(CString::fromInt(k)), name);
    setString(attrs, CString("extension").append(CString::fromInt(k)), extension);
}

void setCount(CAttrMap& attrs, int count)
{
    if (CAttrValue* slot = attrs.findOrInsert("filecount"))
        slot->setInt(count);
}

// The folder and then the names of a multiple selection.
void buildManyNames(const CFileDialogEntry& entry, const CStringList& names, CAttrMap& attrs, CString& path)
{
    // path comes in as the folder from names[0]; with the slash a receiver can put a file name
    // straight after it, as with the path that buildOneName leaves.
    path.append("/");
    int k = 0;
    for (int i = 1; i < names.count(); ++i) {
        CString name(*names[i]);
        if (name.isEmpty())
            continue;
        const CString extension = completeName(name, entry.defaultExtension);
        // k counts the names that were kept, so the numbers run without gaps and the last one
        // equals "filecount".
        setNumbered(attrs, ++k, name, extension);
    }
    setCount(attrs, k);
}

// Splits the one chosen path at its last slash: "C:/Sounds/kick.wav" leaves "C:/Sounds/" in path
// and gives the name "kick.wav". In folder mode the path stays whole, and name and extension are
// empty.
void buildOneName(const CFileDialogEntry& entry, CAttrMap& attrs, CString& path)
{
    CString name;
    if (entry.mode != CFileDialogOptions::kFolder) {
        const int slash = lastIndexOf(path, '/');
        // Taken before path is cut on the next line. Without a slash the start is -1 + 1 = 0, so
        // the whole text is the name and path becomes empty.
        name = path.mid(slash + 1);
        path = slash < 0 ? CString() : path.mid(0, slash + 1);
    }
    CString extension = name.isEmpty() ? CString() : completeName(name, entry.defaultExtension);
    if (!entry.isMultiSelect) {
        setString(attrs, CString("filename"), name);
        setString(attrs, CString("extension"), extension);
        return;
    }
    // A request for multiple selection gets the numbered form for a single name too, so its
    // receiver has one format to read.
    setCount(attrs, 1);
    setNumbered(attrs, 1, name, extension);
}

// The stored folder of the memory item, into initialFolder; an absent or
// empty item leaves it.
CError* recallFolder(CFileDialogEntry& entry)
{
    CDataBlock block;
    CLocalData::instance().readItem(entry.folderMemoryItem, block, kFolderItem, true);
    if (block.isEmpty())
        return nullptr;
    CMemoryReader reader(block.data(), block.size());
    CString folder;
    // Reads what rememberFolder wrote with writeString. An item that cannot be read makes
    // createDialog fail, and entry.initialFolder is left untouched.
    if (CError* error = reader.readString(folder))
        return ZUL_ERROR_PASS(error, context());
    entry.initialFolder = folder;
    return nullptr;
}

// The view of that name or one below it.
bool isSameOrBelow(const CString& name, const CString& viewName)
{
    const int length = viewName.length();
    // For the view "main.bar" the names "main.bar" and "main.bar.knob" match, but "main.barrel"
    // does not: the character after the shared part has to be a dot.
    if (name.length() < length || (name.length() > length && name.at(length) != '.'))
        return false;
    for (int i = 0; i < length; ++i)
        if (name.at(i) != viewName.at(i))
            return false;
    return true;
}

CFileDialogEntry entryOf(CFileDialogRequest& request, WindowHandle window)
{
    CFileDialogEntry entry;
    // Assigns the shared base part in one go, so an option added to CFileDialogOptions reaches the
    // entry without a change here.
    static_cast<CFileDialogOptions&>(entry) = request;
    entry.window = window;
    // Read now because the requester may be gone when the dialog is answered; sendResult addresses
    // the event with this name and server id.
    entry.requesterName = request.requester->fullName();
    entry.notifyServerId = request.requester->getNotifyServerId();
    // Falls back to the first key: filters "aif" and "wav" give "aif", which filterIndex then also
    // preselects.
    if (entry.defaultExtension.isEmpty() && !entry.filters.isEmpty())
        entry.defaultExtension = entry.filters.begin().key();
    return entry;
}

// The folder a dialog starts in: none for "." and the empty text, and none
// for a folder too long for the system (it may come from a stored item of
// any size).
std::u16string startFolder(const CFileDialogEntry& entry)
{
    const CString& folder = entry.initialFolder;
    if (folder.length() > CFileDialog::kMaxFolderLength)
        return std::u16string();
    // Turns the slashes back, since a remembered path was stored with the forward slashes that
    // buildResult puts in.
    if (entry.mode == CFileDialogOptions::kFolder)
        return units(replaced(folder, '/', '\\'));
    if (folder.isEmpty() || folder == ".")
        return std::u16string();
    return units(folder);
}

} // namespace

CFileDialog& CFileDialog::instance()
{
    static CFileDialog dialog;
    return dialog;
}

CFileDialog::~CFileDialog()
{
    if (m_isClassRegistered)
        CWindowSystem::unregisterClass(m_className.chars16());
}

CError* CFileDialog::init(const CString& prefix)
{
    CString name(prefix);
    name += "FileDialog";
    // Kept in a member because createDialog and the destructor need the name again after init.
    m_className = name.toWide();
    const uint32_t code = CWindowSystem::registerClassOnce(m_className.chars16(), &windowProc, m_isClassRegistered);
    if (code != 0)
        return ZUL_ERROR(context(),
                         "@zulstr_CFileDialog_init_RegClassError Unable to register window class '%1' (error %2).",
                         m_className, CString::fromInt64(code));
    return nullptr;
}

CError* CFileDialog::createDialog(CFileDialogRequest request)
{
    CFileDialog& dialog = instance();
    WindowRect rect;
    // A window whose rectangle cannot be read is treated like no window: the dialog opens at the
    // origin.
    if (!request.requesterWindow || !CVisibleWindows::windowRect(request.requesterWindow, rect))
        rect = WindowRect();
    // Made before the entry, which has to hold the handle: a null window in an entry is read as
    // "unknown id" by handleEvent, sendResult and closeRequest.
    WindowHandle window = CFileDialogRunner::createOwnerWindow(dialog.m_className.chars16(), rect.left, rect.top);
    if (!window)
        return ZUL_ERROR(context(),
                         "@zulstr_CFileDialog_createDialog_CreateWin Unable to create new window (error %1).",
                         CString::fromInt64(CWindowSystem::lastError()));
    CFileDialogEntry entry = entryOf(request, window);
    int32_t id = 0;
    if (CError* error = dialog.storeRequest(entry, id)) {
        // The entry did not get into the map, so closeRequest could not find this window; it is
        // destroyed directly.
        CWindowSystem::destroyWindow(window);
        return error;
    }
    // Posted after the entry is stored, so the handler can find it. The message carries the id and
    // not a pointer, so one that arrives after the request was closed simply finds nothing.
    if (CWindowSystem::postMessage(window, kMessage, 0, id))
        return nullptr;
    // Read before closeRequest, whose own system calls could replace the last error.
    const uint32_t code = CWindowSystem::lastError();
    // Nothing would ever run or close the request.
    dialog.closeRequest(id);
    return ZUL_ERROR(context(),
                     "@zulstr_CFileDialog_createDialog_PostError Unable to post the dialog request (error %1).",
                     CString::fromInt64(code));
}

CError* CFileDialog::storeRequest(CFileDialogEntry& entry, int32_t& id)
{
    // Done before the lock is taken, so other threads do not wait for the stored item to be read.
    // A remembered folder replaces the initialFolder of the request.
    if (!entry.folderMemoryItem.isEmpty())
        if (CError* error = recallFolder(entry))
            return error;
    CCriticalSection::CLock hold(m_lock);
    // Taken and advanced under one lock, so two threads cannot get the same id. It advances after
    // the entry is in the map, so a failed store uses up no id.
    id = m_nextRequestId;
    auto* node = m_requests.set(id, entry);
    if (!node)
        return ZUL_ERROR(context(), "@zulstr_CFileDialog_createDialog_NoMemory Out of memory.");
    m_nextRequestId = id + 1;
    return nullptr;
}

intptr_t ZUL_WINDOW_CALLBACK CFileDialog::windowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                                                     intptr_t lParam)
{
    // The dialog's answer runs the framework's handlers, under its own
    // control word as in every window procedure, whatever the host set.
    CFloatingPointGuard guard;
    if (message != kMessage)
        return CWindowSystem::defaultProcedure(window, message, wParam, lParam);
    // The system cannot take a CError back from a window procedure, so the error is logged and
    // ends here.
    CError::logAndDelete(instance().handleEvent(static_cast<int32_t>(lParam)));
    return 0;
}

CError* CFileDialog::handleEvent(int32_t id)
{
    // Works on a copy, so that the dialog can stay open without the lock and the entry may be
    // erased meanwhile.
    const CFileDialogEntry entry = getRequest(id);
    if (!entry.window)
        return nullptr;
    // By now the request is stored and has a window, so a bad mode such as 3 must also close it,
    // or it would stay pending for good.
    if (entry.mode < CFileDialogOptions::kOpen || entry.mode > CFileDialogOptions::kFolder) {
        closeRequest(id);
        return ZUL_ERROR(context(), "@zulstr_CFileDialog_handleEvent_InvalidMode Invalid file dialog mode.");
    }
    // An empty list goes to sendResult as well, which then sends no event and just closes the
    // request.
    sendResult(id, runDialog(entry));
    return nullptr;
}

CStringList CFileDialog::runDialog(const CFileDialogEntry& entry)
{
    FileDialogSpec spec;
    spec.mode = entry.mode;
    // Save and folder dialogs take one name even if the request asks for more; buildOneName still
    // looks at the request's own flag and answers in the numbered form.
    spec.multiSelect = entry.isMultiSelect && entry.mode == CFileDialogOptions::kOpen;
    spec.owner = entry.window;
    spec.filterText = units(buildFilterText(entry.filters));
    spec.filterIndex = filterIndex(entry.filters, entry.defaultExtension);
    spec.fileName = units(entry.initialFileName);
    spec.initialFolder = startFolder(entry);
    spec.defaultExtension = units(entry.defaultExtension);
    CStringList names;
    for (const std::u16string& name : CFileDialogRunner::run(spec))
        names.add(CString().assignWide(name.c_str(), static_cast<int>(name.size())));
    return names;
}

CFileDialogEntry CFileDialog::getRequest(int32_t id)
{
    CCriticalSection::CLock hold(m_lock);
    auto* node = m_requests.find(id);
    // Returned by value: a pointer into the map could dangle once the lock is released and another
    // thread erases the entry.
    return node ? node->value : CFileDialogEntry();
}

void CFileDialog::sendResult(int32_t id, const CStringList& names)
{
    // Looked up afresh, because other code can close the request while the dialog is open; its
    // answer is then dropped.
    CFileDialogEntry entry = getRequest(id);
    if (!entry.window)
        return;
    if (names.count() > 0) {
        // The result is written over the caller's attributes, so a caller's own "path" is replaced
        // by the chosen one.
        CAttrMap attrs(entry.resultAttributes);
        CString path;
        buildResult(entry, names, attrs, path);
        // Needs the path that buildResult has just filled in: the folder part for files, or the
        // whole choice in folder mode.
        rememberFolder(entry, path);
        CError::logAndDelete(
            CNotifyServer::notifyById(entry.notifyServerId, entry.requesterName, entry.resultEvent, attrs));
    }
    // Comes last, so isPendingFrom still finds the request while its event is being sent.
    closeRequest(id);
}

void CFileDialog::rememberFolder(const CFileDialogEntry& entry, const CString& path)
{
    if (entry.folderMemoryItem.isEmpty())
        return;
    CMemoryWriteBuffer buffer;
    CDataBlock block;
    CError* error = buffer.writeString(path);
    if (!error)
        error = buffer.moveTo(block, false);
    // A folder that cannot be stored is logged and given up, so that the choice itself still
    // reaches the requester.
    if (error) {
        CError::logAndDelete(error);
        return;
    }
    CLocalData::instance().writeItem(entry.folderMemoryItem, block, this, kFolderItem);
}

void CFileDialog::closeRequest(int32_t id)
{
    const CFileDialogEntry entry = getRequest(id);
    // Done outside the lock, since destroying a window calls its procedure before the call
    // returns.
    if (entry.window)
        CWindowSystem::destroyWindow(entry.window);
    CCriticalSection::CLock hold(m_lock);
    // Searched again, as the copy from getRequest says nothing about the entry's place in the map,
    // and another close may have removed it.
    if (auto* node = m_requests.find(id))
        m_requests.erase(node);
}

int CFileDialog::pendingCount()
{
    CCriticalSection::CLock hold(m_lock);
    return m_requests.count();
}

bool CFileDialog::isPendingFrom(int32_t notifyServerId, const CString& viewName)
{
    CCriticalSection::CLock hold(m_lock);
    // Views in two editors can share a full name, so the server id has to match as well.
    for (auto request = m_requests.begin(); request != m_requests.end(); ++request)
        if (request.value().notifyServerId == notifyServerId && isSameOrBelow(request.value().requesterName, viewName))
            return true;
    return false;
}

CString CFileDialog::buildFilterText(const CMap<CString, CString>& filters)
{
    CString text;
    text.widen();
    for (auto filter = filters.begin(); filter != filters.end(); ++filter) {
        if (filter.key().isEmpty())
            continue;
        text.append(filter.value()).append(" (*.").append(filter.key()).append(")");
        text.appendChar(0);
        text.append("*.").append(filter.key());
        text.appendChar(0);
    }
    // Together with the zero that ends the last pattern this makes the double zero that closes the
    // list. Without filters the text is a single zero.
    text.appendChar(0);
    return text;
}

uint32_t CFileDialog::filterIndex(const CMap<CString, CString>& filters, const CString& extension)
{
    uint32_t position = 0;
    for (auto filter = filters.begin(); filter != filters.end(); ++filter) {
        // Skips the same filters as buildFilterText, so the position counts what the dialog lists:
        // for the keys "", "aif" and "wav", "wav" gives 2, not 3.
        if (filter.key().isEmpty())
            continue;
        ++position;
        if (filter.key() == extension)
            return position;
    }
    return 0;
}

void CFileDialog::buildResult(const CFileDialogEntry& entry, const CStringList& names, CAttrMap& attrs, CString& path)
{
    // One name is a full path; with several, the first is the folder and the rest are bare file
    // names, hence the two builders.
    path = replaced(*names[0], '\\', '/');
    if (names.count() > 1)
        buildManyNames(entry, names, attrs, path);
    else
        buildOneName(entry, attrs, path);
    // Set after the builders, which cut or extend path, so the attribute and the remembered folder
    // hold the same text.
    setString(attrs, CString("path"), path);
}

} // namespace zul
