#pragma once

#include <cstdint>

namespace zul {

class CAudioParamData;
class CAudioParamValueBuffer;
class CError;
class CInputStream;
class COutputStream;

// One write of parameter values, built by the writer and passed by pointer for
// the duration of a call; it owns nothing. Every copy of a parameter's values
// (current, default, audio side, process bindings, UI listeners) is kept in
// step by applying the same changes to it.
struct CAudioParamValueChange {
    // The group of a redefinition: new format, values = the default elements.
    static constexpr int32_t kGroupDefinition = 9999;

    int32_t group = 0;
    int32_t first = 0;
    // Elements written (a redefinition: default elements).
    int32_t count = 0;
    // The group ends after the written elements.
    bool replace = false;
    // On whose behalf the change is made (the parameter itself for its own
    // definitions and resets); listeners compare it with themselves to skip
    // their own changes. Never serialised.
    const void* origin = nullptr;
    int32_t elementSize = 0;
    uint32_t dataType = 0;
    // The definition revision the writer saw; copies of another revision
    // ignore the change.
    uint32_t revision = 0;
    // count x elementSize doubles; string and raw values are identifiers of
    // items in items.
    const double* values = nullptr;
    const CAudioParamData* items = nullptr;

    bool isFloat() const { return dataType == 0; }
    bool isDefinition() const { return group == kGroupDefinition; }
    // count x elementSize, 0 for a negative count.
    int64_t valueCount() const { return count > 0 && elementSize > 0 ? int64_t(count) * elementSize : 0; }

    // The wire form: seven u32 fields, then the doubles, or for string and raw
    // data the identifiers 1..count followed by an item set holding exactly
    // those items.
    CError* write(COutputStream& stream) const;
    // Reads the wire form; values and items go into buffer, which change then
    // points into. The origin is left as it was. A change whose group, first
    // element, count or format is out of range is refused.
    static CError* read(CInputStream& stream, CAudioParamValueBuffer& buffer, CAudioParamValueChange& change);
};

} // namespace zul
