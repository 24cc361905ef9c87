// The cursor-position readout: the curpos-* attributes the skin shows.

#include "UI/Controls/CurveEditor/CControlSurfaceBase.h"

#include "Core/CError.h"

namespace zul {

CError* CControlSurfaceBase::updateCursorReadout()
{
    return nullptr;
}

bool CControlSurfaceBase::getActivePointPosition(double& x, double& y)
{
    x = y = 0;
    return false;
}

double CControlSurfaceBase::projectOntoSegment(double, double, const CSSegment&, double& x, double& y)
{
    x = y = 0;
    return 0;
}

void CControlSurfaceBase::formatNoteName(double, CString& name, int32_t& cents)
{
    name = CString();
    cents = 0;
}

} // namespace zul
