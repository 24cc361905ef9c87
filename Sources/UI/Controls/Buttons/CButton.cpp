/*
 * Builds a button on CFrame, adding presses, an active flag tied to a UI parameter, a pop-up look
 * and a picture mode. init reads the fixed settings; attribute handlers, messages and parameter
 * updates drive it afterwards. Mouse events go through pressWith, endPressWith and followPointer,
 * which run the commands and switch the look. Attribute changes and parameter updates meet in
 * setActive, the latter with writing back turned off. The flags pressed and active are shared by
 * these paths and decide the shadow together with the attributes.
 */
#include "UI/Controls/Buttons/CButton.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CSharedAttribute.h"
#include "Core/CStringList.h"
#include "UI/Controls/PictureAlignment.h"
#include "UI/Params/CDynListValueList.h"
#include "UI/Params/CUIParam.h"

#include <cmath>

namespace zul {

namespace {

// A value that cannot be read as a bool counts as false, so the handlers work with a definite
// state.
bool boolOf(CAttrValue& value)
{
    bool flag = false;
    return value.readBool(flag) && flag;
}

} // namespace

void CButton::registerMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    ZUL_ATTR_HANDLER(info, CButton, "image-set-index", attrImageSetIndex);
    ZUL_ATTR_HANDLER(info, CButton, "is-item-list-empty", attrIsItemListEmpty);
    ZUL_ATTR_HANDLER(info, CButton, "is-active", attrIsActive);
    ZUL_ATTR_HANDLER(info, CButton, "is-temp-pushed", attrIsTempPushed);
    ZUL_ATTR_HANDLER(info, CButton, "selected-item", attrSelectedItem);
    ZUL_ATTR_HANDLER(info, CButton, "title", attrTitle);
    ZUL_ATTR_HANDLER(info, CButton, "ui-style-shadow-hidden", attrUiStyleShadowHidden);
    ZUL_MESSAGE_HANDLER(info, CButton, "item-list-updated", onItemListUpdated);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CButton, "popup-toggle-check-press", onPopupToggleCheckPress);
    ZUL_MESSAGE_HANDLER(info, CButton, "popup-toggle-check-release", onPopupToggleCheckRelease);
    ZUL_MESSAGE_HANDLER(info, CButton, "shared-attr-toggle", onSharedAttrToggle);
}

CError* CButton::init()
{
    if (CError* error = CFrame::init())
        return ZUL_ERROR_PASS(error, fullName());
    sharedAttribute.bind(this, CString("shared-attribute"), CString(), nullptr);
    // The id is the link to the parameter: writeActivity and attrIsDisabled look the parameter up
    // by it, and updateRegisteredParam compares it with the id of an incoming update.
    activityParamId = registerUIParamName(CString(".ui-param-activity"));
    // Read once. registerMembers ties no handler to this attribute or to the flags read below, so
    // init is where they take effect.
    pictureMode = getAttrBool(CString("is-picture"), false);
    if (pictureMode) {
        pictureAlignmentH = pictureAlignment(getAttrStringCopy(CString("pic-alignment-h")), "right");
        pictureAlignmentV = pictureAlignment(getAttrStringCopy(CString("pic-alignment-v")), "bottom");
    }
    inverse = getAttrBool(CString("is-inverse"), false);
    checkbox = getAttrBool(CString("is-checkbox"), false);
    rightClickAllowed = getAttrBool(CString("is-right-click-allowed"), false);
    undoDisabled = getAttrBool(CString("is-undo-disabled"), false);
    // The message named here is the one that registerMembers ties to onItemListUpdated, so the two
    // names have to stay equal.
    if (CError* error =
            CDynListValueList::resolveList(*this, itemList, CString("item-list"), CString("item-list-updated")))
        return ZUL_ERROR_PASS(error, fullName());
    // Worked out here for the starting list; later changes come through the handlers of
    // "selected-item" and "title".
    return ZUL_ERROR_PASS(updateItemListFlags(), fullName());
}

// ---- attributes

CError* CButton::attrImageSetIndex(CAttrValue& value)
{
    int32_t index = 0;
    // An unreadable value falls back to index 0 instead of keeping the old image.
    imageIndex = value.readInt(index) ? index : 0;
    // The redraw leads to prepareDraw, which notices the changed index and places the image again.
    if (pictureMode)
        invalidate();
    return nullptr;
}

CError* CButton::attrIsItemListEmpty(CAttrValue& value)
{
    // Hands over to the combined rule, which reads "is-item-list-empty" itself; an empty list
    // therefore cannot override "is-disabled" or an inactive parameter.
    return ZUL_ERROR_PASS(attrIsDisabled(value), fullName());
}

