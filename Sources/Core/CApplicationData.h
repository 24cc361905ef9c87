#pragma once

#include "Core/CBridgeBase.h"
#include "Core/CDataBlock.h"
#include "Core/CMap.h"
#include "Core/CString.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zul {

// A store of named, typed items that outlive one run of the host and that
// every instance in the process shares. Each item is one small file in the
// store's folder below the user's application-data folder: a compressed data
// block whose identifier is the item's type tag. Reading falls back to the
// all-users folder, to a folder beside the library and to a default embedded
// in the library; the last value read or written is cached.
//
// The store is a bridge base: a bridge attached with a pointer to an item
// name as key listens on that item's channel (its id, 1, 2, ... in order of
// first use) and is notified after each successful write, on the writer's
// thread, once the store's lock is released.
//
// No operation reports an error: an absent, unreadable or refused item reads
// as an empty block and the caller applies its own default.
class CApplicationData : public CBridgeBase {
public:
    // folder: below an application-data root, ending in '/'. moduleSubFolder:
    // below the library's own folder, ending in '/' or empty. resourcePrefix:
    // put before an item name to find its embedded default.
    CApplicationData(const char* folder, const char* moduleSubFolder, const char* resourcePrefix);
    ~CApplicationData() override;

    // key: the item name, as a const CString*.
    int32_t getBridgeChannel(const void* key) override;

    // Fills block with the item's data, or empties it. The cache answers
    // unless reread is asked for; a failed re-read keeps the cached data.
    void readItem(const CString& name, CDataBlock& block, uint32_t typeTag, bool reread);
    // Caches the data, writes the item's file and, when the file was written,
    // notifies the item's bridges. True when it was written.
    bool writeItem(const CString& name, const CDataBlock& block, const void* sender, uint32_t typeTag);

    // A 'dstr' item: one persisted string; defaultText when the item is absent.
    CString readStringItem(const CString& name, const CString& defaultText);
    bool writeStringItem(const CString& name, const CString& text, const void* sender);

    // Item names become file names: a name that could leave the store's
    // folder (a separator, a drive or stream colon, "." or ".."), that the
    // file system refuses or alters (a device name such as CON or COM1, with
    // or without an extension; a final dot or blank, which Windows drops) or
    // that is too long for its temporary file is never used.
    static bool isValidItemName(const CString& name);
    // A file name holds at most 255 units; the temporary files add ".~", the
    // writing thread's id (up to 10 digits) and ".tmp" or ".old" to the
    // item's name.
    static constexpr int kMaxItemNameLength = 255 - 2 - 10 - 4;

    // Points the store at other roots than the system's application-data
    // folders (an empty user root fails as the system call would; an empty
    // common root means there is none) and returns it to the state after a
    // reload: unresolved, nothing cached. Item ids are kept. Tests only.
    void setRoots(const CString& userRoot, const CString& commonRoot);

    const CString& folder() const { return m_folder; }
    const CString& resourcePrefix() const { return m_resourcePrefix; }
    // The resolved user folder, ending in '/'; empty before resolution or when
    // it failed.
    CString userFolder();

private:
    struct CacheEntry {
        uint32_t typeTag = 0;
        CDataBlock data;
    };

    // The availability check of every read and write, under the lock.
    bool checkAvailable(bool forWrite);
    bool resolveFolders();
    bool rootFolder(bool user, CString& root) const;
    int32_t itemIdLocked(const CString& name);
    void cacheLocked(int32_t id, uint32_t typeTag, const CDataBlock& block);
    // Reads from the first source that opens; false when none opened or the
    // opened one was unreadable.
    bool readFromSources(const CString& name, CDataBlock& block, uint32_t typeTag);
    bool readFile(const CString& name, const CString& path, CDataBlock& block, uint32_t typeTag, bool& opened);
    bool readEmbedded(const CString& name, CDataBlock& block, uint32_t typeTag, bool& opened);
    bool writeFile(const CString& name, const CDataBlock& block, uint32_t typeTag);

    CString m_folder;
    CString m_moduleSubFolder;
    CString m_userFolder;
    CString m_commonFolder;
    CString m_resourcePrefix;
    bool m_resolved = false;
    bool m_creationAttempted = false;
    bool m_userFolderAvailable = false;
    CCriticalSection m_dataLock;
    int32_t m_lastItemId = 0;
    CMap<CString, int32_t> m_itemIds;
    CMap<int32_t, CacheEntry> m_cache;

    bool m_rootsGiven = false;
    CString m_givenUserRoot;
    CString m_givenCommonRoot;
};

} // namespace zul
