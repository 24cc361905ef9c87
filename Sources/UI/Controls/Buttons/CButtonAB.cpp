#include "UI/Controls/Buttons/CButtonAB.h"

#include "Core/CError.h"
#include "UI/Params/CUIParam.h"

#include <cmath>

namespace zul {

void CButtonAB::registerMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    ZUL_MESSAGE_HANDLER(info, CButtonAB, "copy-button-ready", onCopyButtonReady);
}

// The plug-in control is any object answering "on-ab" for now: the editor's
// plug-in control class is not part of this library.
CError* CButtonAB::init()
{
    if (CError* error = CButton::init())
        return ZUL_ERROR_PASS(error, fullName());
    // Without an A/B parameter child the button stays usable.
    m_missingAllowed = true;
    abStateParamId = registerUIParamName(CString(".ui-param-ab-state"));
    const CString copyName = resolveFullName(getAttrStringCopy(CString("copy-button-path")));
    findCopyButton(copyName);
    // The copy button usually comes later in the tree.
    if (!copyButton)
        listenObject(copyName, CString("view-ready"), CString("copy-button-ready"));
    return ZUL_ERROR_PASS(findObjectChecked(pluginControl, CString("ui.plugin-control")), fullName());
}

void CButtonAB::findCopyButton(const CString& name)
{
    copyButton = dynamic_cast<CButton*>(findObject(name));
}

CError* CButtonAB::initChilds()
{
    if (CError* error = CButton::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectChecked(labelsView, CString(".labels")))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectChecked(labelA, CString(".labels.a")))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectChecked(labelB, CString(".labels.b")))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(setABState(isStateA, false), fullName());
}

CError* CButtonAB::onCopyButtonReady()
{
    findCopyButton(resolveFullName(getAttrStringCopy(CString("copy-button-path"))));
    return ZUL_ERROR_PASS(setABState(isStateA, false), fullName());
}

// A failed swap changes nothing: the flag, the parameter and the labels
// keep showing the state the instance is still in.
CError* CButtonAB::setABState(bool stateA, bool notify)
{
    if (stateA != isStateA) {
        if (notify && pluginControl) {
            if (CError* error = pluginControl->runEvent(CString("on-ab")))
                return ZUL_ERROR_PASS(error, fullName());
        }
        isStateA = stateA;
        if (notify)
            writeABState();
    }
    return ZUL_ERROR_PASS(showABState(), fullName());
}

// Not a change transaction of its own: the swap is the undo history's.
void CButtonAB::writeABState()
{
    CUIParam* param = registeredParam(abStateParamId);
    if (!isRegistryMode() || !isUIParamsActive() || !param)
        return;
    CUIParamValue value;
    value[0] = isStateA ? 0.0 : 1.0;
    param->setValue(0, value, -1);
}

CError* CButtonAB::showABState()
{
    const CString state("b-state");
    for (CButton* button : {static_cast<CButton*>(this), copyButton}) {
        if (!button)
            continue;
        CError* error = isStateA ? button->unsetState(state, false) : button->setState(state, false);
        if (error)
            return ZUL_ERROR_PASS(error, fullName());
    }
    if (!labelA || !labelB)
        return nullptr;
    if (CError* error = labelA->setAttrString(CString("title"), CString(isStateA ? "[B]A[/B]" : "A"), true))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(labelB->setAttrString(CString("title"), CString(isStateA ? "B" : "[B]B[/B]"), true),
                          fullName());
}

// The switch comes before the release's own commands; a failed swap leaves
// the button pushed.
CError* CButtonAB::onMouseRelease(CAttrMap& attrs)
{
    if (CError* error = setABState(!isStateA, true))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(CButton::onMouseRelease(attrs), fullName());
}

// The letters move by a pixel down and right while the button is held.
CError* CButtonAB::updatePushedState(bool pushed)
{
    if (!labelsView)
        return nullptr;
    return ZUL_ERROR_PASS(labelsView->setAttrString(CString("inner-border"), CString(pushed ? "LT1" : "BR1"), true),
                          fullName());
}

// A change from elsewhere (the instance's state, another editor, a preset)
// moves the button without swapping again; 0.5 and -0.5 are B.
CError* CButtonAB::updateRegisteredParam(const CUIParamUpdateInfo& info)
{
    if (CError* error = CButton::updateRegisteredParam(info))
        return ZUL_ERROR_PASS(error, fullName());
    if (info.id != abStateParamId || !info.param)
        return nullptr;
    const bool stateA = std::round(info.param->getValue(0, -1)[0]) == 0;
    return ZUL_ERROR_PASS(setABState(stateA, false), fullName());
}

} // namespace zul