CError* CButton::attrIsActive(CAttrValue& value)
{
    // Writes to the parameter, because a change of the attribute counts as an edit made through
    // the button.
    return ZUL_ERROR_PASS(setActive(boolOf(value), true), fullName());
}

CError* CButton::attrIsTempPushed(CAttrValue& value)
{
    const bool flag = boolOf(value);
    // Ends early so that the state is set or unset once for each real change.
    if (flag == tempPushed)
        return nullptr;
    tempPushed = flag;
    CError* error = flag ? setState(CString("temp-pushed"), false) : unsetState(CString("temp-pushed"), false);
    return ZUL_ERROR_PASS(error, fullName());
}

CError* CButton::attrSelectedItem(CAttrValue&)
{
    return ZUL_ERROR_PASS(updateItemListFlags(), fullName());
}

CError* CButton::attrTitle(CAttrValue&)
{
    return ZUL_ERROR_PASS(updateItemListFlags(), fullName());
}

CError* CButton::attrUiStyleShadowHidden(CAttrValue&)
{
    // Passes the current press on, so a change of the attribute in the middle of a press does not
    // bring the shadow back.
    return ZUL_ERROR_PASS(updateShadowHidden(pressed), fullName());
}

// The value passed in is not used: the disabled state is worked out from
// the activity parameter, "is-disabled" and "is-item-list-empty" together.
// An inactive activity parameter disables the button whatever the two
// attributes say, so that a change of either never enables a button whose
// edit would go nowhere.
CError* CButton::attrIsDisabled(CAttrValue&)
{
    bool disabled = false;
    CUIParam* param = registeredParam(activityParamId);
    if (isRegistryMode() && param && !param->isActive())
        disabled = true;
    else if (getAttrBool(CString("is-disabled"), false))
        disabled = true;
    else
        disabled = getAttrBool(CString("is-item-list-empty"), false);
    return ZUL_ERROR_PASS(setDisabled(disabled), fullName());
}

// A button disabled under the pointer hears no "mouse-exit", so it would
// keep its hover look for as long as it stays disabled: it drops it here.
CError* CButton::setDisabled(bool disabled)
{
    // Read before the base class can change the flag; the hover look is dropped just on the step
    // from enabled to disabled.
    const bool wasDisabled = isDisabledFlag;
    if (CError* error = CFrame::setDisabled(disabled))
        return ZUL_ERROR_PASS(error, fullName());
    if (disabled && !wasDisabled && isStateActive(CString("hover")))
        return ZUL_ERROR_PASS(unsetState(CString("hover"), false), fullName());
    return nullptr;
}

// ---- active flag and shadow

CError* CButton::setActive(bool isActive, bool writeParam)
{
    if (isActive == active)
        return nullptr;
    // Changed before writeActivity, so that an update which the write sends back finds an equal
    // value in updateRegisteredParam and stops there.
    active = isActive;
    if (CError* error = updateShadowHidden(pressed))
        return ZUL_ERROR_PASS(error, fullName());
    if (writeParam)
        writeActivity(isActive);
    // An inverse button shows "active" while its flag is off: active = false and inverse = true
    // differ, so the state is set. The parameter and the shadow keep using the flag itself.
    CError* error = active != inverse ? setState(CString("active"), false) : unsetState(CString("active"), false);
    return ZUL_ERROR_PASS(error, fullName());
}

// One undo step unless the button says otherwise.
void CButton::writeActivity(bool isActive)
{
    CUIParam* param = registeredParam(activityParamId);
    // Without an active, registered parameter the button still switches its own look, and nothing
    // is written.
    if (!isRegistryMode() || !isUIParamsActive() || !param)
        return;
    CUIParamValue value;
    value[0] = isActive ? 1.0 : 0.0;
    // undoDisabled is tested again after setValue with the same outcome, which keeps beginChange
    // and endChange paired.
    if (!undoDisabled)
        param->beginChange(false, -1, nullptr);
    param->setValue(0, value, -1);
    if (!undoDisabled)
        param->endChange();
}

CError* CButton::updateShadowHidden(bool pushedLook)
{
    // An active button loses its shadow as if it were held down, while an active checkbox keeps it
    // unless it is pushed or the attribute hides it.
    const bool hidden = getAttrBool(CString("ui-style-shadow-hidden"), false) || pushedLook || (active && !checkbox);
    return ZUL_ERROR_PASS(setAttrInt(CString("is-shadow-hidden"), hidden ? 1 : 0, true), fullName());
}

