#include "UI/Controls/CFrame.h"

#include "Core/CError.h"

namespace zul {

CError* CFrame::init()
{
    if (CError* error = CView::init())
        return ZUL_ERROR_PASS(error, fullName());
    hasBorders = getAttrBool(CString("has-borders"), false);
    isFixedFrame = getAttrBool(CString("is-fixed-frame"), false);
    return nullptr;
}

} // namespace zul
