/*
 * Sets a knob up, keeps its value in step with its parameter and draws that value as an image
 * frame. init reads the attributes, initChilds finds the controller, labels and pop-up, and
 * handleViewAreaUpdate turns the fractions into lengths and picks the frame range. Parameter
 * changes reach updateParamState, which stores the normalized value and invalidates the view; draw
 * then turns the value into a frame. The pointer editing works from the geometry and the linked
 * knobs held here.
 */
#include "UI/Controls/Knobs/CKnob.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Graphics/CImageSet.h"
#include "UI/Controls/Knobs/CKnobLabels.h"
#include "UI/Controls/PictureAlignment.h"
#include "UI/Controls/Values/CUIParamController.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CUIParam.h"
#include "UI/Views/CColorSlotTable.h"

#include <cmath>

namespace zul {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A value change smaller than this is no change (2^-52).
constexpr double kValueEpsilon = 2.220446049250313e-16;

} // namespace

void CKnob::registerMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    ZUL_ATTR_HANDLER(info, CKnob, "element", attrElement);
}

// A knob cannot colour its accent without the swatch, nor tell its modes
// without the settings: both are required, and their absence is an error of
// the description rather than a knob that silently ignores its settings.
CError* CKnob::init()
{
    if (CError* error = CView::init())
        return ZUL_ERROR_PASS(error, fullName());
    // The two locals serve only to prove that the objects exist; later code reaches them through
    // the targets bound below, which can still yield null.
    CColorSwatch* swatch = nullptr;
    if (CError* error = findObjectByAttr(swatch, CString("color-swatch"), true))
        return ZUL_ERROR_PASS(error, fullName());
    CGlobalSettings* settings = nullptr;
    if (CError* error = findObjectChecked(settings, CString("ui.global-settings")))
        return ZUL_ERROR_PASS(error, fullName());
    colorSwatch.bind(this, CString("color-swatch"), CString(), nullptr);
    globalSettings.bindPath(this, CString("ui.global-settings"), CString(), nullptr);
    linksEngaged = linksInverted = false;
    isLinkInversed = getAttrBool(CString("is-link-inversed"), false);
    isPopupShown = false;
    centerXFraction = getAttrDouble(CString("center-x"), 0.0);
    centerYFraction = getAttrDouble(CString("center-y"), 0.0);
    zoneStart = getAttrDouble(CString("zone-start"), 0.0);
    zoneEnd = getAttrDouble(CString("zone-end"), 0.0);
    innerRadiusFraction = getAttrDouble(CString("inner-radius"), 0.0);
    outerRadiusFraction = getAttrDouble(CString("outer-radius"), 0.0);
    colorIndex = getAttrInt(CString("color-index"), 0);
    element = getAttrInt(CString("element"), 0);
    if (colorSlotTable) {
        colorSlotTable->setLayerSlotColorName(0, CString());
        colorSlotTable->setLayerSlotColorName(1, CString("Indicator"));
    }
    // Slot 2 comes last because its name needs both the bound swatch and colorIndex.
    nameAccentSlot();
    return nullptr;
}

void CKnob::nameAccentSlot()
{
    CColorSwatch* swatch = colorSwatch.getTarget();
    if (!swatch || !colorSlotTable)
        return;
    CString name("/");
    name.append(swatch->getColorName(colorIndex));
    // The count is tested first because slot 2 may not exist yet. An equal name is left alone, so
    // the table is written only for a real change.
    if (colorSlotTable->layerSlotNames.count() > 2 && *colorSlotTable->layerSlotNames[2] == name)
        return;
    colorSlotTable->setLayerSlotColorName(2, name);
}

CError* CKnob::initChilds()
{
    if (CError* error = CView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectChecked(controller, CString(".ui-param-controller")))
        return ZUL_ERROR_PASS(error, fullName());
    // The labels are optional: a missing child or one of another type gives null, and the hover
    // code tests for that.
    labels = dynamic_cast<CKnobLabels*>(findObject(CString(".knob-labels")));
    if (CError* error = findObjectByAttr(popupView, CString("knob-multichange"), false))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(applyEnabledState(), fullName());
}

