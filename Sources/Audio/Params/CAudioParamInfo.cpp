/*
 * Builds, copies and persists the record that describes a parameter: its format, flags, names,
 * converters, limits and defaults. For a definition, parseConverterNames has to run before
 * convertMinMaxValues and parseDefValues, which read numbers through the converters it finds.
 * String and raw defaults are kept as doubles that hold ids into data, so rows and items have to
 * be copied, saved and loaded together. save and load depend on the same field order, and load
 * marks the record as defined only after all of it has been read.
 */
#include "Audio/Params/CAudioParamInfo.h"

#include "Audio/Params/CAudioParamConverter.h"
#include "Audio/Params/CAudioParamStorage.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CObject.h"
#include "Core/COutputStream.h"
#include "Core/ParamRounding.h"

namespace zul {

namespace {

// First number of a defined record. It must not become 0, because save writes 0 in that place for
// an undefined one.
constexpr int32_t kInfoVersion = 1;

CError* parseError()
{
    return ZUL_ERROR(CString(), "@zulstr_CAudioParamInfo_parseDefValues_Error Default values parsing error.");
}

CError* writeFlag(COutputStream& stream, bool flag)
{
    return stream.writeInt(flag ? 1 : 0);
}

CError* readFlag(CInputStream& stream, bool& flag)
{
    int32_t value = 0;
    CError* error = stream.readInt(value);
    // Numbers other than 0 read as true, although writeFlag writes only 0 and 1.
    flag = value != 0;
    return error;
}

// Reads count doubles into row; the storage grows with what arrives.
CError* readDoubles(CInputStream& stream, int32_t count, CAudioParamValueRow& row)
{
    CArray<double, 16> values;
    for (int32_t i = 0; i < count; ++i) {
        double value = 0;
        if (CError* error = stream.readDouble(value))
            return error;
        values.add(value);
    }
    // The row is filled only when all values have arrived, so a failed read leaves it unchanged.
    row.assign(values.data(), values.count());
    return nullptr;
}

} // namespace

// Looks up each name from the shared root and appends the converter it finds. The list is not
// cleared here, so whoever parses a second time has to clear converters first, as loadBody does.
CError* CAudioParamInfo::parseConverterNames()
{
    CObject* sharedRoot = CObject::sharedRoot();
    for (CString* converterName : converterNames) {
        // An empty name or a missing root gives null, and the cast below gives null for an object
        // of another kind; these cases share one error.
        CObject* found = converterName->isEmpty() || !sharedRoot ? nullptr : sharedRoot->findObject(*converterName);
        CAudioParamConverter* converter = dynamic_cast<CAudioParamConverter*>(found);
        if (!converter)
            return ZUL_ERROR(CString(),
                             "@zulstr_CAudioParamInfo_parseConverterNames_ConverterNotFound Audio parameter converter "
                             "'%1' not found.",
                             *converterName);
        converters.add(converter);
    }
    // Additional converters are accepted, but each component needs one of its own.
    if (converters.count() < elementSize)
        return ZUL_ERROR(CString(),
                         "@zulstr_CAudioParamInfo_parseConverterNames_NotEnoughConverters Not enough converters "
                         "defined %1 (should be %2).",
                         CString::fromInt(converters.count()), CString::fromInt(elementSize));
    return nullptr;
}

CError* CAudioParamInfo::convertMinMaxValues(const CString& minText, const CString& maxText)
{
    minValues.clear();
    maxValues.clear();
    // Item ids have no written limits: both texts are ignored, and the range runs from 0 to
    // kItemIdRangeMax.
    if (!isFloat()) {
        for (int e = 0; e < elementSize; ++e) {
            minValues.add(0.0);
            maxValues.add(kItemIdRangeMax);
        }
        return nullptr;
    }
    // The minima have to be read first, because convertLimits compares each maximum with the
    // minimum of the same component.
    if (CError* error = convertLimits(minText, false))
        return error;
    return convertLimits(maxText, true);
}

CError* CAudioParamInfo::convertLimits(const CString& text, bool maxima)
{
    CStringList pieces;
    text.split(pieces, ' ', true);
    // Pieces beyond elementSize are ignored; too few are an error, so the loop below can index
    // them without a check.
    if (pieces.count() < elementSize)
        return ZUL_ERROR(CString(),
                         maxima ? "@zulstr_CAudioParamInfo_convertMinMaxValues_NotEnoughMax Not enough maximum values "
                                  "defined %1 (should be %2)."
                                : "@zulstr_CAudioParamInfo_convertMinMaxValues_NotEnoughMin Not enough minimum values "
                                  "defined %1 (should be %2).",
                         CString::fromInt(pieces.count()), CString::fromInt(elementSize));
    CArray<double, 4>& limits = maxima ? maxValues : minValues;
    for (int e = 0; e < elementSize; ++e) {
        // A component without a converter leaves ok false and fails below like a text that does
        // not read.
        CAudioParamConverter* elementConverter = converter(e);
        bool ok = false;
        double limit = elementConverter ? elementConverter->textToValueUnbounded(*this, e, *pieces.at(e), &ok) : 0;
        // A limit that does not read would silently become the converter's
        // fallback and give the parameter a range nobody wrote.
        if (!ok)
            return ZUL_ERROR(CString(),
                             maxima ? "@zulstr_CAudioParamInfo_convertMinMaxValues_InvalidMax Invalid maximum value "
                                      "'%1' in element %2."
                                    : "@zulstr_CAudioParamInfo_convertMinMaxValues_InvalidMin Invalid minimum value "
                                      "'%1' in element %2.",
                             *pieces.at(e), CString::fromInt(e));
        limits.add(limit);
        // Tested in the second pass only, when the minimum of this component is known.
        if (maxima && limit - minValue(e) == 0)
            return ZUL_ERROR(CString(),
                             "@zulstr_CAudioParamInfo_convertMinMaxValues_Zero Zero default min-max values difference "
                             "detected in element %1.",
                             CString::fromInt(e));
    }
    return nullptr;
}

// Walks the text once and cuts it at its separators: a semicolon ends a group, a comma a value
// and, where elements have several components, a space a component. With elementSize 2 and plain
// numbers, "0 1,2 3;4 5" gives group 0 the row 0, 1, 2, 3 and group 1 the row 4, 5.
CError* CAudioParamInfo::parseDefValues(const CString& text)
{
    int length = text.length();
    int tokenStart = 0;
    int group = 0;
    int value = 0;
    int element = 0;
    for (int pos = 0; pos <= length; ++pos) {
        // The loop goes one step past the last character and treats the end as a semicolon, which
        // stores the last token without extra code after the loop.
        bool atEnd = pos == length;
        uint32_t c = atEnd ? ';' : text.at(pos);
        // With one component per element a space is part of the token, so a string default may
        // contain spaces.
        bool elementSeparator = c == ' ' && elementSize > 1;
        if (c != ',' && c != ';' && !elementSeparator)
            continue;
        CString token = text.mid(tokenStart, pos - tokenStart);
        // Empty tokens come from an empty text, from two separators in a row or from one at the
        // very end, as in "1;". A surplus component also fails here, since setDefValue refuses an
        // element index that reaches elementSize.
        if (token.isEmpty() || !setDefValue(token, group, value, element))
            return parseError();
        // A value must be complete when it ends: with elementSize 3, "1 2," reaches the comma with
        // element at 1, and 1 + 1 is not 3.
        if (!elementSeparator && element + 1 != elementSize)
            return ZUL_ERROR(CString(),
                             "@zulstr_CAudioParamInfo_parseDefValues_NoElements Not enough default elements at pos %1.",
                             CString::fromInt(pos));
        if (elementSeparator) {
            ++element;
        } else if (c == ',') {
            ++value;
            element = 0;
        } else if (atEnd) {
            return nullptr;
        } else {
            ++group;
            value = 0;
            element = 0;
        }
        tokenStart = pos + 1;
    }
    return nullptr;
}

// Stores one token at its place in the default rows and returns false if it does not fit or does
// not read. Tokens have to arrive in order: a group index may be at most one past the existing
// groups, and a row grows by one element at a time.
bool CAudioParamInfo::setDefValue(const CString& token, int group, int value, int element)
{
    if (element < 0 || element >= elementSize || group < 0 || group > defaultGroups.count())
        return false;
    double stored = 0;
    if (dataType == kDataString) {
        // The text goes into data, and the row keeps only its id.
        stored = data.addString(token);
    } else if (dataType == kDataRaw) {
        // The token's text is not used for raw data; it only says that there is a value, which
        // gets an empty item.
        stored = data.addEmptyRaw();
    } else {
        CAudioParamConverter* elementConverter = converter(element);
        bool ok = false;
        if (elementConverter)
            stored = elementConverter->textToValueUnbounded(*this, element, token, &ok);
        if (!ok)
            return false;
    }
    if (group == defaultGroups.count() && !defaultGroups.add(new CAudioParamValueRow))
        return false;
    CAudioParamValueRow& row = *defaultGroups.at(group);
    int index = value * elementSize + element;
    // The first component of a value makes room for the whole element. With elementSize 2, value 1
    // starts at index 2: the row has 2 entries and grows to 4, and the second component then finds
    // index 3 already there.
    if (row.count() == value * elementSize && !row.resizeKeeping((value + 1) * elementSize))
        return false;
    if (index >= row.count())
        return false;
    row[index] = stored;
    return true;
}

void CAudioParamInfo::assign(const CAudioParamInfo& other)
{
    // Assigning a record to itself would clear the default rows before they could be copied.
    if (&other == this)
        return;
    isDefined = other.isDefined;
    elementSize = other.elementSize;
    dataType = other.dataType;
    revision = other.revision;
    isGlobal = other.isGlobal;
    isStorable = other.isStorable;
    isPersistent = other.isPersistent;
    isDiscrete = other.isDiscrete;
    isSingleGroup = other.isSingleGroup;
    maxElements = other.maxElements;
    visualName = other.visualName;
    name = other.name;
    registryName = other.registryName;
    converterNames.assign(other.converterNames);
    converters = other.converters;
    maxValues = other.maxValues;
    minValues = other.minValues;
    defaultGroups.clear();
    // The rows are copied with their ids unchanged, so the ids have to mean the same items in data
    // after its assignment below.
    for (CAudioParamValueRow* row : other.defaultGroups)
        defaultGroups.add(new CAudioParamValueRow(*row));
    data.assign(other.data);
}

CError* CAudioParamInfo::save(COutputStream& stream) const
{
    if (!isDefined)
        return ZUL_ERROR_PASS(stream.writeInt(0), CString());
    CError* error = stream.writeInt(kInfoVersion);
    // The order of the fields in these loops is the layout of the record, so a change here needs
    // the same change in loadBody. Once a write has failed the later ones are skipped, and the
    // first error is the one returned.
    for (bool flag : {isGlobal, isStorable, isPersistent, isDiscrete, isSingleGroup})
        if (!error)
            error = writeFlag(stream, flag);
    for (const CString* text : {&visualName, &name, &registryName})
        if (!error)
            error = stream.writeString(*text);
    for (int32_t number : {elementSize, int32_t(dataType), int32_t(revision)})
        if (!error)
            error = stream.writeInt(number);
    for (int e = 0; e < elementSize && !error; ++e) {
        // A missing name is written as an empty string, so that each component still has the three
        // fields that loadBody reads.
        error = stream.writeString(e < converterNames.count() ? *converterNames.at(e) : CString::emptyString());
        if (!error)
            error = stream.writeDouble(minValue(e));
        if (!error)
            error = stream.writeDouble(maxValue(e));
    }
    if (!error)
        error = saveDefaults(stream);
    return ZUL_ERROR_PASS(error, CString());
}

// Writes the number of groups and then each group as its value count and values. For string and
// raw data the item set stands between the group count and the rows, and the values are written as
// integer ids.
CError* CAudioParamInfo::saveDefaults(COutputStream& stream) const
{
    CError* error = stream.writeInt(defaultGroups.count());
    if (isFloat()) {
        for (const CAudioParamValueRow* row : defaultGroups) {
            if (!error)
                error = stream.writeInt(row->count());
            for (int i = 0; i < row->count() && !error; ++i)
                error = stream.writeDouble((*row)[i]);
        }
        return error;
    }
    // The items are renumbered into a fresh, compact set in the order the
    // defaults name them, so the record carries exactly what it uses.
    CAudioParamData written;
    CArray<int32_t, 16> ids;
    for (const CAudioParamValueRow* row : defaultGroups)
        for (int i = 0; i < row->count(); ++i)
            ids.add(written.copyItem(roundToInt32((*row)[i]), data));
    // The items go before the ids, because loadDefaults needs them at hand to resolve each id as
    // it is read.
    if (!error)
        error = written.save(stream);
    // Both loops visit the rows in the same order, so a running index is enough to match each
    // value with its new id.
    int next = 0;
    for (const CAudioParamValueRow* row : defaultGroups) {
        if (!error)
            error = stream.writeInt(row->count());
        for (int i = 0; i < row->count() && !error; ++i)
            error = stream.writeInt(ids[next++]);
    }
    return error;
}

CError* CAudioParamInfo::load(CInputStream& stream)
{
    // Cleared first, so that a failed load leaves a record marked as undefined, even if some of
    // its fields have been overwritten by then.
    isDefined = false;
    int32_t version = 0;
    if (CError* error = stream.readInt(version))
        return ZUL_ERROR_PASS(error, CString());
    // An undefined record is not an error; the remaining fields keep what they held.
    if (version == 0)
        return nullptr;
    if (version != kInfoVersion)
        return ZUL_ERROR(CString(), "@zulstr_CAudioParamInfo_load_VersionError Unsupported data set version %1.",
                         CString::fromInt(version));
    CError* error = loadBody(stream);
    if (!error)
        isDefined = true;
    return ZUL_ERROR_PASS(error, CString());
}

CError* CAudioParamInfo::loadBody(CInputStream& stream)
{
    CError* error = nullptr;
    for (bool* flag : {&isGlobal, &isStorable, &isPersistent, &isDiscrete, &isSingleGroup})
        if (!error)
            error = readFlag(stream, *flag);
    for (CString* text : {&visualName, &name, &registryName})
        if (!error)
            error = stream.readString(*text);
    // Read into locals first, so that the three format fields change only when all of them have
    // arrived.
    int32_t numbers[3] = {};
    for (int32_t& number : numbers)
        if (!error)
            error = stream.readInt(number);
    if (error)
        return error;
    elementSize = numbers[0];
    dataType = uint32_t(numbers[1]);
    revision = uint32_t(numbers[2]);
    // Has to come before the loops and reads that rely on the format. A negative type is caught
    // too, since it turns into a large unsigned number: -1 becomes 4294967295.
    if (elementSize < 1 || elementSize > CAudioParamStorage::kMaxElementSize || dataType > kDataRaw ||
        (!isFloat() && elementSize > 1))
        return ZUL_ERROR(CString(), "@zulstr_CAudioParamInfo_load_FormatError Unsupported format (esize=%1, dtype=%2).",
                         CString::fromInt(elementSize), CString::fromInt(int32_t(dataType)));
    // Entries are appended below, so left-over ones would shift the names, limits and converters
    // against their components.
    converterNames.clear();
    minValues.clear();
    maxValues.clear();
    converters.clear();
    for (int e = 0; e < elementSize && !error; ++e) {
        CString path;
        double min = 0;
        double max = 0;
        error = stream.readString(path);
        if (!error)
            error = stream.readDouble(min);
        if (!error)
            error = stream.readDouble(max);
        // The three lists grow together, which keeps one index valid for all of them.
        if (!error) {
            converterNames.add(path);
            minValues.add(min);
            maxValues.add(max);
        }
    }
    // The stream carries only the names of the converters, so the shared tree has to contain them
    // before a record is loaded.
    if (!error)
        error = parseConverterNames();
    if (!error)
        error = loadDefaults(stream);
    return error;
}

// Reads what saveDefaults writes, after dropping the old rows and items together. isFloat decides
// the layout, so the data type has to be set before this runs.
CError* CAudioParamInfo::loadDefaults(CInputStream& stream)
{
    defaultGroups.clear();
    data.clear();
    int32_t groupCount = 0;
    CError* error = stream.readInt(groupCount);
    // Holds the items under the numbers used in the stream; readItemIds copies them into data,
    // where they get ids of their own.
    CAudioParamData stored;
    if (!error && !isFloat())
        error = stored.load(stream);
    // Groups are created as they arrive, so that a damaged count cannot make
    // the record take memory the stream does not hold.
    for (int32_t g = 0; g < groupCount && !error; ++g) {
        CAudioParamValueRow* row = defaultGroups.add(new CAudioParamValueRow);
        int32_t count = 0;
        error =
            row ? stream.readInt(count) : ZUL_ERROR(CString(), "@zulstr_CAudioParamInfo_load_NoMemory Out of memory.");
        // The read loops would not run for a negative count, so it would pass unnoticed as an
        // empty row.
        if (!error && count < 0)
            error = ZUL_ERROR(CString(), "@zulstr_CAudioParamInfo_load_CountError Invalid value count %1.",
                              CString::fromInt(count));
        if (!error)
            error = isFloat() ? readDoubles(stream, count, *row) : readItemIds(stream, count, stored, *row);
    }
    return error;
}

// Translates each id from the stream's numbering to that of data and stores the new ids in the
// row.
CError* CAudioParamInfo::readItemIds(CInputStream& stream, int32_t count, const CAudioParamData& stored,
                                     CAudioParamValueRow& row)
{
    CArray<double, 16> values;
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0;
        if (CError* error = stream.readInt(id))
            return error;
        int32_t copied = data.copyItem(id, stored);
        // A result of 0 means that the id names no item. The record is refused then, whereas
        // CAudioParamEvent::copyValues puts an empty item in its place.
        if (!copied)
            return ZUL_ERROR(CString(), "@zulstr_CAudioParamInfo_load_ItemError Default value names no item (id %1).",
                             CString::fromInt(id));
        values.add(copied);
    }
    row.assign(values.data(), values.count());
    return nullptr;
}

} // namespace zul
