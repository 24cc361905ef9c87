/*
 * Carries a value change over a stream: seven header integers, then either the doubles themselves
 * or renumbered item identifiers followed by the set they name. Writing and reading share one
 * shape check, so a header that the reader would refuse is not sent either. On reading, the data
 * lands in the caller's value buffer and the change merely points into it, so the buffer must
 * outlive the change and stay unreleased while the change is in use.
 */
#include "Audio/Params/CAudioParamValueChange.h"

#include "Audio/Params/CAudioParamStorage.h"
#include "Audio/Params/CAudioParamValueBuffer.h"
#include "Audio/Params/ParamStreamReading.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/ParamRounding.h"

namespace zul {

namespace {

// The shape of a change that any copy of a parameter's values could take.
bool isAcceptable(const CAudioParamValueChange& change)
{
    // A redefinition carries 9999 as its group, a marker and not an index, so the group limit does
    // not apply to it.
    const bool groupOk = change.isDefinition() || (change.group >= 0 && change.group < CAudioParamStorage::kMaxGroups);
    // The sum is taken in 64 bits because first and count may each lie near the 32-bit maximum,
    // where an int sum would overflow. A count of 0 passes.
    const bool rangeOk = change.first >= 0 && change.count >= 0 &&
                         int64_t(change.first) + change.count <= CAudioParamStorage::kMaxElements;
    // A string or raw value is a single identifier, so its element size must be 1; that makes
    // valueCount equal to count for these types.
    const bool formatOk = change.elementSize >= 1 && change.elementSize <= CAudioParamStorage::kMaxElementSize &&
                          change.dataType <= 2 && (change.dataType == 0 || change.elementSize == 1);
    return groupOk && rangeOk && formatOk;
}

CError* invalidChange(const CAudioParamValueChange& change)
{
    return ZUL_ERROR(CString(),
                     "@zulstr_CAudioParamValueChange_InvalidChange Invalid value change (group %1, first %2, count %3, "
                     "esize %4, dtype %5).",
                     CString::fromInt(change.group), CString::fromInt(change.first), CString::fromInt(change.count),
                     CString::fromInt(change.elementSize), CString::fromInt(int32_t(change.dataType)));
}

int32_t addEmptyItem(CAudioParamData& items, uint32_t dataType)
{
    return dataType == CAudioParamDataItem::kTypeRaw ? items.addEmptyRaw() : items.addString(CString());
}

// Takes the identifiers first and the sender's item set after them, the order in which write puts
// them. Each named item is then cloned into the buffer's set, and the value stored is the clone's
// identifier, not the one received.
CError* readItemValues(CInputStream& stream, CAudioParamValueBuffer& buffer, int32_t count)
{
    double* ids = nullptr;
    if (CError* error = readIdsGrowing(stream, uint32_t(count), &ids))
        return error;
    CError* error = nullptr;
    CAudioParamData sent;
    error = sent.load(stream);
    double* values = error ? nullptr : buffer.values.allocate(count);
    // A null block means lack of memory only if there was something to store; a count of 0 is no
    // error.
    if (!error && count > 0 && !values)
        error = ZUL_ERROR(CString(), "@zulstr_CAudioParamValueChange_read_OutOfMemory Not enough memory for %1 values.",
                          CString::fromInt(count));
    for (int32_t k = 0; k < count && !error; ++k) {
        const int32_t id = roundToInt32(ids[k]);
        const int32_t copied = buffer.items.copyItem(id, sent);
        if (!copied)
            error =
                ZUL_ERROR(CString(), "@zulstr_CAudioParamValueChange_read_ItemError Value names no data item (id %1).",
                          CString::fromInt(id));
        else
            values[k] = copied;
    }
    // Failures after the identifiers were read also come through here, so the block is freed on
    // those paths too.
    if (ids)
        freeBlock(ids);
    return error;
}

CError* readFloatValues(CInputStream& stream, CAudioParamValueBuffer& buffer, int32_t count)
{
    // Short runs are read straight into the buffer's inline doubles. Longer ones arrive in a
    // separate block that the buffer adopts, so it must not be freed here.
    if (count <= CBuffer<double, 16>::kInlineCount) {
        double* values = buffer.values.allocate(count);
        for (int32_t k = 0; k < count; ++k)
            if (CError* error = stream.readDouble(values[k]))
                return error;
        return nullptr;
    }
    double* values = nullptr;
    if (CError* error = readDoublesGrowing(stream, uint32_t(count), &values))
        return error;
    buffer.values.adopt(values, count);
    return nullptr;
}

} // namespace

CError* CAudioParamValueChange::write(COutputStream& stream) const
{
    if (!isAcceptable(*this) || (count > 0 && !values))
        return ZUL_ERROR_PASS(invalidChange(*this), CString());
    // The order must match the header indexes in read. The data type and revision travel as signed
    // integers, and read casts them back.
    const int32_t header[7] = {group, first, count, replace ? 1 : 0, elementSize, int32_t(dataType), int32_t(revision)};
    CError* error = nullptr;
    for (int32_t field : header)
        if (!error)
            error = stream.writeInt(field);
    if (isFloat()) {
        for (int64_t k = 0; k < valueCount() && !error; ++k)
            error = stream.writeDouble(values[k]);
        return ZUL_ERROR_PASS(error, CString());
    }
    // Renumbered like a stored image: value k travels as id k + 1 and the
    // set that follows holds exactly those items.
    CAudioParamData sent;
    for (int32_t k = 0; k < count && !error; ++k) {
        // A value whose item cannot be copied gets an empty item of its type. Skipping it would
        // shift the later ones: if the second of three items is missing, the third must still be
        // item 3.
        if (!(items && sent.copyItem(roundToInt32(values[k]), *items)))
            addEmptyItem(sent, dataType);
        error = stream.writeInt(k + 1);
    }
    if (!error)
        error = sent.save(stream);
    return ZUL_ERROR_PASS(error, CString());
}

CError* CAudioParamValueChange::read(CInputStream& stream, CAudioParamValueBuffer& buffer,
                                     CAudioParamValueChange& change)
{
    int32_t header[7] = {};
    for (int32_t& field : header)
        if (CError* error = stream.readInt(field))
            return ZUL_ERROR_PASS(error, CString());
    change.group = header[0];
    change.first = header[1];
    change.count = header[2];
    change.replace = header[3] != 0;
    change.elementSize = header[4];
    change.dataType = uint32_t(header[5]);
    change.revision = uint32_t(header[6]);
    change.values = nullptr;
    change.items = &buffer.items;
    // Refusing here, before the release, keeps what the buffer already held; the header fields of
    // change are overwritten by then.
    if (!isAcceptable(change))
        return ZUL_ERROR_PASS(invalidChange(change), CString());
    buffer.release();
    const auto count = int32_t(change.valueCount());
    CError* error = change.isFloat() ? readFloatValues(stream, buffer, count) : readItemValues(stream, buffer, count);
    // Set after a failed read as well, when the values may be incomplete, so callers must look at
    // the error before they use the change.
    change.values = buffer.values.data();
    return ZUL_ERROR_PASS(error, CString());
}

} // namespace zul