CError* CKnob::handleViewAreaUpdate(const CRectD& total, const CRectD& clip)
{
    if (CError* error = CView::handleViewAreaUpdate(total, clip))
        return ZUL_ERROR_PASS(error, fullName());
    // Both radii are fractions of the width, so disc and ring stay circular in an area that is not
    // square. With a width of 80, an inner fraction of 0.25 gives a radius of 20 whatever the
    // height.
    const double width = area ? area->total().width : total.width;
    const double height = area ? area->total().height : total.height;
    getAlignedImageCoords(0, true, -1, -1, mainClipIndex, imagePosition);
    centerX = width * centerXFraction;
    centerY = height * centerYFraction;
    innerRadius = width * innerRadiusFraction;
    outerRadius = width * outerRadiusFraction;
    // First 0 and last -1 mean an empty range. It is set anew on every update, so that without an
    // image set or a matching range draw paints nothing instead of using the previous range.
    rangeFirst = 0;
    rangeLast = -1;
    if (imageSet) {
        if (auto* range = imageSet->ranges.find(shownImageRange(*this))) {
            rangeFirst = range->value.first;
            rangeLast = range->value.last;
        }
    }
    return nullptr;
}

// ---- the parameter

void CKnob::performRegisterUIParam(CUIParam* registered)
{
    // Only the parameter with this name is adopted. The callbacks below compare against param, so
    // changes of other parameters are ignored.
    if (registered->getAttrStringCopy(CString("name")) == "ui-param")
        param = registered;
}

void CKnob::performActivateUIParam(CUIParam* changed)
{
    if (changed == param && param)
        CError::logAndDelete(applyEnabledState());
}

void CKnob::performDeactivateUIParam(CUIParam* changed)
{
    // Both directions share one path, because applyEnabledState asks the parameter for its present
    // state rather than relying on which callback ran.
    performActivateUIParam(changed);
}

CError* CKnob::applyEnabledState()
{
    // A missing parameter does not count as inactive: without one, only a negative element
    // disables the knob.
    const bool inactive = param && !param->isActive();
    return setDisabled(inactive || element < 0);
}

CError* CKnob::attrElement(CAttrValue& attr)
{
    int32_t index = 0;
    // An attribute that does not read as an integer selects element 0.
    if (!attr.readInt(index))
        index = 0;
    if (index == element)
        return nullptr;
    element = index;
    if (CError* error = applyEnabledState())
        return ZUL_ERROR_PASS(error, fullName());
    // A count of 0 skips the range test in updateParamState, so the new element's value is fetched
    // at once. For a negative element nothing is read and the last value stays.
    return ZUL_ERROR_PASS(updateParamState(param, 0, 0), fullName());
}

CError* CKnob::updateParamState(CUIParam* changed, int32_t index, int32_t count)
{
    if (element < 0 || !changed || changed != param)
        return nullptr;
    // A change names the elements of the parameter's bridge; the knob's own
    // element is an offset from its parameter's.
    const int32_t shown = param->baseElement() + element;
    // With a base element of 8 and element 2 the knob shows 10. A change at index 8 with count 3
    // covers 8 to 10 and is read; one starting at 11 is skipped.
    if (count != 0 && (shown < index || shown >= index + count))
        return nullptr;
    const double normalized = param->getNormalizedValue(element, -1)[0];
    if (std::fabs(normalized - value) > kValueEpsilon) {
        value = normalized;
        invalidate();
    }
    return nullptr;
}

void CKnob::refreshValue()
{
    // Count 0 again means an unconditional read. An error can only be logged here, as the method
    // returns nothing.
    CError::logAndDelete(updateParamState(param, 0, 0));
}

// ---- drawing

