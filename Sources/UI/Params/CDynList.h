#pragma once

#include "Core/CMap.h"
#include "Core/CStringList.h"
#include "UI/Params/CDynListItemInfo.h"

#include <cstdint>

namespace zul {

class CAttrMap;
class CError;

// The interface of a list whose items are produced on request, so that it
// can follow state that changes at run time (presets and banks, colours,
// export slots). Its items form a tree of lists by integer id: -1 is the
// root, whose child is the top list 0, and an item may open a sub-list.
// While producing a list's texts an implementation records each item's
// value and not-available mark in the cache, where consumers look them up.
class CDynList {
public:
    using ItemRecords = CMap<int32_t, CDynListItemInfo>;

    CDynList() = default;
    virtual ~CDynList();
    CDynList(const CDynList&) = delete;
    CDynList& operator=(const CDynList&) = delete;

    // The position a consumer shows marked in the list, -1 for none.
    virtual int32_t getMarkedItem(int32_t listId);
    // Extra attributes that go with choosing the item; the base has none.
    virtual CError* getListAttributes(int32_t listId, int32_t position, CAttrMap& out);
    // The list the item opens, -1 for none; the base is one flat list 0.
    virtual int32_t getChildListId(int32_t listId, int32_t position);
    // Appends the list's texts to out and records every item it appends.
    virtual CError* getListItems(int32_t listId, CStringList& out) = 0;
    // Produces the list for its cache entries only.
    virtual void refreshList(int32_t listId);

    // Lookups through the cache; a list never produced is produced first.
    // -1 (false) where nothing was recorded.
    int32_t getItemValue(int32_t listId, int32_t position);
    int32_t findItemByValue(int32_t listId, int32_t value);
    bool isItemNotAvailable(int32_t listId, int32_t position);

    // A consumer's fetch: the list's cache entry emptied, the short-texts
    // flag stored, the texts produced into out (emptied first).
    CError* requestListItems(int32_t listId, CStringList& out, bool shortTexts);

    // For implementations inside getListItems: the item's record (created
    // at false, -1) with its value, and its mark where the list has one.
    void recordItem(int32_t listId, int32_t position, int32_t value);
    void recordItem(int32_t listId, int32_t position, int32_t value, bool notAvailable);
    // For consumers before they ask for texts: the list's records removed.
    void clearListEntry(int32_t listId);
    void clearCache() { m_itemCache.clear(); }

    bool shortTexts() const { return m_shortTexts; }
    void setShortTexts(bool shortTexts) { m_shortTexts = shortTexts; }
    // Null for a list id with no entry.
    const ItemRecords* cacheEntry(int32_t listId) const;
    int cachedListCount() const { return m_itemCache.count(); }

private:
    // The list's entry, after producing the list when it has none yet.
    const ItemRecords* entryFor(int32_t listId);
    CDynListItemInfo* recordFor(int32_t listId, int32_t position);

    bool m_shortTexts = false;
    CMap<int32_t, ItemRecords> m_itemCache;
};

// A name from outside the description (a preset file, a bank, an input
// name typed by the user) as an item text that shows as written. Text views
// read every "[...]" that names a tag as markup and have no escape for '[',
// and consumers take a leading "[N/A]" as the not-available mark, so each
// '[' becomes '(' and each ']' becomes ')'; nothing else changes.
CString plainItemText(const CString& name);

} // namespace zul
