/*
 * Builds a row of buttons from a bound title list, or from a plain count, and keeps one of them
 * active. Each button gets commands that send its events back to the selector as messages, with
 * the button's index in a parameter child. Released buttons, the "active-button" attribute and
 * rebuilds all end in selectButton, whose second argument is true for a new choice and false when
 * a known index is only applied. When the list's values change, the buttons are made anew and the
 * choice is kept only if its value is still at the same index.
 */
#include "UI/Controls/Selectors/CSelector.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CStringList.h"

namespace zul {

namespace {

// The button event, the message it runs on the selector, and the command's
// name, in the order the commands are made.
struct SelectorCommandRow {
    const char* name;
    const char* onEvent;
    const char* runEvent;
};

// The message names in the third column must match those in registerSelectorMembers, or the
// button's event finds no handler there.
const SelectorCommandRow kSelectorCommandRows[] = {
    {"cmd-release", "mouse-release", "button-released"},  {"cmd-cancel", "mouse-cancel-r", "button-cancelled-r"},
    {"cmd-press-r", "mouse-press-r", "button-pressed-r"}, {"cmd-release-r", "mouse-release-r", "button-released-r"},
    {"cmd-enter", "mouse-enter", "button-enter"},         {"cmd-exit", "mouse-exit", "button-exit"},
};

// An empty attribute adds no key, so the button is not handed an empty height, color or border.
void copyIfSet(CObject& from, const char* name, const char* to, CAttrMap& attrs)
{
    const CString text = from.getAttrStringCopy(CString(name));
    if (!text.isEmpty())
        attrs.findOrInsert(to)->setFromCString(text);
}

} // namespace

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

// The order matters: buildButtons needs the separator and the title list, and the active index can
// be applied only once there are buttons to mark.
CError* CSelector::initChilds()
{
    if (CError* error = CView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    separator = getAttrStringCopy(CString("separator-char"));
    // A selector without a list is an ordinary case: no log line for it.
    titleList.bind(this, CString("button-title-list"), CString(), nullptr);
    titleList.setReportMissing(false);
    titleList.listenEvent(CString("values-changed"), CString("rebuild-buttons"));
    titleList.resolve();
    if (CError* error = buildButtons())
        return ZUL_ERROR_PASS(error, fullName());
    // Without an "active-button" attribute of its own, the selector starts with the first button.
    CAttrValue noIndex;
    noIndex.setInt(0);
    CAttrValue active = ownValueOr("active-button", noIndex);
    return ZUL_ERROR_PASS(attrActiveButton(active), fullName());
}

CAttrValue CSelector::ownValueOr(const char* name, const CAttrValue& fallback)
{
    CAttrValue* own = attrs().findValue(CString(name));
    return own ? *own : fallback;
}

// Splits at the last separator: with "|", the text "A|B|3" has the title "A|B" and the value "3".
// Text without a separator serves whole as both title and value.
CString CSelector::titlePart(const CString& text, const CString& separator)
{
    const int at = lastOccurrence(text, separator);
    return at < 0 ? text : text.mid(0, at);
}

CString CSelector::valuePart(const CString& text, const CString& separator)
{
    const int at = lastOccurrence(text, separator);
    // Skips one character after the match position, which fits a separator of a single character.
    return at < 0 ? text : text.mid(at + 1);
}

CError* CSelector::buildButtons()
{
    CString oldActiveTitle;
    // The title is copied now because the button holding it is released below; the end of the
    // method compares it with the new one.
    if (activeButton >= 0 && activeButton < buttons.count())
        oldActiveTitle = buttons[activeButton]->getAttrStringCopy(CString("real-title"));
    for (int i = 0; i < buttons.count(); ++i)
        buttons[i]->releaseBridged();
    buttons.clear();

    int32_t count = getAttrInt(CString("button-count"), 0);
    CStringList titles;
    // A list that is found overrides "button-count" even when it is empty, which leaves the
    // selector without buttons.
    if (CValueList* list = titleList.resolve()) {
        titles = list->texts();
        count = titles.count();
    }
    // One map serves all the buttons: the shared values are set once here, and buildButton
    // overwrites the three that differ for each button.
    CAttrMap buttonAttrs;
    buttonAttrs.findOrInsert("placement")->setFromChars("left");
    buttonAttrs.findOrInsert("width")->setFromCString(getAttrStringCopy(CString("button-width")));
    copyIfSet(*this, "button-height", "height", buttonAttrs);
    copyIfSet(*this, "button-color", "color", buttonAttrs);
    copyIfSet(*this, "button-inner-border", "inner-border", buttonAttrs);
    buttonAttrs.findOrInsert("is-right-click-allowed")
        ->setInt(getAttrBool(CString("is-right-click-allowed"), false) ? 1 : 0);

    // The list grows with every button made, so that after a failure it
    // names only buttons that exist.
    for (int32_t i = 0; i < count; ++i) {
        if (CError* error = buildButton(i, titles, buttonAttrs))
            return ZUL_ERROR_PASS(error, fullName());
    }
    if (CError* error = updatePlacement())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = updateSelection())
        return ZUL_ERROR_PASS(error, fullName());
    // There is nothing to compare if no button is active now or none with a title was active
    // before.
    if (activeButton < 0 || activeButton >= buttons.count() || oldActiveTitle.isEmpty())
        return nullptr;
    const CString newActiveTitle = buttons[activeButton]->getAttrStringCopy(CString("real-title"));
    // Only the values are compared. Going from "Low|1" to "Small|1" at the active index keeps the
    // choice, while "Low|2" there resets it, even if the value 1 has moved to another index.
    if (valuePart(newActiveTitle, separator) == valuePart(oldActiveTitle, separator))
        return nullptr;
    // What the active button stood for is gone: the first one becomes the
    // choice, and the model follows.
    activeButton = -2;
    // setActiveButton ignores an index equal to the current one. No button has the index -2, so
    // button 0 counts as a change even if it was active before.
    return ZUL_ERROR_PASS(selectButton(0, true), fullName());
}

CError* CSelector::buildButton(int32_t index, const CStringList& titles, CAttrMap& attrs)
{
    const bool hasText = index < titles.count();
    // An index past the titles shows "?", as does every button made from a plain count.
    const CString realTitle = hasText ? *titles[index] : CString("?");
    attrs.findOrInsert("is-active")->setInt(index == activeButton ? 1 : 0);
    // The full text is kept beside the shown title because buildButtons later takes the value part
    // from it.
    attrs.findOrInsert("real-title")->setFromCString(realTitle);
    attrs.findOrInsert("title")->setFromCString(hasText ? titlePart(realTitle, separator) : realTitle);
    CObject* button = nullptr;
    CError* error =
        createChild(button, getAttrStringCopy(CString("button-tag")), CString("button"), true, &attrs, nullptr);
    // Added before the error is checked, so a button that came back along with an error is still
    // released by the next rebuild.
    if (button)
        buttons.add(button);
    if (!error && button)
        error = addButtonCommands(*button, index);
    return ZUL_ERROR_PASS(error, fullName());
}

// The parameter child holds the index that buttonIndexOf reads back when a command's message
// arrives. All the commands share it, and they name both it and the selector by full name.
CError* CSelector::addButtonCommands(CObject& button, int32_t index)
{
    CAttrMap paramAttrs;
    paramAttrs.findOrInsert("index")->setInt(index);
    CObject* params = nullptr;
    if (CError* error = button.createChild(params, getAttrStringCopy(CString("run-event-params-tag")),
                                           CString("run-event-params"), true, &paramAttrs, nullptr))
        return ZUL_ERROR_PASS(error, fullName());
    const CString commandTag = getAttrStringCopy(CString("view-command-tag"));
    CAttrMap commandAttrs;
    commandAttrs.findOrInsert("run-event-target")->setFromCString(fullName());
    commandAttrs.findOrInsert("run-event-params")->setFromCString(params->fullName());
    for (const SelectorCommandRow& row : kSelectorCommandRows) {
        commandAttrs.findOrInsert("on-event")->setFromChars(row.onEvent);
        commandAttrs.findOrInsert("run-event")->setFromChars(row.runEvent);
        CObject* command = nullptr;
        if (CError* error = button.createChild(command, commandTag, CString(row.name), true, &commandAttrs, nullptr))
            return ZUL_ERROR_PASS(error, fullName());
    }
    return nullptr;
}

// Writes "is-active" to every button in turn. An index that matches none, such as 5 with three
// buttons, turns them all off and leaves activeButton at -1.
CError* CSelector::setActiveButton(int32_t index)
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

CError* CSelector::updateSelection()
{
    return ZUL_ERROR_PASS(selectButton(activeButton, false), fullName());
}

CError* CSelector::attrActiveButton(CAttrValue& value)
{
    int32_t index = 0;
    // A value that cannot be read as an integer selects the first button.
    return ZUL_ERROR_PASS(selectButton(value.readInt(index) ? index : 0, false), fullName());
}

// A missing or unreadable index gives -1, which matches no button.
int32_t CSelector::buttonIndexOf(CAttrMap& attrs)
{
    int32_t index = -1;
    CAttrValue* value = attrs.findValue(CString("index"));
    if (!value || !value->readInt(index))
        return -1;
    return index;
}

CError* CSelector::onButtonReleased(CAttrMap& attrs)
{
    return ZUL_ERROR_PASS(selectButton(buttonIndexOf(attrs), true), fullName());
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

// Runs when the bound list reports "values-changed", as set up in initChilds.
CError* CSelector::onRebuildButtons()
{
    return ZUL_ERROR_PASS(buildButtons(), fullName());
}

} // namespace zul
