#pragma once

#include "UI/Controls/CurveEditor/CControlSurfaceEvents.h"

namespace zul {

// The curve editor's drawing: the plot rectangle, the markers, segments,
// sliders and number labels built from the points, and the painting of a
// tile.
class CControlSurfaceVisual : public CControlSurfaceEvents {
public:
    CControlSurfaceVisual() = default;
    ~CControlSurfaceVisual() override = default;

    CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip) override;
    bool prepareDraw() override;
    void draw() override;
    CError* rebuildVisuals() override;

    void updatePlotRect();
    CError* updateHairlines();
};

} // namespace zul
