#pragma once

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CString.h"
#include "UI/Controls/CurveEditor/CControlSurfaceStructs.h"

#include <cstdint>

namespace zul {

class CControlSurfaceBase;
class CError;
class CValueList;

// The curve editor's temporary sweep point: a band added at a ctrl press in
// the current audio group and in every group its value list names, dragged
// while the button is held and removed again, without an undo step, at the
// release.
struct CSSweep {
    // Binds the record to its editor: the temporary points' filter type, the
    // value list of the groups and the layer they go to.
    CError* init(CControlSurfaceBase* owner);
    // The audio groups that get a temporary point.
    void collectGroups();
    bool isRunning() const { return !tempPoints.isEmpty(); }
    // Whether a point is one of the temporary points.
    bool holds(const CSPointRef& ref) const;

    double bandwidth = 0.5;
    int32_t filterMode = -1;
    int32_t layer = 0;
    CMap<int32_t, CSPointRef> tempPoints;
    CSPointRef point;
    CArray<int32_t, 8> groups;
    CValueList* groupsList = nullptr;
    int32_t savedActiveLayer = -1;
    CString savedUnitsX;
    CString savedUnitsY;
    CControlSurfaceBase* editor = nullptr;
};

} // namespace zul
