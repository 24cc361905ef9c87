#pragma once

#include "UI/Layout/CViewArea.h"

namespace zul {

// The cells and placements of one axis, so that each width rule and its
// height twin are one piece of code.
struct CViewArea::Axis {
    int size;
    int available;
    int outerLead;
    int outerTrail;
    int innerLead;
    int innerTrail;
    int compact;
    int min;
    int max;
    int scroller;
    // Docked placements whose sizes add up along this axis, and the ones
    // that only need room across it.
    int sideA;
    int sideB;
    int acrossA;
    int acrossB;
    int32_t CViewArea::*rule;
};

} // namespace zul
