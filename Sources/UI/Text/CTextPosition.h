#pragma once

#include <cstdint>

namespace zul {

// A caret or an end of the selection, on the line whose top is lineTop.
struct CTextPosition {
    // -1 for no position.
    double lineTop = -1;
    // Character index in the paragraph's displayed text.
    int32_t index = 0;
    double x = 0;
    // The x kept for moves to another line.
    double goalX = 0;
};

} // namespace zul
