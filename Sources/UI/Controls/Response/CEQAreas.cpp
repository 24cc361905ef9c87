/*
 * Turns parameter elements into coloured, labelled rectangles laid out along a frequency axis.
 * Parameter updates are copied into area records and request a layout; the layout pass gives the
 * records their clips and labels, and drawing fills the clips of the enabled ones. Records stay
 * when the count falls, so m_areaCount, not the length of m_areas, tells which are in use. Adding
 * and deleting write to the parameters and leave the records alone.
 */
#include "UI/Controls/Response/CEQAreas.h"

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/ParamRounding.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CMinMax.h"
#include "UI/Params/CUIParam.h"
#include "UI/Resources/CColorSwatch.h"
#include "UI/Text/CTextView.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Views/CColorSlotTable.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

// Absolute tolerance for taking a divisor or a range minimum as 0 and a scale power as 1.
constexpr double kTiny = 2.220446049250313e-16;
constexpr int32_t kAreaShade = 200;

// The order must match kFieldNames, because registration uses one index for both the name and the
// slot in m_fields.
enum Field { kColor, kEnable, kHeight, kHighFreq, kLowFreq, kTitle, kVertPos };

const char* const kFieldNames[] = {"ui-param-color",   "ui-param-enable", "ui-param-height", "ui-param-highfreq",
                                   "ui-param-lowfreq", "ui-param-title",  "ui-param-vertpos"};

// A value in steps of the parameter's range plus one: heights and
// positions 0..11 are twelfths of the view height.
double fractionOf(CUIParam& param, double value)
{
    // With a maximum of 11 there are 12 steps, so a value of 3 gives 0.25.
    const double steps = param.getMaxValue(0) + 1.0;
    return std::fabs(steps) > kTiny ? value / steps : 0.0;
}

CUIParamValue normalizedOnly(double normalized)
{
    CUIParamValue value;
    value[0] = normalized;
    return value;
}

} // namespace

void CEQAreas::declareMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    ZUL_MESSAGE_HANDLER(info, CEQAreas, "add-area", onAddArea);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CEQAreas, "delete-area", onDeleteArea);
    ZUL_MESSAGE_HANDLER(info, CEQAreas, "min-max-update", onMinMaxUpdate);
}

// ---- life cycle

