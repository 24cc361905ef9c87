#pragma once

#include "Core/CString.h"

#include <cstdint>

namespace zul {

class CSpectrum;

// One source a spectrum container shows: the instance's own spectrum, its
// underlay, an imported export slot or a static snapshot, with the views
// made for it (children of the container, released through it).
struct CSpectrumEntry {
    int32_t colorIndex = 0;
    double gainShift = 0.0;
    CString groupSelector;
    bool enabled = false;
    bool isStatic = false;
    CSpectrum* spectrum = nullptr;
    CSpectrum* extraSpectrum = nullptr;
    // The export slot the views were made with: their slot is fixed at
    // creation, so a new slot means new views.
    int32_t builtSlot = 0;
    // -1 is the instance's own data.
    int32_t exportSlot = -1;
    // Empty: no second view of the extra visualisation.
    CString extraVizName;
};

} // namespace zul
