/*
 * Binds a text view to one element of a UI parameter and carries typed text, drags and wheel steps
 * back to it. init makes the parameter child and, on request, the controller child;
 * performRegisterUIParam supplies boundParam, and initChilds applies the "element" attribute.
 * attrElement and updateParamState both rebuild the title from the parameter, with the default
 * text in place of an empty one. commitText goes the other way, and pointer events reach the
 * controller before CTextView handles them.
 */
#include "UI/Controls/Values/CReadOut.h"

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "UI/Controls/Values/CUIParamController.h"
#include "UI/Params/CUIParam.h"
#include "UI/Text/CTextParagraph.h"
#include "UI/Text/CTextWrapper.h"

namespace zul {

namespace {

void setText(CAttrMap& attrs, const char* name, const CString& text)
{
    if (CAttrValue* slot = attrs.findOrInsert(name))
        slot->setFromCString(text);
}

} // namespace

void CReadOut::registerMembers(CClassInfo* info)
{
    CTextView::registerMembers(info);
    ZUL_ATTR_HANDLER(info, CReadOut, "element", attrElement);
}

CError* CReadOut::init()
{
    if (CError* error = CTextView::init())
        return ZUL_ERROR_PASS(error, fullName());
    // -1 means no element yet. It differs from the default index 0, so attrElement does not take
    // the first setting for a repeat and skip it.
    elementIndex = -1;
    return ZUL_ERROR_PASS(createParamChildren(), fullName());
}

CError* CReadOut::createParamChildren()
{
    const CString bridge = getAttrStringCopy(CString("bridge"));
    const CString groupSelector = getAttrStringCopy(CString("group-selector"));
    const CString sharedAttribute = getAttrStringCopy(CString("shared-attribute"));
    isSharedAttribute = !sharedAttribute.isEmpty();
    // With neither source no parameter child is made; as long as boundParam is null, commitText
    // then simply keeps the typed text as the title.
    if (bridge.isEmpty() && sharedAttribute.isEmpty())
        return nullptr;
    CAttrMap attrs;
    setText(attrs, "bridge", bridge);
    setText(attrs, "group-selector", groupSelector);
    setText(attrs, "shared-attribute", sharedAttribute);
    const CString sharedName = getAttrStringCopy(CString("shared-attribute-name"));
    if (!sharedName.isEmpty()) {
        CString reference("{*/");
        reference.append(sharedAttribute).append(" ").append(sharedName).append("}");
        setText(attrs, "shared-attribute-value", reference);
    }
    CUIParam* param = nullptr;
    if (CError* error =
            createChild(param, getAttrStringCopy(CString("ui-param-tag")), CString("ui-param"), true, &attrs, nullptr))
        return error;
    // Must follow the parameter child, whose full name the controller gets as its "ui-param".
    if (getAttrBool(CString("needs-ui-param-controller"), false))
        createController(param->fullName());
    return nullptr;
}

// Without a controller the readout still shows and takes typed values, so
// a failure only goes to the log.
void CReadOut::createController(const CString& paramName)
{
    CAttrMap attrs;
    setText(attrs, "ui-param", paramName);
    CObject* made = nullptr;
    CError* error = createChild(made, getAttrStringCopy(CString("ui-param-controller-tag")),
                                CString("ui-param-controller"), true, &attrs, nullptr);
    if (error) {
        CError::logAndDelete(error);
        return;
    }
    // Null if the template made another type; the pointer handlers test for that and leave the
    // event to the text view alone.
    controller = dynamic_cast<CUIParamController*>(made);
}

CError* CReadOut::initChilds()
{
    if (CError* error = CTextView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    // Reads the attribute again, because attrElement drops a value that arrives while no parameter
    // is bound.
    CAttrValue element;
    element.setInt(getAttrInt(CString("element"), 0));
    return ZUL_ERROR_PASS(attrElement(element), fullName());
}

CError* CReadOut::attrElement(CAttrValue& value)
{
    if (!boundParam)
        return nullptr;
    int32_t index = 0;
    if (!value.readInt(index))
        index = 0;
    if (index == elementIndex)
        return nullptr;
    // Stored before the two calls below, which both read elementIndex.
    elementIndex = index;
    if (CError* error = applyDisabledState())
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(updateParamState(boundParam, 0, 0), fullName());
}

// Derives the state afresh from the parameter and the index, so it can be called after either of
// them changes, in any order.
CError* CReadOut::applyDisabledState()
{
    const bool active = boundParam && boundParam->isActive();
    return setDisabled(!active || elementIndex < 0);
}

void CReadOut::performRegisterUIParam(CUIParam* param)
{
    boundParam = param;
}

void CReadOut::performActivateUIParam(CUIParam* param)
{
    if (param == boundParam)
        CError::logAndDelete(applyDisabledState());
}

// The same work as on activation: applyDisabledState asks the parameter whether it is active, not
// which callback ran.
void CReadOut::performDeactivateUIParam(CUIParam* param)
{
    performActivateUIParam(param);
}

CString CReadOut::currentValueText()
{
    CString text;
    if (boundParam && elementIndex >= 0)
        boundParam->getValueText(elementIndex, text, -1, -1);
    return text;
}

CString CReadOut::defaultValue()
{
    return getAttrStringCopy(CString("default-value"));
}

// Value texts are shown as they stand: a text such as an instance name the
// user typed is never read as an attribute reference.
CError* CReadOut::showTitle(const CString& text)
{
    return setAttrStringLiteral(CString("title"), text, true);
}

// Ignores which elements changed and rereads its own, so attrElement can call it with 0, 0 to
// force a refresh.
CError* CReadOut::updateParamState(CUIParam*, int32_t, int32_t)
{
    CString text = currentValueText();
    if (text.isEmpty())
        text = defaultValue();
    displayText = text;
    return ZUL_ERROR_PASS(showTitle(text), fullName());
}

// A text of blanks alone changes nothing: typed into the parameter, the
// default text ("?") would only be parsed into some value.
CError* CReadOut::commitText()
{
    // Taken before showTitle replaces the title, which would otherwise put the old value in place
    // of the typed text.
    const CString typed = wrapper ? wrapper->getParagraph(0).text.trim() : CString();
    if (boundParam) {
        const CString current = currentValueText().trim();
        // The title goes back to the parameter's present text first. If the parameter does not
        // take the typed text, the readout still shows the value that holds.
        if (CError* error = showTitle(current.isEmpty() ? defaultValue() : current))
            return ZUL_ERROR_PASS(error, fullName());
        // Unchanged text opens no change, so leaving the field without an edit adds no undo step.
        if (elementIndex >= 0 && !typed.isEmpty() && typed != current) {
            boundParam->beginChange(false, -1, nullptr);
            boundParam->setValueText(elementIndex, typed);
            boundParam->endChange();
        }
    } else if (!isSharedAttribute) {
        if (CError* error = showTitle(typed))
            return ZUL_ERROR_PASS(error, fullName());
    }
    // Sent after every commit that gets this far, even when the value stayed the same.
    return ZUL_ERROR_PASS(sendEvent(CString("text-changed"), false), fullName());
}

// ---- pointer: the controller first, then the text view's own handling

CError* CReadOut::onMouseMove(CAttrMap& attrs)
{
    if (controller)
        controller->dragMove(attrs.boolAt("is-shift"), false, true);
    return ZUL_ERROR_PASS(CTextView::onMouseMove(attrs), fullName());
}

CError* CReadOut::onMousePress(CAttrMap& attrs)
{
    // Relative mode with a count of 1: the drag moves only the shown element, starting from its
    // present value.
    if (controller)
        controller->beginGesture(CUIParamController::kModeRelative, elementIndex, 1, nullptr);
    return ZUL_ERROR_PASS(CTextView::onMousePress(attrs), fullName());
}

CError* CReadOut::onMouseRelease(CAttrMap& attrs)
{
    if (controller)
        controller->endGesture();
    return ZUL_ERROR_PASS(CTextView::onMouseRelease(attrs), fullName());
}

CError* CReadOut::onMouseWheel(CAttrMap& attrs)
{
    if (controller)
        controller->wheelStep(attrs.doubleAt("delta"), elementIndex, 1, attrs.boolAt("is-shift"));
    return ZUL_ERROR_PASS(CTextView::onMouseWheel(attrs), fullName());
}

} // namespace zul
