// Hit testing of markers and segments, hovering, and the selection with its
// sets kept per selection key.

#include "UI/Controls/CurveEditor/CControlSurfaceBase.h"

#include "Core/CError.h"

namespace zul {

int32_t CControlSurfaceBase::findPointAt(double, double, bool)
{
    return -1;
}

int32_t CControlSurfaceBase::findSegmentAt(double, double, bool)
{
    return -1;
}

bool CControlSurfaceBase::isOverSelectedPoint(double, double)
{
    return false;
}

void CControlSurfaceBase::updateHover(double, double) {}

bool CControlSurfaceBase::isInSelectionRect(double, double)
{
    return false;
}

CError* CControlSurfaceBase::selectAt(double, double, bool, bool)
{
    return nullptr;
}

void CControlSurfaceBase::addToSelection(const CSPointRef& ref, bool mark)
{
    if (selectionList.indexOf(ref) < 0)
        selectionList.add(ref);
    const int marked = markedList.indexOf(ref);
    if (mark && marked < 0)
        markedList.add(ref);
    else if (!mark && marked >= 0)
        markedList.removeAt(marked);
}

CError* CControlSurfaceBase::selectNeighbourPoint(int32_t)
{
    return nullptr;
}

CError* CControlSurfaceBase::publishCurrentGraphPoint(bool)
{
    return nullptr;
}

void CControlSurfaceBase::switchSelectionSet() {}

} // namespace zul