CError* CEQAreas::init()
{
    if (CError* error = CView::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_colorSwatch.bind(this, CString("color-swatch"), CString(), nullptr);
    m_colorSwatch.setReportMissing(true);
    m_interfaceClient.bind(this, CString("interface-client"), CString(), nullptr);
    m_interfaceClient.resolve();
    // The undo group takes the client found by resolve(), which therefore has to run first.
    m_undoGroup.init(m_interfaceClient.lastTarget());
    m_areaCount = 0;
    m_isEditor = getAttrBool(CString("is-editor"), false);
    return nullptr;
}

CError* CEQAreas::initChilds()
{
    if (CError* error = CView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    // An editor lays out no areas, so it needs no frequency range.
    if (!m_isEditor) {
        m_minMaxFreq.bind(this, CString("min-max-freq"), CString(), nullptr);
        m_minMaxFreq.setReportMissing(true);
        m_minMaxFreq.listenEvent(CString("min-max-update"), CString("min-max-update"));
        m_minMaxFreq.resolve();
    }
    // The parameters must have registered by now; a missing one fails the initialisation, for an
    // editor too.
    if (!m_countParam)
        return ZUL_ERROR(fullName(), "@zulstr_CEQAreas_initChilds_NoUIParamCount Count UI parameter is missing.");
    for (CUIParam* field : m_fields)
        if (!field)
            return ZUL_ERROR(fullName(), "@zulstr_CEQAreas_initChilds_NoUIParams Some UI parameter is missing.");
    return nullptr;
}

// ---- parameters

void CEQAreas::performRegisterUIParam(CUIParam* param)
{
    const CString name = param->getAttrStringCopy(CString("name"));
    if (name == "ui-param-count") {
        m_countParam = param;
        return;
    }
    for (int i = 0; i < kFieldCount; ++i)
        if (name == kFieldNames[i])
            m_fields[i] = param;
}

// A parameter that has not registered does not count as inactive; a registered inactive one
// disables the whole view.
void CEQAreas::refreshActivity()
{
    bool active = !m_countParam || m_countParam->isActive();
    for (CUIParam* field : m_fields)
        if (field && !field->isActive())
            active = false;
    CError::logAndDelete(setDisabled(!active));
}

void CEQAreas::performActivateUIParam(CUIParam*)
{
    refreshActivity();
}

// One inactive parameter is enough to disable the view, so the others need not be asked.
void CEQAreas::performDeactivateUIParam(CUIParam*)
{
    CError::logAndDelete(setDisabled(true));
}

bool CEQAreas::isFieldParam(const CUIParam* param) const
{
    return std::find(std::begin(m_fields), std::end(m_fields), param) != std::end(m_fields);
}

// Only lengthens the array. When the count goes from 5 to 3 and back, records 3 and 4 are found
// again with their values and clips.
void CEQAreas::growAreas(int32_t count)
{
    while (m_areas.count() < count)
        m_areas.add(new CEQArea);
}

CError* CEQAreas::updateParamState(CUIParam* param, int32_t first, int32_t count)
{
    if (!param)
        return nullptr;
    if (param == m_countParam) {
        // The records for a raised count are not created here but by the next layout.
        m_areaCount = std::max(0, roundToInt32(param->getValue(0, -1)[0]));
        requestLayout();
        return nullptr;
    }
    if (!isFieldParam(param))
        return nullptr;
    int32_t from = first;
    int32_t to = first + count;
    // No count means all elements. Taking the larger of the two counts stores the values even
    // while m_areaCount is still 0.
    if (count <= 0) {
        from = 0;
        to = std::max(m_areaCount, param->getElementCount(-1));
    } else if (first < 0 || int64_t(first) + count > m_areaCount) {
        from = 0;
        to = m_areaCount;
    }
    for (int32_t i = from; i < to; ++i) {
        growAreas(i + 1);
        updateArea(*param, *m_areas[i], i);
    }
    requestLayout();
    return nullptr;
}

// Finds the field by comparing the parameter's address with m_fields, then stores one element's
// value in the record.
void CEQAreas::updateArea(CUIParam& param, CEQArea& area, int32_t index)
{
    // Elements past the parameter's own count read as 0.
    const double value = index < param.getElementCount(-1) ? param.getValue(index, -1)[0] : 0.0;
    if (&param == m_fields[kColor]) {
        const CColorSwatch* swatch = m_colorSwatch.getTarget();
        const CString name = swatch ? swatch->getColorName(roundToInt32(value)) : CString();
        // Without a swatch or a colour name the area keeps its previous slot and name.
        if (name.isEmpty())
            return;
        area.colorSlot = index;
        area.colorName = CString("/");
        area.colorName += name;
        if (colorSlotTable)
            colorSlotTable->setSlotColorName(index, area.colorName);
    } else if (&param == m_fields[kEnable]) {
        area.enabled = value > 0.5;
    } else if (&param == m_fields[kHeight]) {
        area.height = fractionOf(param, value);
    } else if (&param == m_fields[kHighFreq]) {
        area.highFreq = value;
    } else if (&param == m_fields[kLowFreq]) {
        area.lowFreq = value;
    } else if (&param == m_fields[kTitle]) {
        // The title is read as text, so the number above is not used; an element past the
        // parameter's count clears it.
        if (index < param.getElementCount(-1))
            param.getValueText(index, area.title, -1, -1);
        else
            area.title = CString();
    } else if (&param == m_fields[kVertPos]) {
        area.vertPos = fractionOf(param, value);
    }
}

// Invalidates even without a view area, since changes such as a new colour need a redraw though no
// rectangle moves.
void CEQAreas::requestLayout()
{
    if (area)
        area->addPendingUpdate();
    invalidate();
}

// A new frequency range moves the areas although none of their own parameters changed.
CError* CEQAreas::onMinMaxUpdate()
{
    requestLayout();
    return nullptr;
}

// ---- geometry

double CEQAreas::frequencyPosition(const CMinMax& range, double frequency)
{
    const double minimum = range.minimum();
    const double maximum = range.maximum();
    double x = 0.0;
    // On a log scale equal ratios take equal widths: in 20 to 20000, 200 lies at ln 10 / ln 1000,
    // a third of the way. A minimum of 0 has no logarithm and puts every frequency at 0.
    if (range.isLog())
        x = !(std::fabs(minimum) <= kTiny) ? (std::log(frequency) - std::log(minimum)) / std::log(maximum / minimum)
                                           : 0.0;
    else
        x = (frequency - minimum) / (maximum - minimum);
    const double power = range.scalePower();
    // The power bends the scale: 0.25 with power 0.5 becomes 0.5. Negative positions go to 0
    // first, as pow gives NaN for a negative base with a fractional exponent. With power 1 they
    // stay negative.
    if (!(std::fabs(power - 1.0) <= kTiny))
        x = x < 0.0 ? 0.0 : std::pow(x, power);
    return x;
}

CError* CEQAreas::handleViewAreaUpdate(const CRectD& total, const CRectD& clip)
{
    if (CError* error = CView::handleViewAreaUpdate(total, clip))
        return ZUL_ERROR_PASS(error, fullName());
    if (m_isEditor)
        return nullptr;
    const CMinMax* range = m_minMaxFreq.getTarget();
    // Without a frequency range there is nothing to place the areas by.
    if (range) {
        growAreas(m_areaCount);
        for (int32_t i = 0; i < m_areaCount; ++i)
            if (CError* error = layoutArea(*m_areas[i], *range, total.width, total.height))
                return ZUL_ERROR_PASS(error, fullName());
    }
    // Records past the count give up their labels, with or without a range. Clearing the pointer
    // makes placeLabel create a new label if the count rises again.
    for (int32_t i = m_areaCount; i < m_areas.count(); ++i) {
        if (CTextView* label = m_areas[i]->label)
            label->releaseBridged();
        m_areas[i]->label = nullptr;
    }
    return nullptr;
}

CError* CEQAreas::layoutArea(CEQArea& area, const CMinMax& range, double width, double height)
{
    const double xa = frequencyPosition(range, area.lowFreq);
    const double xb = frequencyPosition(range, area.highFreq);
    // The two frequencies may come in either order; sorting their positions keeps the width from
    // going negative.
    const double left = std::min(xa, xb);
    const double right = std::max(xa, xb);
    // The y axis runs downwards while vertPos counts from the bottom: height 0.25 and vertPos 0.5
    // put the top edge at 0.25 of the view height.
    const CRectD rect{left * width, (1.0 - area.height - area.vertPos) * height, (right - left) * width,
                      area.height * height};
    // The clip is added once and afterwards only moved, so repeated layouts do not pile up clips.
    if (area.clip < 0)
        area.clip = addClip();
    setClipRect(area.clip, rect);
    return ZUL_ERROR_PASS(placeLabel(area, rect), fullName());
}

// The label sits centred on top of its area, or at the area's left edge
// when it is the wider of the two. Titles are the user's: set literally.
CError* CEQAreas::placeLabel(CEQArea& area, const CRectD& rect)
{
    // Created at the area's first layout and reused until the count drops below it.
    if (!area.label)
        if (CError* error = createChild(area.label, getAttrStringCopy(CString("eqareas-label-tag")), CString("label"),
                                        true, nullptr, nullptr))
            return ZUL_ERROR_PASS(error, fullName());
    CTextView& label = *area.label;
    if (CError* error = label.setAttrStringLiteral(CString("text-color"), area.colorName, true))
        return ZUL_ERROR_PASS(error, fullName());
    if (label.getAttrStringCopy(CString("title")) != area.title)
        if (CError* error = label.setAttrStringLiteral(CString("title"), area.title, true))
            return ZUL_ERROR_PASS(error, fullName());
    // A disabled area's label is hidden but still positioned.
    if (CError* error = label.setAttrInt(CString("is-hidden"), area.enabled ? 0 : 1, true))
        return ZUL_ERROR_PASS(error, fullName());
    double textWidth = 0.0;
    double textHeight = 0.0;
    // Measured after the title is set, because the width decides the centring. Without a wrapper
    // the size stays 0.
    if (label.wrapper)
        label.wrapper->getTextSize(textWidth, textHeight);
    // A text 40 wide on a rectangle 100 wide starts 30 in from its left edge.
    const double x = textWidth > rect.width ? rect.x : rect.x + (rect.width - textWidth) * 0.5;
    if (label.area) {
        label.area->setOuterBorderLeft(x);
        label.area->setOuterBorderTop(rect.y - textHeight);
    }
    return nullptr;
}

// ---- drawing

bool CEQAreas::prepareDraw()
{
    if (m_isEditor || m_areaCount <= 0)
        return false;
    // The count can run ahead of the records until the next layout, so both limit the loop.
    for (int32_t i = 0; i < m_areaCount && i < m_areas.count(); ++i)
        if (m_areas[i]->enabled)
            return true;
    return false;
}

void CEQAreas::draw()
{
    if (!colorSlotTable)
        return;
    for (int32_t i = 0; i < m_areaCount && i < m_areas.count(); ++i) {
        const CEQArea& area = *m_areas[i];
        // A clip of -1 means the area has not been laid out yet and has nothing to fill.
        if (!area.enabled || area.clip < 0)
            continue;
        if (const CColor* color = colorSlotTable->getSlotColor(area.colorSlot))
            fillClip(area.clip, *color, kAreaShade);
    }
}

// ---- editing

CError* CEQAreas::onAddArea()
{
    if (!m_countParam)
        return nullptr;
    const int32_t maximum = roundToInt32(m_countParam->getMaxValue(0));
    if (m_areaCount + 1 > maximum)
        return nullptr;
    // Index of the new area: with 3 areas, element 3 is written. Kept in a local because
    // updateParamState changes m_areaCount when the count parameter reports.
    const int32_t added = m_areaCount;
    // Each parameter joins the undo group before its value is written; the single commit at the
    // end closes them as one step.
    m_undoGroup.addParam(m_countParam);
    CUIParamValue count;
    count[0] = added + 1;
    m_countParam->setValue(0, count, -1);
    // The new area starts from what its element holds.
    for (CUIParam* field : m_fields) {
        if (!field)
            continue;
        const double normalized = field->getNormalizedValue(added, -1)[0];
        m_undoGroup.addParam(field);
        field->setNormalizedValue(added, normalizedOnly(normalized), -1);
    }
    m_undoGroup.commit(CString("EQ area add"));
    return nullptr;
}

CError* CEQAreas::onDeleteArea(CAttrMap& attrs)
{
    int32_t index = -1;
    CAttrValue* value = attrs.findValue(CString("index"));
    // A missing, unreadable or out-of-range index ends here, before anything joins the undo group.
    if (!value || !value->readInt(index) || index < 0 || index >= m_areaCount || !m_countParam)
        return nullptr;
    const int32_t count = m_areaCount;
    for (CUIParam* field : m_fields) {
        if (!field)
            continue;
        // Closes the gap by moving later elements down one place. Deleting 1 of 4 areas copies 2
        // to 1, then 3 to 2; going upwards reads each source before it is overwritten. Deleting
        // the last area copies nothing.
        for (int32_t k = index; k < count - 1; ++k) {
            const double normalized = field->getNormalizedValue(k + 1, -1)[0];
            m_undoGroup.addParam(field);
            field->setNormalizedValue(k, normalizedOnly(normalized), -1);
        }
    }
    // The count drops after the shift. The old last element keeps its values, and onAddArea starts
    // from them if the area is added again.
    m_undoGroup.addParam(m_countParam);
    CUIParamValue lowered;
    lowered[0] = count - 1;
    m_countParam->setValue(0, lowered, -1);
    m_undoGroup.commit(CString("EQ area remove"));
    return nullptr;
}

} // namespace zul
