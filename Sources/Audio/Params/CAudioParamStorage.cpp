/*
 * Keeps a parameter's values as one block of doubles per group, with the element counts in a
 * parallel array, and a separate row of defaults. In the float format the doubles are the values
 * themselves; otherwise each is the id of an item in m_items, so values that are dropped or
 * overwritten must have their items removed too. Edits arrive through applyChange, which either
 * redefines the storage or writes a run of elements into one group. Loading parses into a second
 * storage and takes its groups over only after the whole image has been read.
 */
#include "Audio/Params/CAudioParamStorage.h"

#include "Audio/Params/CAudioParamInfo.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Params/ParamStreamReading.h"
#include "Core/Allocator.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/COutputStream.h"
#include "Core/ParamRounding.h"

#include <algorithm>
#include <cstring>

namespace zul {

namespace {

// Only type 0 may have several components per element: type 0 with size 3 passes, type 1 with size
// 3 does not. The item code relies on this when it indexes values by element alone.
bool isValidFormat(int32_t elementSize, uint32_t dataType)
{
    if (elementSize < 1 || elementSize > CAudioParamStorage::kMaxElementSize || dataType > 2)
        return false;
    return dataType == 0 || elementSize == 1;
}

// A count of -1 read from a damaged image appears in the error text as 4294967295.
CString unsignedText(uint32_t value)
{
    return CString::fromInt64(value);
}

// Passes over byteCount bytes of a stored image: in place where the stream
// is backed by memory, else through a small buffer, never held whole.
CError* skipBytes(CInputStream& stream, uint32_t byteCount)
{
    if (byteCount == 0)
        return nullptr;
    if (stream.getDataPtr())
        return stream.consume(int32_t(byteCount));
    uint8_t passed[4096];
    while (byteCount > 0) {
        // For example, 10000 bytes are passed over in steps of 4096, 4096 and 1808.
        const uint32_t step = std::min<uint32_t>(byteCount, sizeof passed);
        if (CError* error = stream.read(passed, int32_t(step)))
            return error;
        byteCount -= step;
    }
    return nullptr;
}

} // namespace

void CAudioParamStorage::reset(const CAudioParamFormat& format)
{
    // m_writes shows that something may have changed, not how many calls were made: reset raises
    // it here and again in clear.
    ++m_writes;
    clear();
    m_format = format;
    m_defined = true;
}

// Drops groups, items and defaults but leaves the format and m_defined as they are; callers that
// change the format set it afterwards.
void CAudioParamStorage::clear()
{
    ++m_writes;
    for (double* values : m_groupValues)
        if (values)
            freeBlock(values);
    m_groupValues.clear();
    m_groupCounts.clear();
    m_items.clear();
    m_defaults.releaseStorage();
}

// A group out of range counts as empty, which lets values and saveItemGroups pass any index
// without a check of their own.
int32_t CAudioParamStorage::elementCount(int32_t group) const
{
    return group >= 0 && group < groupCount() ? m_groupCounts[group] : 0;
}

const double* CAudioParamStorage::values(int32_t group) const
{
    return elementCount(group) > 0 ? m_groupValues[group] : nullptr;
}

double CAudioParamStorage::value(int32_t group, int32_t element, int32_t component) const
{
    if (!hasValue(group, element) || component < 0 || component >= elementSize())
        return 0;
    // Components of an element lie side by side: with three components, element 2, component 1 is
    // at index 7.
    return m_groupValues[group][element * elementSize() + component];
}

int32_t CAudioParamStorage::defaultElementCount() const
{
    return elementSize() > 0 ? m_defaults.count() / elementSize() : 0;
}

// An element past the default row uses the first default. With two defaults of two components,
// element 1 starts at offset 2 and element 5 at offset 0. Null means there are no defaults at all.
const double* CAudioParamStorage::defaultFor(int32_t element) const
{
    const int32_t defaults = defaultElementCount();
    if (defaults == 0)
        return nullptr;
    return m_defaults.data() + (element >= 0 && element < defaults ? element : 0) * elementSize();
}

int32_t CAudioParamStorage::addEmptyItem()
{
    return m_format.dataType == CAudioParamDataItem::kTypeRaw ? m_items.addEmptyRaw() : m_items.addString(CString());
}

// Puts a copy of the source's item into m_items and returns its new id. When there is no source,
// or it has no such item, an empty item is made instead, so the value still names an item.
double CAudioParamStorage::cloneItem(double id, const CAudioParamData* source)
{
    int32_t copied = source ? m_items.copyItem(roundToInt32(id), *source) : 0;
    return copied ? copied : addEmptyItem();
}

// The ids remain in the array after their items are gone, so the caller must overwrite or drop
// those values.
void CAudioParamStorage::removeItemsOf(const double* values, int32_t count)
{
    for (int32_t k = 0; k < count; ++k)
        m_items.remove(roundToInt32(values[k]));
}

void CAudioParamStorage::applyChange(const CAudioParamValueChange& change)
{
    ++m_writes;
    if (change.isDefinition()) {
        redefine(change);
        return;
    }
    const CAudioParamFormat changeFormat{change.elementSize, change.dataType, change.revision};
    // The revision is part of the comparison, so a change made for another definition of the
    // parameter is silently ignored even if size and type agree.
    if (!m_defined || changeFormat != m_format)
        return;
    // The sum is taken in 64 bits, since first plus count could overflow 32 bits before the limit
    // is tested.
    if (change.group < 0 || change.group >= kMaxGroups || change.first < 0 || change.count < 0 ||
        int64_t(change.first) + change.count > kMaxElements || (change.count > 0 && !change.values))
        return;
    // Writing to group 3 of a storage that has one group adds groups 1 to 3.
    if (change.group >= groupCount() && !resizeGroups(change.group + 1))
        return;
    writeGroup(change.group, change);
}

// An invalid definition leaves the values and format untouched. A valid one removes every group
// and makes the change's values the new default row; groups appear again with later writes.
void CAudioParamStorage::redefine(const CAudioParamValueChange& change)
{
    if (!isValidFormat(change.elementSize, change.dataType) || change.count < 0 || change.count > kMaxElements ||
        (change.count > 0 && !change.values))
        return;
    clear();
    m_format = {change.elementSize, change.dataType, change.revision};
    m_defined = true;
    const auto count = static_cast<int32_t>(change.valueCount());
    if (isFloat()) {
        m_defaults.assign(change.values, count);
        return;
    }
    double* defaults = m_defaults.allocate(count);
    for (int32_t k = 0; defaults && k < count; ++k)
        defaults[k] = cloneItem(change.values[k], change.items);
}

// Writes change.count elements starting at change.first. With 2 elements present, first 4 and
// count 3, elements 2 and 3 are filled from the defaults, 4 to 6 are written, and the group ends
// up with 7.
void CAudioParamStorage::writeGroup(int32_t group, const CAudioParamValueChange& change)
{
    const int32_t es = elementSize();
    const int32_t first = change.first;
    const int32_t end = first + change.count;
    const int32_t oldCount = m_groupCounts[group];
    if (oldCount < end) {
        // The size is in bytes: 6 elements of two components need 96. The block may move, so the
        // new pointer is stored at once; on failure the old block and count stay valid.
        auto* grown = static_cast<double*>(reallocBlock(m_groupValues[group], uint32_t(end) * uint32_t(es) * 8u));
        if (!grown)
            return;
        m_groupValues[group] = grown;
    }
    double* values = m_groupValues[group];
    // Elements missing before the first written one come from the defaults.
    for (int32_t j = oldCount; j < first; ++j) {
        const double* fill = defaultFor(j);
        for (int32_t c = 0; c < es; ++c) {
            double* target = values + j * es + c;
            // In an item format each filled value gets a clone of its own. Sharing the default's
            // id would let a later overwrite of this value remove the item that the default row
            // still needs.
            if (isFloat())
                *target = fill ? fill[c] : 0.0;
            else
                *target = fill ? cloneItem(fill[c], &m_items) : addEmptyItem();
        }
    }
    // The number of elements that hold valid values at this point, counting those just filled from
    // the defaults.
    const int32_t filled = oldCount > first ? oldCount : first;
    if (isFloat()) {
        if (change.count > 0)
            std::memcpy(values + first * es, change.values, size_t(change.count) * size_t(es) * sizeof(double));
    } else {
        // The new items are cloned before the overwritten ones go, so a change
        // whose items are this storage's own set cannot lose what it writes.
        CBuffer<double, 16> written;
        double* ids = written.allocate(change.count);
        if (change.count > 0 && !ids) {
            // The elements filled from the defaults are kept, as their items already exist and
            // must stay reachable through the group.
            m_groupCounts[group] = filled;
            return;
        }
        for (int32_t k = 0; k < change.count; ++k)
            ids[k] = cloneItem(change.values[k], change.items);
        // With 10 elements, first 4 and count 3, a replacing change removes the items of elements
        // 4 to 9, because the group will end at 7; otherwise only those of 4 to 6, which are
        // overwritten.
        const int32_t lastRemoved = change.replace ? filled : (filled < end ? filled : end);
        if (lastRemoved > first)
            removeItemsOf(values + first, lastRemoved - first);
        if (change.count > 0)
            std::memcpy(values + first, ids, size_t(change.count) * sizeof(double));
    }
    // In the same example the count becomes 7 when replacing and stays 10 when not.
    m_groupCounts[group] = change.replace ? end : (filled > end ? filled : end);
}

// Removes only the items that group values refer to; the default row's items stay, and blocks and
// counts are left for the caller to deal with.
void CAudioParamStorage::removeGroupItems()
{
    if (isFloat())
        return;
    for (int32_t g = 0; g < groupCount(); ++g)
        if (m_groupValues[g])
            removeItemsOf(m_groupValues[g], m_groupCounts[g]);
}

// Shrinking removes groups from the end, together with their items. Returns false for a count out
// of range or when growing fails, and then no group has been added.
bool CAudioParamStorage::resizeGroups(int32_t count)
{
    ++m_writes;
    if (count < 0 || count > kMaxGroups)
        return false;
    while (groupCount() > count) {
        const int32_t last = groupCount() - 1;
        if (double* values = m_groupValues[last]) {
            // The items go before the block, since their ids are read from it.
            if (!isFloat())
                removeItemsOf(values, m_groupCounts[last]);
            freeBlock(values);
        }
        m_groupValues.resize(last);
        m_groupCounts.resize(last);
    }
    if (groupCount() == count)
        return true;
    const int32_t before = groupCount();
    if (!m_groupValues.resize(count))
        return false;
    // The two arrays must keep the same length, so a failure of the second takes back the growth
    // of the first.
    if (!m_groupCounts.resize(count)) {
        m_groupValues.resize(before);
        return false;
    }
    return true;
}

// Takes the format from the record, the default row from its first default group, and then writes
// the default groups as values. A group or element of -1 stands for all of them.
void CAudioParamStorage::initFromInfo(const CAudioParamInfo& info, int32_t group, int32_t element)
{
    reset({info.elementSize, info.dataType, info.revision});
    if (info.defaultGroups.isEmpty() || info.elementSize < 1)
        return;
    const CAudioParamValueRow* first = info.defaultGroups[0];
    setDefaultValues(first->data(), first->count(), info.data);
    for (int32_t d = 0; d < info.defaultGroups.count(); ++d) {
        if (group != -1 && d != group)
            continue;
        const CAudioParamValueRow* row = info.defaultGroups[d];
        // Rows are counted in doubles, changes in elements.
        int32_t count = row->count() / info.elementSize;
        // The row is cut after the wanted element, not reduced to it, as positions count from the
        // start: element 2 of 8 gives a count of 3.
        if (element != -1 && count > element)
            count = element + 1;
        CAudioParamValueChange change;
        change.group = d;
        change.count = count;
        change.replace = true;
        change.elementSize = info.elementSize;
        change.dataType = info.dataType;
        change.revision = info.revision;
        change.values = row->data();
        change.items = &info.data;
        // Goes through the same checks as other changes; it passes the format test because reset
        // has just set the same size, type and revision.
        applyChange(change);
    }
}

// The count is in doubles, not elements. A null pointer or a negative count empties the defaults.
void CAudioParamStorage::setDefaultValues(const double* values, int32_t count, const CAudioParamData& items)
{
    ++m_writes;
    // The old defaults' items are removed while m_defaults still holds their ids.
    if (!isFloat())
        removeItemsOf(m_defaults.data(), m_defaults.count());
    if (count < 0 || !values)
        count = 0;
    if (isFloat()) {
        m_defaults.assign(values, count);
        return;
    }
    CBuffer<double, 16> defaults;
    double* ids = defaults.allocate(count);
    for (int32_t k = 0; ids && k < count; ++k)
        ids[k] = cloneItem(values[k], &items);
    m_defaults.takeOver(defaults);
}

void CAudioParamStorage::clampToInfo(const CAudioParamInfo& info)
{
    ++m_writes;
    const int32_t es = elementSize();
    for (int32_t g = 0; g < groupCount(); ++g) {
        double* values = m_groupValues[g];
        for (int32_t c = 0; c < es; ++c) {
            // A component without a range in the record is left alone.
            if (c >= info.minValues.count() || c >= info.maxValues.count())
                continue;
            double lo = info.minValue(c);
            double hi = info.maxValue(c);
            // A range given backwards is turned round: a minimum of 10 and a maximum of -10 clamp
            // to -10 to 10.
            if (hi < lo) {
                double swap = lo;
                lo = hi;
                hi = swap;
            }
            for (int32_t e = 0; e < m_groupCounts[g]; ++e) {
                // Comparisons with NaN are false, so the negated test catches it and sets the
                // minimum, where v < lo would let it through.
                double& v = values[e * es + c];
                // A NaN from a damaged preset is no value in any range.
                if (!(v >= lo))
                    v = lo;
                else if (v > hi)
                    v = hi;
            }
        }
    }
}

// Writes version, element size, data type and group count, then the groups, each as a count
// followed by its values. Item formats put the item set ahead of the groups. A single group is
// stored with a group count of 1, so loading it yields group 0.
CError* CAudioParamStorage::save(COutputStream& stream, int32_t group) const
{
    const int32_t stored = group == -1 ? groupCount() : 1;
    CError* error = stream.writeInt(kStoredVersion);
    if (!error)
        error = stream.writeInt(elementSize());
    if (!error)
        error = stream.writeInt(int32_t(dataType()));
    if (!error)
        error = stream.writeInt(stored);
    if (!error && !isFloat())
        error = saveItemGroups(stream, group);
    for (int32_t g = 0; g < groupCount() && !error && isFloat(); ++g) {
        if (group != -1 && g != group)
            continue;
        const int32_t count = m_groupCounts[g];
        error = stream.writeInt(count);
        for (int32_t k = 0; k < count * elementSize() && !error; ++k)
            error = stream.writeDouble(m_groupValues[g][k]);
    }
    // A single group the storage does not have is saved as an empty group.
    if (!error && isFloat() && group != -1 && (group < 0 || group >= groupCount()))
        error = stream.writeInt(0);
    return ZUL_ERROR_PASS(error, CString());
}

CError* CAudioParamStorage::saveItemGroups(COutputStream& stream, int32_t group) const
{
    // Identifiers are renumbered: the k-th value written carries id k, and
    // the set written holds exactly those items.
    CAudioParamData written;
    // The ids are collected in memory because the item set must come first in the stream but is
    // complete only after every value has been visited.
    CMemoryWriteBuffer ids;
    CError* error = nullptr;
    const int32_t from = group == -1 ? 0 : group;
    const int32_t to = group == -1 ? groupCount() : group + 1;
    for (int32_t g = from; g < to && !error; ++g) {
        const int32_t count = elementCount(g);
        error = ids.writeInt(count);
        for (int32_t k = 0; k < count && !error; ++k) {
            // A value whose item is missing is saved with an empty one, as load rejects an image
            // in which a value names no item.
            int32_t id = written.copyItem(roundToInt32(m_groupValues[g][k]), m_items);
            if (!id)
                id = dataType() == CAudioParamDataItem::kTypeRaw ? written.addEmptyRaw() : written.addString(CString());
            error = ids.writeInt(id);
        }
    }
    if (!error)
        error = written.save(stream);
    if (!error)
        error = ids.writeTo(stream);
    return error;
}

// The storage must already have its format, since an image of another element size or data type is
// refused. On error the current groups stay as they were.
CError* CAudioParamStorage::load(CInputStream& stream, int32_t maxGroups, int32_t maxElements)
{
    int32_t version = 0;
    if (CError* error = stream.readInt(version))
        return ZUL_ERROR_PASS(error, CString());
    if (version != kStoredVersion)
        return ZUL_ERROR(CString(), "@zulstr_CAudioParamStorage_load_VersionError Unsupported data set version %1.",
                         unsignedText(uint32_t(version)));
    int32_t esize = 0;
    int32_t dtype = 0;
    CError* error = stream.readInt(esize);
    if (!error)
        error = stream.readInt(dtype);
    if (error)
        return ZUL_ERROR_PASS(error, CString());
    if (esize != elementSize() || uint32_t(dtype) != dataType())
        return ZUL_ERROR(CString(),
                         "@zulstr_CAudioParamStorage_load_FormatError Unsupported storage format (esize=%1, dtype=%2; "
                         "should be: esize=%3, dtype=%4).",
                         CString::fromInt(esize), CString::fromInt(dtype), CString::fromInt(elementSize()),
                         CString::fromInt(int32_t(dataType())));
    int32_t groups = 0;
    if (CError* error = stream.readInt(groups))
        return ZUL_ERROR_PASS(error, CString());
    // Compared as unsigned, so a negative count is rejected as well.
    if (uint32_t(groups) > uint32_t(kMaxGroups))
        return ZUL_ERROR(CString(), "@zulstr_CAudioParamStorage_load_GroupCountError Invalid group count %1.",
                         unsignedText(uint32_t(groups)));
    // Everything is read into a storage of its own first, so that a damaged
    // image leaves this one as it was. What lies past the caller's shape is
    // passed over as it is read, so the image's claims buy no memory.
    CAudioParamStorage parsed;
    parsed.reset(m_format);
    // With 8 groups in the image, a maxGroups of 4 keeps 4 and a negative one keeps none. A
    // maxElements of 0 or less means no limit but kMaxElements.
    const Shape kept{std::clamp(maxGroups, 0, groups), maxElements > 0 ? maxElements : kMaxElements};
    if (CError* error = parsed.readGroups(stream, groups, kept))
        return ZUL_ERROR_PASS(error, CString());
    takeGroupsFrom(parsed);
    return nullptr;
}

CError* CAudioParamStorage::readGroups(CInputStream& stream, int32_t groupCount, const Shape& kept)
{
    CAudioParamData stored;
    // The item set precedes the groups, in the order saveItemGroups writes them.
    if (!isFloat())
        if (CError* error = stored.load(stream))
            return error;
    if (!resizeGroups(kept.groups))
        return ZUL_ERROR(CString(), "@zulstr_CAudioParamStorage_load_OutOfMemory Not enough memory for %1 groups.",
                         CString::fromInt(kept.groups));
    // Runs over every group of the image, including those not kept, so that the stream ends up
    // just past the image.
    for (int32_t g = 0; g < groupCount; ++g)
        if (CError* error = readGroup(stream, g, g < kept.groups ? kept.elements : 0, isFloat() ? nullptr : &stored))
            return error;
    return nullptr;
}

CError* CAudioParamStorage::readGroup(CInputStream& stream, int32_t group, int32_t keptElements,
                                      const CAudioParamData* storedItems)
{
    int32_t count = 0;
    if (CError* error = stream.readInt(count))
        return error;
    if (uint32_t(count) > uint32_t(kMaxElements))
        return ZUL_ERROR(CString(),
                         "@zulstr_CAudioParamStorage_load_ElementCountError Invalid element count %1 in group %2.",
                         unsignedText(uint32_t(count)), CString::fromInt(group));
    const int32_t kept = std::min(count, keptElements);
    // An id takes 4 bytes in the image, a float element 8 per component. With two components, 10
    // stored elements and 4 kept, the remaining 6 make 96 bytes to skip.
    const uint32_t valueBytes = storedItems ? 4u : 8u * uint32_t(elementSize());
    double* values = nullptr;
    CError* error = storedItems ? readIdsGrowing(stream, uint32_t(kept), &values)
                                : readDoublesGrowing(stream, uint32_t(kept) * uint32_t(elementSize()), &values);
    if (!error)
        error = skipBytes(stream, uint32_t(count - kept) * valueBytes);
    if (error) {
        if (values)
            freeBlock(values);
        return error;
    }
    if (group >= groupCount()) {
        // A group past the shape: read over, nothing kept.
        if (values)
            freeBlock(values);
        return nullptr;
    }
    count = kept;
    // From here the group owns the block, so the error return below does not free it.
    m_groupValues[group] = values;
    m_groupCounts[group] = count;
    if (!storedItems)
        return nullptr;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t id = roundToInt32(values[k]);
        // The values still hold the image's ids; each is replaced by the id its copy receives in
        // this storage's own set.
        const int32_t copied = m_items.copyItem(id, *storedItems);
        // A value naming no stored item makes the image inconsistent; the
        // group keeps only the values before it, whose items it owns.
        if (!copied) {
            m_groupCounts[group] = k;
            return ZUL_ERROR(CString(),
                             "@zulstr_CAudioParamStorage_load_ItemError Stored value names no data item "
                             "(id %1).",
                             CString::fromInt(id));
        }
        values[k] = copied;
    }
    return nullptr;
}

// Expects parsed to have this storage's format, which load ensures by resetting it with m_format.
void CAudioParamStorage::takeGroupsFrom(CAudioParamStorage& parsed)
{
    ++m_writes;
    // Must come before the blocks are freed and the counts replaced, as it reads the old ids from
    // them.
    removeGroupItems();
    for (double* values : m_groupValues)
        if (values)
            freeBlock(values);
    if (!isFloat()) {
        // The loaded items join this storage's set, whose default items stay.
        for (int32_t g = 0; g < parsed.groupCount(); ++g)
            for (int32_t k = 0; k < parsed.m_groupCounts[g]; ++k) {
                // Ids are valid only within their own set, so each is rewritten to that of its
                // clone here before the blocks change hands.
                double& id = parsed.m_groupValues[g][k];
                id = cloneItem(id, &parsed.m_items);
            }
    }
    m_groupValues = static_cast<CArray<double*, 8>&&>(parsed.m_groupValues);
    m_groupCounts = static_cast<CArray<int32_t, 8>&&>(parsed.m_groupCounts);
    // The blocks now belong to this storage; parsed must not go on listing them, or both would
    // free the same memory.
    parsed.m_groupValues.clear();
    parsed.m_groupCounts.clear();
}

} // namespace zul
