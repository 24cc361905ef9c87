#include "UI/Controls/CurveEditor/CControlSurfaceSweep.h"

#include "Core/CError.h"
#include "UI/Controls/CurveEditor/CControlSurfaceBase.h"
#include "UI/Params/CValueList.h"

namespace zul {

CError* CSSweep::init(CControlSurfaceBase* owner)
{
    editor = owner;
    filterMode = owner->getAttrInt(CString("temp-point-filter-mode"), 0);
    if (filterMode != -1) {
        if (CError* error = owner->findObjectByAttr(groupsList, CString("temp-point-audio-groups"), true))
            return ZUL_ERROR_PASS(error, owner->fullName());
    }
    const int32_t named = owner->findLayerByName(owner->getAttrStringCopy(CString("temp-point-layer-name")));
    if (named >= 0)
        layer = named;
    return nullptr;
}

void CSSweep::collectGroups()
{
    groups.clear();
}

bool CSSweep::holds(const CSPointRef& ref) const
{
    for (auto it = tempPoints.begin(); it != tempPoints.end(); ++it)
        if (it.value() == ref)
            return true;
    return false;
}

CError* CControlSurfaceBase::beginSweep(double, double)
{
    return nullptr;
}

CError* CControlSurfaceBase::commitSweep()
{
    return nullptr;
}

} // namespace zul
