#pragma once

#include "Audio/Params/CAudioParamData.h"
#include "Audio/Params/CAudioParamValueRow.h"
#include "Core/CArray.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CStringList.h"

#include <cstdint>

namespace zul {

class CAudioParamConverter;
class CError;
class CInputStream;
class COutputStream;

// The definition of an audio parameter: how many doubles make one value, what
// they mean, how each element converts (one converter per element), each
// element's range, the default values per group and five flags. A parameter
// copies the record of its definition node; clients receive it saved.
class CAudioParamInfo {
public:
    static constexpr uint32_t kDataFloat = 0;
    static constexpr uint32_t kDataString = 1;
    static constexpr uint32_t kDataRaw = 2;
    // The range of string and raw elements: identifiers 0 to 2^23.
    static constexpr double kItemIdRangeMax = 8388608.0;
    // The channel groups of an instance at most: the groups that a
    // parameter holds unless it is single-group.
    static constexpr int32_t kMaxChannelGroups = 8;

    CAudioParamInfo() = default;
    CAudioParamInfo(const CAudioParamInfo& other) { assign(other); }
    CAudioParamInfo& operator=(const CAudioParamInfo& other)
    {
        assign(other);
        return *this;
    }

    // Looks every converter name up in the shared tree, appending to
    // converters (which the caller leaves empty).
    CError* parseConverterNames();
    // The per-element minima and maxima, from texts of space-separated
    // numbers read by each element's converter.
    CError* convertMinMaxValues(const CString& minText, const CString& maxText);
    // Groups separated by ';', values by ',', and (element size above 1) the
    // elements of a value by single spaces.
    CError* parseDefValues(const CString& text);
    // Stores one default element; false when the token is refused.
    bool setDefValue(const CString& token, int group, int value, int element);

    CError* save(COutputStream& stream) const;
    CError* load(CInputStream& stream);
    // Copies every field; converters are shared, names, defaults and items
    // copied deeply.
    void assign(const CAudioParamInfo& other);

    bool isFloat() const { return dataType == kDataFloat; }
    // The shape of the values the definition allows: groups, and elements
    // per group (0: no bound of its own).
    int32_t groupLimit() const { return isSingleGroup ? 1 : kMaxChannelGroups; }
    int32_t elementLimit() const { return maxElements; }
    // 0 for an element the record does not have.
    double minValue(int element) const { return element >= 0 && element < minValues.count() ? minValues[element] : 0; }
    double maxValue(int element) const { return element >= 0 && element < maxValues.count() ? maxValues[element] : 0; }
    // Null for an element without a resolved converter.
    CAudioParamConverter* converter(int element) const
    {
        return element >= 0 && element < converters.count() ? converters[element] : nullptr;
    }

    bool isDefined = false;
    int32_t elementSize = 0;
    uint32_t dataType = kDataFloat;
    uint32_t revision = 0;
    bool isGlobal = false;
    bool isStorable = false;
    // Written to presets only when the preset operation includes persistent
    // parameters.
    bool isPersistent = false;
    bool isDiscrete = false;
    bool isSingleGroup = false;
    // Elements a group may hold (attribute max-elements); 0 for no bound
    // beyond the storage's. Read from the definition node only: the record's
    // stored form does not carry it.
    int32_t maxElements = 0;
    CString visualName;
    // Full name of the definition object.
    CString name;
    // Object path of a registry, looked up when a parameter binds it.
    CString registryName;
    CStringList converterNames;
    // Not owned: converters live in the shared tree.
    CArray<CAudioParamConverter*> converters;
    CArray<double, 4> maxValues;
    CArray<double, 4> minValues;
    CPtrArray<CAudioParamValueRow> defaultGroups;
    // The items that string and raw default values name.
    CAudioParamData data;

private:
    CError* convertLimits(const CString& text, bool maxima);
    CError* saveDefaults(COutputStream& stream) const;
    CError* loadBody(CInputStream& stream);
    CError* loadDefaults(CInputStream& stream);
    // Clones the stored items that count identifiers name into data.
    CError* readItemIds(CInputStream& stream, int32_t count, const CAudioParamData& stored, CAudioParamValueRow& row);
};

} // namespace zul
