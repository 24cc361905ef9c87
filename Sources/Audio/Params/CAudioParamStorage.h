#pragma once

#include "Audio/Params/CAudioParamData.h"
#include "Core/CArray.h"
#include "Core/CBuffer.h"

#include <cstdint>

namespace zul {

class CAudioParamInfo;
class CError;
class CInputStream;
class COutputStream;
struct CAudioParamValueChange;

// What the values of a storage are: doubles per element, their meaning (0
// float, 1 string, 2 raw) and the definition revision they follow.
struct CAudioParamFormat {
    int32_t elementSize = 0;
    uint32_t dataType = 0;
    uint32_t revision = 0;

    bool operator==(const CAudioParamFormat& other) const
    {
        return elementSize == other.elementSize && dataType == other.dataType && revision == other.revision;
    }
    bool operator!=(const CAudioParamFormat& other) const { return !(*this == other); }
};

// The values of one audio parameter in one place: groups (one per channel
// group, or a single one), each a sequence of elements of elementSize doubles.
// String and raw values are identifiers of items in the storage's own item
// set; every write clones the item under a fresh identifier, so no two values
// share one. The same type serves the parameter's current, default and
// audio-side values, process bindings, UI copies and temporary copies.
//
// No lock: the owner serialises every access. applyChange runs on the audio
// thread; float writes that do not grow a group allocate nothing.
class CAudioParamStorage {
public:
    // Limits of what a storage holds, so that no change, stored image or wire
    // message can make it take unbounded memory: group indices below
    // kMaxGroups, at most kMaxElements elements per group, element sizes up to
    // kMaxElementSize.
    static constexpr int32_t kMaxGroups = 256;
    static constexpr int32_t kMaxElements = 65536;
    static constexpr int32_t kMaxElementSize = 16;
    static constexpr int32_t kStoredVersion = 1;

    CAudioParamStorage() = default;
    CAudioParamStorage(const CAudioParamStorage&) = delete;
    CAudioParamStorage& operator=(const CAudioParamStorage&) = delete;
    ~CAudioParamStorage() { clear(); }

    // Empties the storage, takes the format and becomes defined.
    void reset(const CAudioParamFormat& format);
    // Frees every group, item and default value; format and defined stay.
    void clear();
    // Applies one write (see CAudioParamValueChange). A change for an
    // undefined storage, of another format, or out of range is dropped.
    void applyChange(const CAudioParamValueChange& change);
    // Sets the group count (0..kMaxGroups); new groups are empty. False,
    // unchanged, when the count is out of range or memory ran out.
    bool resizeGroups(int32_t count);
    // Resets to the definition's format and fills the default groups (only
    // group when it is not -1, at most element + 1 elements when element is
    // not -1).
    void initFromInfo(const CAudioParamInfo& info, int32_t group = -1, int32_t element = -1);
    // Replaces the per-element default vector by count doubles; string and
    // raw identifiers name items of items, which are cloned.
    void setDefaultValues(const double* values, int32_t count, const CAudioParamData& items);
    // Clamps every component into its element's range of the definition.
    void clampToInfo(const CAudioParamInfo& info);

    // The stored image of all groups (group -1) or of one group.
    CError* save(COutputStream& stream, int32_t group = -1) const;
    // Replaces the groups and their items by a stored image of this
    // storage's format. On any failure the storage is left as it was. An
    // image of more groups than maxGroups, or of more elements in a group
    // than maxElements (0: no bound of the caller's), is cut to that shape as
    // it is read: what lies past it is read over and never held.
    CError* load(CInputStream& stream, int32_t maxGroups = kMaxGroups, int32_t maxElements = 0);

    const CAudioParamFormat& format() const { return m_format; }
    int32_t elementSize() const { return m_format.elementSize; }
    uint32_t dataType() const { return m_format.dataType; }
    uint32_t revision() const { return m_format.revision; }
    bool isFloat() const { return m_format.dataType == 0; }
    bool isDefined() const { return m_defined; }
    // Counts the calls that may have changed what the storage holds (values,
    // defaults, format): a reader that keeps a result drawn from the storage
    // knows it still stands while the count is the same.
    uint32_t writes() const { return m_writes; }

    int32_t groupCount() const { return m_groupCounts.count(); }
    // Elements of group g, 0 for a group the storage does not have.
    int32_t elementCount(int32_t group) const;
    // The doubles of group g (elementCount x elementSize), null when empty.
    const double* values(int32_t group) const;
    // Component c of element e of group g; 0 when absent.
    double value(int32_t group, int32_t element, int32_t component = 0) const;
    bool hasValue(int32_t group, int32_t element) const { return element >= 0 && element < elementCount(group); }

    const CAudioParamData& items() const { return m_items; }
    CAudioParamData& items() { return m_items; }
    const double* defaultValues() const { return m_defaults.data(); }
    // Doubles of the default vector.
    int32_t defaultCount() const { return m_defaults.count(); }
    int32_t defaultElementCount() const;
    // The default of element index: default element index when the vector has
    // it, else its first default element; null when it is empty.
    const double* defaultFor(int32_t element) const;

private:
    void redefine(const CAudioParamValueChange& change);
    void writeGroup(int32_t group, const CAudioParamValueChange& change);
    // A clone of one of this set's items or of another's, or an empty item of
    // this storage's type when source names no such item.
    double cloneItem(double id, const CAudioParamData* source);
    int32_t addEmptyItem();
    void removeItemsOf(const double* values, int32_t count);
    void removeGroupItems();
    // The groups and elements per group a load keeps of a stored image.
    struct Shape {
        int32_t groups;
        int32_t elements;
    };
    // Reads groupCount stored groups, keeping the first kept.groups of them
    // (the storage is sized to those) and of each its first kept.elements
    // elements; the rest is read over as it comes.
    CError* readGroups(CInputStream& stream, int32_t groupCount, const Shape& kept);
    CError* readGroup(CInputStream& stream, int32_t group, int32_t keptElements, const CAudioParamData* storedItems);
    void takeGroupsFrom(CAudioParamStorage& parsed);
    CError* saveItemGroups(COutputStream& stream, int32_t group) const;

    uint32_t m_writes = 0;
    CAudioParamFormat m_format;
    CAudioParamData m_items;
    CArray<double*, 8> m_groupValues;
    CArray<int32_t, 8> m_groupCounts;
    bool m_defined = false;
    CBuffer<double, 16> m_defaults;
};

} // namespace zul
