#pragma once

#include "Core/CString.h"

#include <cstdint>

namespace zul {

// A preset or bank asked from the audio side and not yet answered. The
// target of a store request (bank and preset) is taken when the request is
// made: the lists may be re-read or reselected before the answer comes.
struct CPresetRequest {
    bool savePresetFile = false;
    bool saveBankFile = false;
    bool storeInBank = false;
    bool insert = false;
    bool replace = false;
    bool setDefault = false;
    CString path;
    int32_t bankIndex = 0;
    // The selected preset row when the request was made (-1: none).
    int32_t presetIndex = -1;
    // For replace: the name of that preset then, which must still be its
    // name when the answer arrives.
    CString presetName;
};

} // namespace zul
