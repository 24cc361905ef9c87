#pragma once

#include "Core/Allocator.h"
#include "Core/CStringList.h"
#include "UI/Text/CTextPosition.h"

#include <cstdint>

namespace zul {

// A snapshot of a wrapped text for undo: the caret and every paragraph's
// stored text.
class CTextUndoState : public CBlockAllocated {
public:
    double lineTop = CTextPosition::kNoLine;
    int32_t index = 0;
    double x = 0;
    double goalX = 0;
    // The caret line counted from the first line of the text (0 = first).
    int32_t lineNumber = 0;
    CStringList texts;
};

} // namespace zul
