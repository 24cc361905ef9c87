/*
 * Builds one text label per text of the child value list and places the labels on an arc.
 * initChilds scales the sizes, finds the list, listens to it and makes the first labels through
 * onScaleValuesChange, the same path later list changes take. Slot i of the labels belongs to text
 * i and is null until its label is made. Positions are set only in handleViewAreaUpdate, so a
 * rebuild ends by forcing an area update.
 */
#include "UI/Controls/Knobs/CKnobLabels.h"

#include "Core/CApplication.h"
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CStringList.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CValueList.h"
#include "UI/Text/CTextView.h"

#include <cmath>

namespace zul {

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

void CKnobLabels::registerMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    ZUL_MESSAGE_HANDLER(info, CKnobLabels, "scale-values-change", onScaleValuesChange);
}

CError* CKnobLabels::initChilds()
{
    if (CError* error = CView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    const double scale = CApplication::uiScale();
    // The scaled sizes must be set before the first rebuild below, since creating and placing the
    // labels both read them.
    radius = kRadius * scale;
    labelWidth = kLabelWidth * scale;
    labelHeight = kLabelHeight * scale;
    scaleList = dynamic_cast<CValueList*>(findObject(CString(".scale")));
    if (!scaleList)
        return ZUL_ERROR(fullName(), "@zulstr_CKnobLabels_initChilds_NoScaleValues Unable to locate scale values.");
    listenObject(scaleList->fullName(), CString("values-changed"), CString("scale-values-change"));
    return ZUL_ERROR_PASS(onScaleValuesChange(), fullName());
}

void CKnobLabels::releaseLabels()
{
    for (CTextView* label : labels)
        if (label)
            label->releaseBridged();
    labels.clear();
}

// Every slot is emptied first: a slot that kept a released label after a
// failed rebuild would point at an object about to be destroyed.
CError* CKnobLabels::onScaleValuesChange()
{
    releaseLabels();
    if (!scaleList)
        return nullptr;
    const int32_t count = scaleList->texts().count();
    // createLabel stores by index, so all slots must exist before the first label is made.
    for (int32_t i = 0; i < count; ++i)
        labels.add(nullptr);
    for (int32_t i = 0; i < count; ++i)
        if (CError* error = createLabel(i))
            return ZUL_ERROR_PASS(error, fullName());
    if (area)
        area->forceAreaUpdate();
    return nullptr;
}

CError* CKnobLabels::createLabel(int32_t index)
{
    const double scale = CApplication::uiScale();
    CAttrMap attrs;
    attrs.findOrInsert("placement")->setFromChars("overlay");
    attrs.findOrInsert("text-alignment")->setFromChars("center");
    attrs.findOrInsert("title")->setFromCString(*scaleList->texts()[index]);
    // The stored sizes are already scaled and the attributes take unscaled ones. At scale 2 the
    // width 32 is divided back to 16.
    attrs.findOrInsert("width")->setDouble(labelWidth / scale);
    attrs.findOrInsert("height")->setDouble(labelHeight / scale);
    CObject* made = nullptr;
    if (CError* error = createChild(made, getAttrStringCopy(CString("knob-labels-label-tag")), CString("label"), true,
                                    &attrs, nullptr))
        return error;
    auto* label = dynamic_cast<CTextView*>(made);
    if (!label) {
        // An object of the wrong type is released at once, because no slot would hold it for
        // releaseLabels to find.
        made->releaseBridged();
        return ZUL_ERROR(fullName(), "@zulstr_CKnobLabels_initChilds_FailScaleLabels Unable to create scale labels.");
    }
    labels[index] = label;
    return nullptr;
}

double CKnobLabels::labelAngle(int32_t index, int32_t count, int32_t textCount)
{
    // A single label sits in the middle, which also avoids dividing by zero. Three labels give 0,
    // 0.5 and 1 along the arc, and so the angles -36, 90 and 216 degrees.
    const double along = textCount == 1 || count < 2 ? 0.5 : double(index) / double(count - 1);
    return (0.15 + 0.7 * along) * 2.0 * kPi - kPi / 2.0;
}

CError* CKnobLabels::handleViewAreaUpdate(const CRectD& total, const CRectD& clip)
{
    if (CError* error = CPicture::handleViewAreaUpdate(total, clip))
        return ZUL_ERROR_PASS(error, fullName());
    if (!scaleList || labels.isEmpty() || !area)
        return nullptr;
    const int32_t count = labels.count();
    const double width = area->total().width;
    const double height = area->total().height;
    for (int32_t i = 0; i < count; ++i) {
        CTextView* label = labels[i];
        if (!label || !label->area)
            continue;
        const double theta = labelAngle(i, count, scaleList->texts().count());
        // Taking off half the label's size puts its middle, not its corner, on the circle. Both
        // offsets are subtracted, so 90 degrees lies straight above; at -36 degrees and radius 38
        // the label sits about 31 to the left and 22 below the centre.
        label->area->setOuterBorderLeft((width - labelWidth) / 2.0 - std::cos(theta) * radius);
        label->area->setOuterBorderTop((height - labelHeight) / 2.0 - std::sin(theta) * radius);
    }
    return nullptr;
}

} // namespace zul
