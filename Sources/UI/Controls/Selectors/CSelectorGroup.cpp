/*
 * Shows and chooses a parameter group through a row of buttons, and lets the right mouse button
 * act on a second, opposite row. What the group selector reports runs through updateSelection or
 * onGroupChange into selectGroupIndex and selectButton with commit false, so it is shown but not
 * sent back; a commit goes on to selectGroup. The right-button handlers share rightPressIndex, the
 * button the press began on, and reach the other row through findOpposite.
 */
#include "UI/Controls/Selectors/CSelectorGroup.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "UI/Views/ViewLog.h"

namespace zul {

void CSelectorGroup::registerMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    registerSelectorMembers(info);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CSelectorGroup, "group-change", onGroupChange);
}

CError* CSelectorGroup::initChilds()
{
    if (CError* error = CSelector::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    // The field starts at 0, a real button; -1 means that no right press is held.
    rightPressIndex = -1;
    groupSelector.bind(this, CString("group-selector"), CString(), nullptr);
    groupSelector.setReportMissing(false);
    groupSelector.listenEvent(CString("group-change"), CString("group-change"));
    if (!groupSelector.resolve())
        return nullptr;
    return ZUL_ERROR_PASS(updateSelection(), fullName());
}

bool CSelectorGroup::buttonValue(CObject* button, int32_t& value)
{
    bool parsed = false;
    value = 0;
    if (button) {
        const CString title = button->getAttrStringCopy(CString("real-title"));
        // "Drums;3" gives 3, and so does a plain "3", since a text without ';' is all value.
        value = valuePart(title, CString(";")).toInt(0, &parsed);
    }
    return parsed;
}

CError* CSelectorGroup::updateSelection()
{
    CParamGroupSelector* groups = groupSelector.resolve();
    if (!groups)
        return nullptr;
    return ZUL_ERROR_PASS(selectGroupIndex(groups->currentGroupIndex(), false), fullName());
}

CError* CSelectorGroup::selectGroupIndex(int32_t group, bool commit)
{
    for (int32_t i = 0; i < buttons.count(); ++i) {
        int32_t value = 0;
        // The result is not checked: a button without a number counts as 0 and so matches group
        // -1.
        buttonValue(buttons[i], value);
        // Group 2 matches value 3; in 64 bits the + 1 cannot overflow at the largest group.
        if (int64_t(value) == int64_t(group) + 1)
            return ZUL_ERROR_PASS(selectButton(i, commit), fullName());
    }
    return nullptr;
}

CError* CSelectorGroup::selectButton(int32_t index, bool commit)
{
    const int32_t before = activeButton;
    if (CError* error = setActiveButton(index))
        return ZUL_ERROR_PASS(error, fullName());
    // Selecting the active button again asks the model for nothing.
    if (activeButton == before || !commit)
        return nullptr;
    CParamGroupSelector* groups = groupSelector.resolve();
    if (!groups)
        return nullptr;
    int32_t value = 0;
    const bool parsed = activeButton >= 0 && buttonValue(buttons[activeButton], value);
    // A button without a group number, or no button at all, names no group:
    // asking for group -1 would select nothing real.
    if (!parsed || value < 1)
        return nullptr;
    return ZUL_ERROR_PASS(groups->selectGroup(value - 1), fullName());
}

CError* CSelectorGroup::onGroupChange(CAttrMap& attrs)
{
    return ZUL_ERROR_PASS(selectGroupIndex(buttonIndexOf(attrs), false), fullName());
}

CSelectorGroup* CSelectorGroup::findOpposite()
{
    // A target found earlier counts only if resolving still gives that same object; otherwise this
    // call ends without a search or a log line.
    if (CSelectorGroup* known = oppositeGroup.lastTarget())
        return oppositeGroup.resolve() == known ? known : nullptr;
    const CString path = getAttrStringCopy(CString("group-selector-opposite"));
    if (path.isEmpty())
        return nullptr;
    oppositeGroup.bindPath(this, path, CString(), nullptr);
    oppositeGroup.setReportMissing(false);
    if (CSelectorGroup* found = oppositeGroup.resolve())
        return found;
    CString line("Opposite group selector not found: ");
    line.append(path);
    writeObjectLogLine(line, *this);
    return nullptr;
}

CError* CSelectorGroup::setOppositeTempPushed(int32_t index, bool on)
{
    CSelectorGroup* opposite = findOpposite();
    // Stops a message without an index (-1), and an index past the end when the opposite row is
    // shorter.
    if (!opposite || index < 0 || index >= opposite->buttons.count())
        return nullptr;
    return ZUL_ERROR_PASS(opposite->buttons[index]->setAttrInt(CString("is-temp-pushed"), on ? 1 : 0, true),
                          fullName());
}

CError* CSelectorGroup::onButtonPressedR(CAttrMap& attrs)
{
    rightPressIndex = buttonIndexOf(attrs);
    return ZUL_ERROR_PASS(setOppositeTempPushed(rightPressIndex, true), fullName());
}

CError* CSelectorGroup::onButtonEnter(CAttrMap& attrs)
{
    const int32_t index = buttonIndexOf(attrs);
    // Only coming back to the pressed button pushes again. With no press held and no index in the
    // message both are -1, hence the second test.
    if (index != rightPressIndex || index < 0)
        return nullptr;
    return ZUL_ERROR_PASS(setOppositeTempPushed(index, true), fullName());
}

CError* CSelectorGroup::onButtonExit(CAttrMap& attrs)
{
    const int32_t index = buttonIndexOf(attrs);
    // rightPressIndex is kept, so that dragging back over the button pushes its counterpart again.
    if (index != rightPressIndex || index < 0)
        return nullptr;
    return ZUL_ERROR_PASS(setOppositeTempPushed(index, false), fullName());
}

CError* CSelectorGroup::onButtonCancelledR(CAttrMap& attrs)
{
    // Ends the gesture, so that later enter and exit messages push nothing.
    rightPressIndex = -1;
    return ZUL_ERROR_PASS(setOppositeTempPushed(buttonIndexOf(attrs), false), fullName());
}

CError* CSelectorGroup::onButtonReleasedR(CAttrMap& attrs)
{
    const int32_t index = buttonIndexOf(attrs);
    rightPressIndex = -1;
    if (CError* error = setOppositeTempPushed(index, false))
        return ZUL_ERROR_PASS(error, fullName());
    // The call above has already searched; testing lastTarget first avoids resolving a target that
    // was never found.
    CSelectorGroup* opposite = oppositeGroup.lastTarget() ? oppositeGroup.resolve() : nullptr;
    if (!opposite)
        return nullptr;
    return ZUL_ERROR_PASS(opposite->selectButton(index, true), fullName());
}

} // namespace zul
