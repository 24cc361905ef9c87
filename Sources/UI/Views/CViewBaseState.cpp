#include "UI/Views/CViewBaseState.h"

#include "Core/CError.h"

namespace zul {

CError* CViewBaseState::init()
{
    if (CError* error = CViewBasePlacement::init())
        return ZUL_ERROR_PASS(error, fullName());
    colorState = getAttrStringCopy(CString("color-state"));
    imageSetRange = getAttrStringCopy(CString("image-set-range"));
    return nullptr;
}

CError* CViewBaseState::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(applyStates(), fullName());
}

CString CViewBaseState::rendererName()
{
    CString window = rootPlacement ? rootPlacement->getAttrStringCopy(CString("window")) : CString();
    return window.isEmpty() ? window : resolveFullName(window);
}

CError* CViewBaseState::onSetState(CAttrMap&)
{
    return nullptr;
}

CError* CViewBaseState::onTimer()
{
    return nullptr;
}

CError* CViewBaseState::onUnsetState(CAttrMap&)
{
    return nullptr;
}

} // namespace zul
