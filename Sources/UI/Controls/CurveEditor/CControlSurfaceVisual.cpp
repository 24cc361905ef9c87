#include "UI/Controls/CurveEditor/CControlSurfaceVisual.h"

#include "Core/CError.h"

namespace zul {

CError* CControlSurfaceVisual::handleViewAreaUpdate(const CRectD& total, const CRectD& clipRect)
{
    if (CError* error = CControlSurfaceEvents::handleViewAreaUpdate(total, clipRect))
        return ZUL_ERROR_PASS(error, fullName());
    updatePlotRect();
    if (CError* error = rebuildVisuals())
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(updateHairlines(), fullName());
}

// A selection made through a layer's selection parameter becomes the
// current point here, once per render pass.
bool CControlSurfaceVisual::prepareDraw()
{
    if (pendingCurrentPoint.layer >= 0) {
        const CSPointRef pending = pendingCurrentPoint;
        pendingCurrentPoint = CSPointRef();
        CError::logAndDelete(setCurrentPoint(pending));
        CError::logAndDelete(updateCursorReadout());
        CError::logAndDelete(publishCurrentGraphPoint(false));
    }
    if (isVisualsRebuildPending) {
        isVisualsRebuildPending = false;
        CError::logAndDelete(rebuildVisuals());
    }
    isPopupOpened = false;
    return CControlSurfaceEvents::prepareDraw();
}

void CControlSurfaceVisual::draw() {}

CError* CControlSurfaceVisual::rebuildVisuals()
{
    return nullptr;
}

void CControlSurfaceVisual::updatePlotRect()
{
    plotRect.x = 0;
    plotRect.y = 0;
    plotRect.width = lastTotal.width < 0.001 ? 0.001 : lastTotal.width;
    plotRect.height = lastTotal.height < 0.001 ? 0.001 : lastTotal.height;
}

CError* CControlSurfaceVisual::updateHairlines()
{
    return nullptr;
}

} // namespace zul
