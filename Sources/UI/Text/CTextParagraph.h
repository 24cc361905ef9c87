#pragma once

#include "Core/Allocator.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CStringList.h"
#include "UI/Text/CTextLine.h"

#include <cstdint>

namespace zul {

// One paragraph of a wrapped text: its stored text with markup and its lines.
class CTextParagraph : public CBlockAllocated {
public:
    // The action texts of the inline images; an item's action indexes them.
    CStringList actions;
    // The sum of the lines' heights.
    double height = 0;
    // The text given began with "[N/A]".
    uint8_t isDisabled = 0;
    CPtrArray<CTextLine> lines;
    double top = 0;
    // With markup, in the character width of the text given.
    CString text;
};

} // namespace zul
