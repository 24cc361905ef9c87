#pragma once

#include <cstdint>

namespace zul {

// How one field of an interface message is encoded (all little-endian, no
// padding): 32-bit integers, a bool as 1 or 0 in 32 bits, an IEEE binary64,
// a persisted string, or a u32 count followed by that many strings.
enum class CAudioInterfaceField : uint8_t { kU32, kI32, kBool, kF64, kString, kStringList };

// The fixed fields of one message type after its u32 type, in order. A
// record (value change, parameter information, preset, bank, visualisation
// batch, slot names) may follow them; its own reader and writer handle it.
struct CAudioInterfaceMessageLayout {
    static constexpr int kMaxFields = 5;

    uint32_t type;
    const char* name;
    int8_t fieldCount;
    CAudioInterfaceField fields[kMaxFields];
    bool hasRecord;

    // The layout of a type, or null for a type outside 0..41.
    static const CAudioInterfaceMessageLayout* find(uint32_t type);
};

} // namespace zul
