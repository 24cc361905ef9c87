#pragma once

#include "UI/Controls/CurveEditor/CControlSurfaceVisual.h"

namespace zul {

class CClassInfo;

// Tag ui:control-surface: the EQ curve editor, on which every band of the
// equalizer is a control point of one of its layers (ui:control-surface-layer
// children). Its points mirror the layers' UI parameters; every edit goes
// back to them, one undo step per gesture.
class CControlSurface : public CControlSurfaceVisual {
public:
    CControlSurface() = default;
    ~CControlSurface() override = default;

    static void declareMembers(CClassInfo* info) { registerMembers(info); }
};

} // namespace zul