// Values round half away from zero: 0.5 and -0.5 are active, 0.49 is not.
// The change is not written back.
CError* CButton::updateRegisteredParam(const CUIParamUpdateInfo& info)
{
    // Updates of other parameters are ignored, as is one that carries no parameter to read from.
    if (info.id != activityParamId || !info.param)
        return nullptr;
    const bool isActive = std::round(info.param->getValue(0, -1)[0]) != 0;
    if (isActive == active)
        return nullptr;
    // Brings the attribute in line with the parameter first; setActive then changes the look with
    // writing off, since the parameter already holds this value.
    if (CError* error = setAttrInt(CString("is-active"), isActive ? 1 : 0, false))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(setActive(isActive, false), fullName());
}

// ---- mouse

CError* CButton::showPushed()
{
    // State, hook and shadow change in this order, and endPushed takes them back in the same
    // order; a new part of the pushed look needs a step in both.
    if (CError* error = setState(CString("pushed"), false))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = updatePushedState(true))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(updateShadowHidden(true), fullName());
}

CError* CButton::endPushed()
{
    if (CError* error = unsetState(CString("pushed"), false))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = updatePushedState(false))
        return ZUL_ERROR_PASS(error, fullName());
    // Passes false and not the flag, as the callers clear pressed beforehand; the shadow may still
    // stay hidden for an active button.
    return ZUL_ERROR_PASS(updateShadowHidden(false), fullName());
}

// A command of the press may cancel it (a pop-up that takes the pointer
// sends "mouse-cancel"); the pushed look then never shows.
CError* CButton::pressWith(const char* eventName)
{
    // Set before the commands run, so that a "mouse-cancel" among them can clear it and the test
    // after them sees that.
    pressed = true;
    if (CError* error = runCommands(CString(eventName), nullptr))
        return ZUL_ERROR_PASS(error, fullName());
    return pressed ? ZUL_ERROR_PASS(showPushed(), fullName()) : nullptr;
}

CError* CButton::endPressWith(const char* eventName)
{
    // Cleared before the commands, so code that they reach, such as attrUiStyleShadowHidden,
    // already finds the button released.
    pressed = false;
    if (CError* error = runCommands(CString(eventName), nullptr))
        return ZUL_ERROR_PASS(error, fullName());
    // Also reached after a press that was cancelled before its look was shown; the look is then
    // cleared without having been set.
    return ZUL_ERROR_PASS(endPushed(), fullName());
}

CError* CButton::onMousePress(CAttrMap&)
{
    return ZUL_ERROR_PASS(pressWith("mouse-press"), fullName());
}

CError* CButton::onMousePressR(CAttrMap&)
{
    // Unless right clicks are allowed the press is dropped whole: no command runs and the pressed
    // flag stays as it was.
    return rightClickAllowed ? ZUL_ERROR_PASS(pressWith("mouse-press-r"), fullName()) : nullptr;
}

CError* CButton::onMouseRelease(CAttrMap&)
{
    return ZUL_ERROR_PASS(endPressWith("mouse-release"), fullName());
}

CError* CButton::onMouseReleaseR(CAttrMap&)
{
    return rightClickAllowed ? ZUL_ERROR_PASS(endPressWith("mouse-release-r"), fullName()) : nullptr;
}

CError* CButton::onMouseCancel()
{
    return ZUL_ERROR_PASS(endPressWith("mouse-cancel"), fullName());
}

CError* CButton::onMouseCancelR()
{
    return rightClickAllowed ? ZUL_ERROR_PASS(endPressWith("mouse-cancel-r"), fullName()) : nullptr;
}

// Leaving while pressed and coming back shows "hover pushed" again. The
// states change before the commands run.
CError* CButton::followPointer(bool entering)
{
    // A disabled button neither changes its look nor runs commands here; setDisabled has already
    // taken the hover look away.
    if (isDisabled())
        return nullptr;
    // pressed itself is not changed by leaving, which is how coming back can restore both states.
    const CString states(pressed ? "hover pushed" : "hover");
    CError* error = entering ? setState(states, false) : unsetState(states, false);
    // The hook and the shadow follow the pointer during a press alone; otherwise a plain hover
    // would make the button look pushed. The first error skips the steps after it, the commands
    // included.
    if (!error && pressed)
        error = updatePushedState(entering);
    if (!error && pressed)
        error = updateShadowHidden(entering);
    if (!error)
        error = runCommands(CString(entering ? "mouse-enter" : "mouse-exit"), nullptr);
    return ZUL_ERROR_PASS(error, fullName());
}

