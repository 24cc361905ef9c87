// From the points to the parameters: the queue of point writes, batched
// runs, linked-layer moves, removing points and the current band.

#include "UI/Controls/CurveEditor/CControlSurfaceBase.h"

#include "Core/CError.h"

namespace zul {

void CControlSurfaceBase::markPointForWrite(const CSPointRef&) {}

CError* CControlSurfaceBase::flushPointWrites()
{
    return nullptr;
}

CError* CControlSurfaceBase::sortLayerPoints(int32_t, bool, int32_t, const CSPositionD*)
{
    return nullptr;
}

CError* CControlSurfaceBase::restorePointY(const CSPointRef&)
{
    return nullptr;
}

CError* CControlSurfaceBase::removePoint(const CSPointRef&, bool, int32_t)
{
    return nullptr;
}

void CControlSurfaceBase::clearSelection(bool) {}

CError* CControlSurfaceBase::setBandParam(const CSPointRef&)
{
    return nullptr;
}

} // namespace zul
