#include "UI/Controls/Selectors/CSelector.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"

namespace zul {

void CSelector::registerSelectorMembers(CClassInfo* info)
{
    ZUL_ATTR_HANDLER(info, CSelector, "active-button", attrActiveButton);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CSelector, "button-released", onButtonReleased);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CSelector, "button-enter", onButtonEnter);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CSelector, "button-exit", onButtonExit);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CSelector, "button-cancelled-r", onButtonCancelledR);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CSelector, "button-pressed-r", onButtonPressedR);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CSelector, "button-released-r", onButtonReleasedR);
    ZUL_MESSAGE_HANDLER(info, CSelector, "rebuild-buttons", onRebuildButtons);
}

CError* CSelector::initChilds()
{
    if (CError* error = CView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    separator = getAttrStringCopy(CString("separator-char"));
    titleList.bind(this, CString("button-title-list"), CString(), nullptr);
    titleList.setReportMissing(true);
    titleList.listenEvent(CString("values-changed"), CString("rebuild-buttons"));
    titleList.resolve();
    CAttrValue active;
    active.setInt(getAttrInt(CString("active-button"), 0));
    return ZUL_ERROR_PASS(attrActiveButton(active), fullName());
}

CError* CSelector::applyActiveIndex(int32_t index)
{
    if (index == activeButton)
        return nullptr;
    activeButton = -1;
    for (int32_t i = 0; i < buttons.count(); ++i) {
        const bool isActive = i == index;
        if (isActive)
            activeButton = index;
        if (CError* error = buttons[i]->setAttrInt(CString("is-active"), isActive ? 1 : 0, true))
            return ZUL_ERROR_PASS(error, fullName());
    }
    return nullptr;
}

CError* CSelector::syncActiveButton()
{
    return ZUL_ERROR_PASS(selectButton(activeButton, false), fullName());
}

CError* CSelector::attrActiveButton(CAttrValue& value)
{
    int32_t index = 0;
    return ZUL_ERROR_PASS(selectButton(value.readInt(index) ? index : 0, false), fullName());
}

CError* CSelector::onButtonReleased(CAttrMap& attrs)
{
    int32_t index = -1;
    CAttrValue* value = attrs.findValue(CString("index"));
    if (!value || !value->readInt(index))
        index = -1;
    return ZUL_ERROR_PASS(selectButton(index, true), fullName());
}

// Hover and right-button messages mean something only to the group
// selector; the others accept them and do nothing.
CError* CSelector::onButtonEnter(CAttrMap&)
{
    return nullptr;
}

CError* CSelector::onButtonExit(CAttrMap&)
{
    return nullptr;
}

CError* CSelector::onButtonCancelledR(CAttrMap&)
{
    return nullptr;
}

CError* CSelector::onButtonPressedR(CAttrMap&)
{
    return nullptr;
}

CError* CSelector::onButtonReleasedR(CAttrMap&)
{
    return nullptr;
}

CError* CSelector::onRebuildButtons()
{
    return ZUL_ERROR_PASS(rebuildButtons(), fullName());
}

// The buttons are built from the title list by the selector bodies; until
// then a rebuild only brings the active button in line.
CError* CSelector::rebuildButtons()
{
    return ZUL_ERROR_PASS(syncActiveButton(), fullName());
}

} // namespace zul
