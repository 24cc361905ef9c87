#pragma once

#include <cstdint>
#include <limits>

namespace zul {

// A caret or an end of the selection, on the line whose top is lineTop.
struct CTextPosition {
    // The lineTop of no position. No line has it: a vertically centred
    // column taller than its view has lines above 0, any of which may hold
    // a position.
    static constexpr double kNoLine = -std::numeric_limits<double>::infinity();

    bool hasLineTop() const { return lineTop != kNoLine; }

    double lineTop = kNoLine;
    // Character index in the paragraph's displayed text.
    int32_t index = 0;
    double x = 0;
    // The x kept for moves to another line.
    double goalX = 0;
};

} // namespace zul