CError* CButton::onMouseEnter()
{
    return ZUL_ERROR_PASS(followPointer(true), fullName());
}

CError* CButton::onMouseExit()
{
    return ZUL_ERROR_PASS(followPointer(false), fullName());
}

// The first extra button steps forward, the second back.
CError* CButton::onMouseXbuttonRelease(CAttrMap& attrs)
{
    CAttrValue* value = attrs.findValue(CString("xbutton"));
    int32_t button = 0;
    // An event without a readable button number is ignored, and so is a number other than 1 or 2.
    if (!value || !value->readInt(button))
        return nullptr;
    if (button == 1)
        return ZUL_ERROR_PASS(stepSelectedItem(1), fullName());
    if (button == 2)
        return ZUL_ERROR_PASS(stepSelectedItem(-1), fullName());
    return nullptr;
}

// Does nothing in this class; showPushed, endPushed and followPointer call it whenever the pushed
// look changes, with true for shown and false for gone.
CError* CButton::updatePushedState(bool)
{
    return nullptr;
}

// ---- pop-ups: the button shows "active" while its pop-up is open

CError* CButton::onPopupToggle(CAttrMap& attrs)
{
    markShownItem(attrs);
    if (CError* error = CFrame::onPopupToggle(attrs))
        return ZUL_ERROR_PASS(error, fullName());
    // A toggle that leaves the pop-up closed ends here; taking "is-active" back is the work of
    // onPopupClosed.
    if (!isPopupOpen)
        return nullptr;
    if (CError* error = setAttrInt(CString("is-active"), 1, true))
        return ZUL_ERROR_PASS(error, fullName());
    // When the toggle comes from a command of the press itself, the cleared flag makes pressWith
    // skip showPushed on its return, so the button is not left looking pushed beside its open
    // pop-up.
    pressed = false;
    return ZUL_ERROR_PASS(endPushed(), fullName());
}

CError* CButton::onPopupClosed()
{
    // The base class closes first; if it fails, "is-active" keeps its value and the error goes up.
    if (CError* error = CFrame::onPopupClosed())
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(setAttrInt(CString("is-active"), 0, true), fullName());
}

// ---- picture mode

bool CButton::pictureChanged() const
{
    // One difference in set, range or index is enough: the same index in another set can be an
    // image of another size and so needs another position.
    return m_placedSet != imageSet || m_placedRange != shownImageRange(*this) || m_placedIndex != imageIndex;
}

void CButton::placePicture()
{
    // What is noted here has to match what pictureChanged compares; a value left out would make
    // prepareDraw place the picture again for each draw.
    m_placedSet = imageSet;
    m_placedRange = shownImageRange(*this);
    m_placedIndex = imageIndex;
    getAlignedImageCoords(imageIndex, true, pictureAlignmentH, pictureAlignmentV, mainClipIndex, picturePosition);
}

// A new image (index, set or range) is placed before it is drawn, so that it
// never shows where the last one sat.
bool CButton::prepareDraw()
{
    if (!pictureMode)
        return CFrame::prepareDraw();
    // Without an area there is nothing to align to, so placing waits for handleViewAreaUpdate.
    if (area && pictureChanged()) {
        stateImageRange = shownLook.imageSetRange;
        placePicture();
    }
    return true;
}

CError* CButton::handleViewAreaUpdate(const CRectD& total, const CRectD& clipRect)
{
    if (CError* error = CFrame::handleViewAreaUpdate(total, clipRect))
        return ZUL_ERROR_PASS(error, fullName());
    // Placed without asking pictureChanged, because a moved or resized button needs new
    // coordinates for the same image too.
    if (pictureMode)
        placePicture();
    return nullptr;
}

// The image is cut to the button's own rectangle, whatever clips the frame
// part has made.
void CButton::draw()
{
    if (!pictureMode) {
        CFrame::draw();
        return;
    }
    // Relies on the position and clip index that placePicture left, so a placement has to come
    // before the first draw.
    drawImage(imageIndex, true, picturePosition, mainClipIndex, 1.0, false, false);
}

CError* CButton::updateCompactSize()
{
    if (!pictureMode)
        return nullptr;
    double width = 0, height = 0;
    getImageSize(imageIndex, true, width, height);
    const double scale = uiScale();
    // The size is divided by the UI scale because the attribute holds unscaled units: an image 48
    // wide at scale 2 gives 24.
    if (CError* error = setAttrDouble(CString("compact-width"), width / scale, true))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(setAttrDouble(CString("compact-height"), height / scale, true), fullName());
}

} // namespace zul
