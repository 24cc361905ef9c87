#pragma once

#include "Core/CString.h"

namespace zul {

// What a view shows: the active state names (ascending, joined by single
// spaces), the colour state its colour slots select and the image range it
// draws with. Looks are told apart by their names alone.
struct CViewLook {
    CString names;
    CString colorState;
    CString imageSetRange;
};

} // namespace zul
