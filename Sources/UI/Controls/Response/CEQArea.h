#pragma once

#include "Core/CString.h"

#include <cstdint>

namespace zul {

class CTextView;

// One coloured frequency area of the EQ areas view: its values from the
// area parameters, its clip and its label (a child of the view).
struct CEQArea {
    // Index of the view clip of the rectangle; -1 before the first layout.
    int32_t clip = -1;
    int32_t colorSlot = 0;
    // "/" and the swatch's colour text: absolute in the palette.
    CString colorName;
    double highFreq = 0.0;
    double lowFreq = 0.0;
    // Fractions of the view height.
    double height = 0.0;
    bool enabled = false;
    CTextView* label = nullptr;
    CString title;
    // From the view's bottom edge to the rectangle's.
    double vertPos = 0.0;
};

} // namespace zul
