#include "Core/CResourceIndex.h"

#include "Core/CMap.h"
#include "Core/CString.h"

#include <cstring>

namespace zul {

namespace {

CMap<CString, CResourceIndex::Entry>& index()
{
    static CMap<CString, CResourceIndex::Entry> map;
    return map;
}

int32_t recordSize(const uint8_t* record)
{
    const uint32_t size = static_cast<uint32_t>(record[0]) | static_cast<uint32_t>(record[1]) << 8 |
                          static_cast<uint32_t>(record[2]) << 16 | static_cast<uint32_t>(record[3]) << 24;
    return static_cast<int32_t>(size);
}

} // namespace

bool CResourceIndex::addTable(const CEmbeddedResource* table)
{
    for (const CEmbeddedResource* entry = table; entry && entry->record; ++entry) {
        const CString name(entry->name, static_cast<int>(std::strlen(entry->name)));
        auto* node = index().set(name, Entry{entry->record + 4, recordSize(entry->record)});
        if (!node)
            return false;
    }
    return true;
}

bool CResourceIndex::find(const CString& name, Entry& entry)
{
    const auto* node = index().find(name);
    if (!node)
        return false;
    entry = node->value;
    return true;
}

void CResourceIndex::clear()
{
    index().clear();
}

int CResourceIndex::count()
{
    return index().count();
}

} // namespace zul
