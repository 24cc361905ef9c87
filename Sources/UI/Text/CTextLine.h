#pragma once

#include "Core/Allocator.h"
#include "Core/CArray.h"
#include "UI/Text/CTextItem.h"

#include <cstdint>

namespace zul {

// Room for one item inline, growing to 2n + 1.
using CTextItemArray = CArray<CTextItem, 1>;

// One laid-out line of a paragraph, linked to its neighbours across the
// whole text.
class CTextLine : public CBlockAllocated {
public:
    CTextItemArray items;
    // Including the wrapper's line height modifier.
    double height = 0;
    CTextLine* next = nullptr;
    // Index in the displayed text of the line's first character.
    int32_t firstChar = 0;
    int32_t paragraph = 0;
    CTextLine* prev = nullptr;
    // Where the first item starts.
    double x = 0;
    // Rounded to whole pixels.
    double top = 0;
    // Added to every item's offsetY: the room a tall image takes above the
    // ascent.
    double shiftY = 0;
    double width = 0;
    // Extra advance after every space item of a justified line.
    double spaceExtra = 0;
};

} // namespace zul
