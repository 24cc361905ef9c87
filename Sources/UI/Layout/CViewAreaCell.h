#pragma once

#include <cstdint>

namespace zul {

class CViewArea;

// One slot of the layout store. Programs of up to 12 units and up to 4
// dependants stay in the record; longer ones take a framework block. The
// record never moves, so the pointers may point into it.
struct CViewAreaCell {
    static constexpr int kInlineUnits = 12;
    static constexpr int kInlineDependants = 4;

    uint16_t programInline[kInlineUnits];
    uint16_t* program;
    uint32_t programCapacity;
    uint32_t programLength; // 0: a plain value
    CViewArea* owner;
    uint16_t nextFree;
    float value;
    uint32_t dependantCount;
    uint16_t dependantsInline[kInlineDependants];
    uint16_t* dependants; // cells whose programs read this one, in link order
    uint32_t dependantCapacity;
};

} // namespace zul
