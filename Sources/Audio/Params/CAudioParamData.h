#pragma once

#include "Audio/Params/CAudioParamDataItem.h"
#include "Core/CMap.h"

#include <cstdint>
#include <memory>

namespace zul {

class CDataBlock;
class CString;

// The items that the values of a string or raw parameter name by identifier.
// Identifiers start at 1 and always continue from the last one handed out, so
// they are never reused while the set lives; they mean something only
// together with their set, and copying an item into another set renumbers it.
// No lock: the owner of the set guards it.
class CAudioParamData {
public:
    using ItemMap = CMap<int32_t, std::unique_ptr<CAudioParamDataItem>>;

    CAudioParamData() = default;
    CAudioParamData(const CAudioParamData& other) { assign(other); }
    CAudioParamData& operator=(const CAudioParamData& other)
    {
        assign(other);
        return *this;
    }

    // Each add enters a new item under the next identifier and returns it.
    int32_t addString(const CString& text);
    int32_t addRaw(const CDataBlock& bytes);
    int32_t addEmptyRaw();
    // Clones source's item id under this set's next identifier; 0 (nothing
    // added) when source has no such item.
    int32_t copyItem(int32_t id, const CAudioParamData& source);
    void remove(int32_t id);

    // The process-wide empty text or block when id names no item of that type.
    const CString& getString(int32_t id) const;
    const CDataBlock& getRaw(int32_t id) const;
    const CAudioParamDataItem* item(int32_t id) const;

    // A deep copy under the same identifiers, last id included.
    void assign(const CAudioParamData& other);
    void clear();

    int32_t lastId() const { return m_lastId; }
    int count() const { return m_items.count(); }
    const ItemMap& items() const { return m_items; }

    // i32 count, then per item in identifier order: i32 id, i32 type, data.
    CError* save(COutputStream& stream) const;
    // Replaces the contents with a saved set; on failure the items read so far
    // stay.
    CError* load(CInputStream& stream);

private:
    int32_t add(CAudioParamDataItem* item);
    CError* loadItem(CInputStream& stream);

    int32_t m_lastId = 0;
    ItemMap m_items;
};

} // namespace zul
