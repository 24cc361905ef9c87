/*
 * Caches, per list id, the value and mark recorded for each position, and answers lookups from
 * that cache. A lookup on a list without an entry first runs the subclass's getListItems with a
 * throwaway text list, because its recordItem calls are what fill the entry. A consumer's fetch
 * empties the entry before producing, so records of a longer earlier list do not linger.
 */
#include "UI/Params/CDynList.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"

namespace zul {

CDynList::~CDynList() = default;

int32_t CDynList::getMarkedItem(int32_t)
{
    return -1;
}

CError* CDynList::getListAttributes(int32_t, int32_t, CAttrMap& out)
{
    out.destroyNodes();
    return nullptr;
}

int32_t CDynList::getChildListId(int32_t listId, int32_t)
{
    return listId == -1 ? 0 : -1;
}

void CDynList::refreshList(int32_t listId)
{
    CStringList discarded;
    // The lookups that lead here return plain values, so an error can only be logged.
    CError::logAndDelete(getListItems(listId, discarded));
}

const CDynList::ItemRecords* CDynList::cacheEntry(int32_t listId) const
{
    const auto* node = m_itemCache.find(listId);
    return node ? &node->value : nullptr;
}

const CDynList::ItemRecords* CDynList::entryFor(int32_t listId)
{
    // Producing a list that records nothing leaves no entry, so the next lookup produces it again.
    if (!cacheEntry(listId))
        refreshList(listId);
    return cacheEntry(listId);
}

int32_t CDynList::getItemValue(int32_t listId, int32_t position)
{
    const ItemRecords* entry = entryFor(listId);
    const auto* record = entry ? entry->find(position) : nullptr;
    return record ? record->value.value : -1;
}

int32_t CDynList::findItemByValue(int32_t listId, int32_t value)
{
    const ItemRecords* entry = entryFor(listId);
    if (!entry)
        return -1;
    // Where several positions share a value, the first in the map's iteration order is returned.
    for (auto it = entry->begin(); it; ++it) {
        if (it->value.value == value)
            return it->key;
    }
    return -1;
}

bool CDynList::isItemNotAvailable(int32_t listId, int32_t position)
{
    const ItemRecords* entry = entryFor(listId);
    const auto* record = entry ? entry->find(position) : nullptr;
    return record && record->value.notAvailable;
}

CError* CDynList::requestListItems(int32_t listId, CStringList& out, bool shortTexts)
{
    out.clear();
    clearListEntry(listId);
    // Set before producing, since implementations read shortTexts() inside getListItems; it also
    // stays in force for later refreshes.
    m_shortTexts = shortTexts;
    return getListItems(listId, out);
}

CDynListItemInfo* CDynList::recordFor(int32_t listId, int32_t position)
{
    auto* entry = m_itemCache.findOrInsert(listId);
    auto* record = entry ? entry->value.findOrInsert(position) : nullptr;
    return record ? &record->value : nullptr;
}

void CDynList::recordItem(int32_t listId, int32_t position, int32_t value)
{
    // An existing record keeps its mark here; only a new one starts as available.
    if (CDynListItemInfo* record = recordFor(listId, position))
        record->value = value;
}

void CDynList::recordItem(int32_t listId, int32_t position, int32_t value, bool notAvailable)
{
    if (CDynListItemInfo* record = recordFor(listId, position)) {
        record->value = value;
        record->notAvailable = notAvailable;
    }
}

void CDynList::clearListEntry(int32_t listId)
{
    // An absent list gets an empty entry, so later lookups find one and no longer trigger
    // refreshList.
    if (auto* entry = m_itemCache.findOrInsert(listId))
        entry->value.clear();
}

CString plainItemText(const CString& name)
{
    // "Lead [A]" becomes "Lead (A)"; a name without brackets is returned as it is.
    if (name.find('[') < 0 && name.find(']') < 0)
        return name;
    CString plain;
    for (int i = 0; i < name.length(); ++i) {
        const uint32_t unit = name.at(i);
        plain.appendChar(unit == '[' ? '(' : unit == ']' ? ')' : unit);
    }
    return plain;
}

} // namespace zul
