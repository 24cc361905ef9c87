#pragma once

#include "Core/CString.h"

namespace zul {

// One timed animation of a view attribute (opacity, width or height) on the
// render clock, eased by a cosine from fromValue to toValue.
struct CViewMorph {
    CString attribute;
    double value = 0.0;
    bool isFinished = true;
    bool isPercent = false;
    bool isTargetPercent = false;
    double fromValue = 0.0;
    double toValue = 0.0;
    double startTime = 0.0;
    double endTime = 0.0;
};

} // namespace zul