int32_t CKnob::frameOffset() const
{
    // The value is clamped because an offset outside the range would pick a frame that is not the
    // knob's. For a range from 10 to 74, value 0.5 gives offset 32 and value 1.3 gives 64; the
    // first frame is not added here.
    const double clamped = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
    return static_cast<int32_t>(std::round(clamped * double(rangeLast - rangeFirst)));
}

void CKnob::draw()
{
    if (rangeLast < rangeFirst)
        return;
    drawImage(frameOffset(), true, imagePosition, mainClipIndex, 1.0, false, false);
}

// ---- hover

bool CKnob::isShowKnobLabels()
{
    CGlobalSettings* settings = globalSettings.getTarget();
    return settings && settings->isShowKnobLabels();
}

bool CKnob::isRadialMode()
{
    CGlobalSettings* settings = globalSettings.getTarget();
    return settings && settings->isRadialKnobMode();
}

CError* CKnob::onMouseEnter()
{
    resolveLinkedKnobs();
    if (labels && isShowKnobLabels())
        return ZUL_ERROR_PASS(labels->setState(CString("show"), false), fullName());
    return nullptr;
}

CError* CKnob::onMouseExit()
{
    resolveLinkedKnobs();
    // Hiding does not ask the setting, so labels shown before the setting was switched off still
    // disappear.
    if (labels)
        return ZUL_ERROR_PASS(labels->unsetState(CString("show"), false), fullName());
    return nullptr;
}

// The parts between spaces: empty parts (two spaces, a trailing one) and
// the knob itself find nothing to link.
void CKnob::resolveLinkedKnobs()
{
    // A list that holds a knob is kept and not looked up again. While it is empty each call tries
    // anew, so knobs that did not exist at an earlier call can still be found.
    if (!linkedKnobs.isEmpty())
        return;
    const CString text = getAttrStringCopy(CString("linked-knob"));
    if (text.isEmpty())
        return;
    CStringList parts;
    text.split(parts, ' ', false);
    for (int i = 0; i < parts.count(); ++i) {
        if (parts[i]->isEmpty())
            continue;
        auto* knob = dynamic_cast<CKnob*>(findObject(*parts[i]));
        if (knob && knob != this)
            linkedKnobs.add(knob);
    }
}

// ---- angles

double CKnob::radialValueOf(double turn, double start, double end)
{
    // The zone wraps through 0, so the turns between end and start form the gap, where the nearer
    // end wins. With start 0.85 and end 0.65 the middle of the gap is 0.75: turn 0.7 gives 1 and
    // turn 0.8 gives 0.
    if (end < turn && turn < start)
        return turn <= (start + end) / 2.0 ? 1.0 : 0.0;
    // Past the gap a turn counts directly from start; below end it has wrapped and needs a whole
    // turn added. With the same zone the span is 0.8, so turn 0.9 gives 0.0625 and turn 0.25 gives
    // 1.25 - 0.85 = 0.4 over 0.8, which is 0.5.
    const double span = end + 1.0 - start;
    return turn >= end ? (turn - start) / span : (turn + 1.0 - start) / span;
}

double CKnob::radialValue(double x, double y) const
{
    // atan2 runs from -pi to pi, so the division and the added half map it to 0 to 1. A point
    // straight above the centre has a negative y difference, hence -0.25 + 0.5 = 0.25.
    const double turn = std::atan2(y - centerY, x - centerX) / (2.0 * kPi) + 0.5;
    return radialValueOf(turn, zoneStart, zoneEnd);
}

double CKnob::popupOffsetX(double knobX, double knobWidth, double popupWidth, double rootWidth)
{
    // The left limit is applied before the right one, so the right one wins when the pop-up is
    // wider than the root. A knob at 10, 40 wide, with a pop-up of 100 centres at -30, which is
    // raised to -10; in a root only 80 wide the last step then gives -30.
    double offset = (knobWidth - popupWidth) / 2.0;
    offset = std::fmax(offset, -knobX);
    return std::fmin(offset, rootWidth - knobX - popupWidth);
}

} // namespace zul
