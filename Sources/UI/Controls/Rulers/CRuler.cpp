/*
 * Turns a range of values into hairline points and placed label views along another view's edge.
 * The attribute and message handlers at most store a value and ask for a layout pass; the work
 * happens in update, which handleViewAreaUpdate calls. Its steps depend on their order: each reads
 * what earlier ones left in scale, isVertical, hairlines or the label vectors. Between passes draw
 * and getLinePositions read the hairlines of the last completed build.
 */
#include "UI/Controls/Rulers/CRuler.h"

#include "Core/CError.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CMinMax.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/CValueList.h"

#include <cmath>

namespace zul {

namespace {

// Differences up to this size count as no change and cost no layout pass.
constexpr double kChangeTolerance = CRulerScale::kEpsilon;

bool isSideOf(int placement, int side)
{
    return placement == side;
}

} // namespace

CRuler::CRuler()
{
    // The range 0 to 1 stands until copyRange finds a CMinMax. init does not read the steps, so 3
    // and 6 hold until their attribute handlers store others.
    scale.exponent = 1.0;
    scale.stepMinor = 3.0;
    scale.stepMajor = 6.0;
    scale.minValue = 0.0;
    scale.maxValue = 1.0;
}

void CRuler::declareMembers(CClassInfo* info)
{
    CView::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CRuler, "label-format", attrLabelFormat);
    ZUL_ATTR_HANDLER(info, CRuler, "label-shift", attrLabelShift);
    ZUL_ATTR_HANDLER(info, CRuler, "label-size", attrLabelSize);
    ZUL_ATTR_HANDLER(info, CRuler, "min-max", attrMinMax);
    ZUL_ATTR_HANDLER(info, CRuler, "step-major", attrStepMajor);
    ZUL_ATTR_HANDLER(info, CRuler, "step-minor", attrStepMinor);
    ZUL_MESSAGE_HANDLER(info, CRuler, "titles-update", onTitlesUpdate);
    ZUL_MESSAGE_HANDLER(info, CRuler, "update-ruler", onUpdateRuler);
}

// The two roundings differ from a single one just below a half: 2.46 becomes 25 tenths, then 2.5,
// then 3, where rounding once would give 2. Hairlines, labels and clip limits all go through here,
// so that they agree on the pixel.
int32_t CRuler::px(double v)
{
    return static_cast<int32_t>(roundHalfAwayFromZero(roundHalfAwayFromZero(v * 10.0) * 0.1));
}

// ---- life cycle

CError* CRuler::init()
{
    if (CError* error = CView::init())
        return ZUL_ERROR_PASS(error, fullName());
    // A changed range and a moved ruled view both arrive as this one message, whose handler does
    // no more than request a layout pass.
    const CString updateRuler("update-ruler");
    minMaxTarget.bind(this, CString("min-max"), updateRuler, nullptr);
    minMaxTarget.listenEvent(CString("min-max-update"), updateRuler);
    minMaxTarget.resolve();
    ruledViewTarget.bind(this, CString("ruled-view"), updateRuler, nullptr);
    ruledViewTarget.listenEvent(CString("view-area-update"), updateRuler);
    // A view raises "view-area-update" only for those that ask.
    if (CView* ruled = ruledViewTarget.resolve())
        ruled->onRequestViewAreaUpdates();
    rangeGiven = false;
    isHairlineInward = getAttrBool(CString("is-hairline-inward"), false);
    // Skins spell it both ways.
    isShowHairlines = hasAttr(CString("is-show-hairline")) ? getAttrBool(CString("is-show-hairline"), false)
                                                           : getAttrBool(CString("is-show-hairlines"), false);
    isShowLabels = getAttrBool(CString("is-show-labels"), false);
    isVertical = true;
    // Label font height, label shift and ruler size stay in description pixels and are multiplied
    // by the UI scale where they are used; the label size below is stored already scaled.
    labelFontHeight = getAttrDouble(CString("label-font-height"), 0.0);
    labelShift = getAttrDouble(CString("label-shift"), 0.0);
    labelTag = getAttrStringCopy(CString("label-tag"));
    rulerSize = getAttrDouble(CString("ruler-size"), 0.0);
    scale.isLabelsLinear = getAttrBool(CString("is-labels-linear"), false);
    scale.isWaveform = getAttrBool(CString("is-waveform"), false);
    // The same conversion as in attrLabelSize, so 12 at a UI scale of 1.25 is kept as 15. Both
    // places have to agree, or setting the same attribute value again would count as a change.
    scale.labelSizePx = roundHalfAwayFromZero(getAttrDouble(CString("label-size"), 0.0) * uiScale());
    scale.lineCount = getAttrInt(CString("line-count"), 0);
    return nullptr;
}

CError* CRuler::initChilds()
{
    if (CError* error = CView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    scale.titlesTarget.bind(this, CString("titles"), CString(), nullptr);
    scale.titlesTarget.listenEvent(CString("values-changed"), CString("titles-update"));
    scale.titlesTarget.resolve();
    return ZUL_ERROR_PASS(sendEvent(CString("ruler-ready"), false), fullName());
}

// ---- attribute and message handlers

double CRuler::doubleOf(CAttrValue& value)
{
    // A value that cannot be read as a number counts as 0.
    double read = 0.0;
    return value.readDouble(read) ? read : 0.0;
}

bool CRuler::changeDouble(double& field, double value)
{
    // Handlers pass their values through here so that setting an equal value again triggers no
    // layout. The result tells whether the field was changed.
    if (std::fabs(value - field) <= kChangeTolerance)
        return false;
    field = value;
    requestUpdate();
    return true;
}

void CRuler::requestUpdate()
{
    // Without an area there is no layout to ask for; the stored fields simply wait for the next
    // pass that reads them.
    if (area)
        area->addPendingUpdate();
}

CError* CRuler::attrLabelFormat(CAttrValue& value)
{
    const CString* text = value.readString();
    // A value without a string counts as an empty format. The comparison below keeps an unchanged
    // format from being set again.
    const CString format = text ? *text : CString();
    if (format == scale.labelFormat)
        return nullptr;
    scale.setLabelFormat(format, CString(fullName()).append(CString(" label-format")));
    requestUpdate();
    return nullptr;
}

CError* CRuler::attrLabelShift(CAttrValue& value)
{
    changeDouble(labelShift, doubleOf(value));
    return nullptr;
}

CError* CRuler::attrLabelSize(CAttrValue& value)
{
    changeDouble(scale.labelSizePx, roundHalfAwayFromZero(doubleOf(value) * uiScale()));
    return nullptr;
}

void CRuler::setLabelSizePixels(double pixels)
{
    changeDouble(scale.labelSizePx, roundHalfAwayFromZero(pixels));
}

CError* CRuler::attrMinMax(CAttrValue&)
{
    // The value itself is not used here: copyRange resolves the range anew in the requested pass.
    requestUpdate();
    return nullptr;
}

CError* CRuler::attrStepMajor(CAttrValue& value)
{
    changeDouble(scale.stepMajor, doubleOf(value));
    return nullptr;
}

CError* CRuler::attrStepMinor(CAttrValue& value)
{
    changeDouble(scale.stepMinor, doubleOf(value));
    return nullptr;
}

CError* CRuler::onTitlesUpdate()
{
    requestUpdate();
    return nullptr;
}

CError* CRuler::onUpdateRuler()
{
    requestUpdate();
    return nullptr;
}

// ---- update pass

CError* CRuler::handleViewAreaUpdate(const CRectD& total, const CRectD& clipRect)
{
    if (CError* error = CView::handleViewAreaUpdate(total, clipRect))
        return ZUL_ERROR_PASS(error, fullName());
    return update();
}

CError* CRuler::update()
{
    // Without a ruled view or either area there is nothing to measure, so the pass ends without an
    // error and without the closing event, and the former hairlines stay.
    CView* ruled = ruledViewTarget.resolve();
    if (!ruled || !ruled->area || !area)
        return nullptr;
    // A ruled view that stands after the ruler in the description did not
    // exist at init; it raises its area updates only once asked.
    ruled->onRequestViewAreaUpdates();
    copyRange();
    const int placement = area->placement();
    // The orientation has to be settled before frameOf, layRange and generate, which all depend on
    // it.
    isVertical = placement == CViewArea::kLeft || placement == CViewArea::kRight;
    if (isVertical)
        area->setWidth(rulerSize * uiScale());
    else
        area->setHeight(rulerSize * uiScale());
    const Frame frame = frameOf(*ruled);
    // With rangeGiven set, the positions already in the scale are kept instead of being laid onto
    // the ruled view; the values of the range are still copied above.
    if (!rangeGiven)
        layRange(frame);
    findLineCountParam();
    scale.generate(isVertical);
    buildHairlines(frame);
    // Labels are cleared only after the scale has been generated, so hiding them leaves the lines
    // alone. With none left, makeLabelViews hides every existing label view.
    if (!isShowLabels)
        scale.clearLabels();
    if (CError* error = makeLabelViews())
        return error;
    if (CError* error = placeLabels(frame))
        return error;
    // Raised last, because a listener may call getLinePositions at once and must find the new
    // hairlines.
    return ZUL_ERROR_PASS(sendEvent(CString("hairlines-update"), false), fullName());
}

void CRuler::copyRange()
{
    // Without a CMinMax the scale keeps the values it had.
    CMinMax* minMax = minMaxTarget.resolve();
    if (!minMax)
        return;
    scale.isLog = minMax->isLog();
    scale.exponent = minMax->scalePower();
    scale.minValue = minMax->minimum();
    scale.maxValue = minMax->maximum();
}

CRuler::Frame CRuler::frameOf(const CView& ruled) const
{
    // Along the axis the frame takes the full rectangle, since positions are measured over the
    // whole view even when it is partly clipped. Across the axis it takes the clip, so hairlines
    // and labels sit at the visible edge.
    Frame frame;
    frame.total = ruled.area->total();
    frame.clip = ruled.area->clip();
    const CRectD& t = frame.total;
    const CRectD& c = frame.clip;
    if (isVertical) {
        frame.x = c.x;
        frame.w = c.width;
        frame.y = t.y;
        frame.h = t.height;
    } else {
        frame.x = t.x;
        frame.w = t.width;
        frame.y = c.y;
        frame.h = c.height;
    }
    return frame;
}

// The positions count from the ruled view's top (left) edge; the visible
// part is where its Clip rectangle lies along the axis.
void CRuler::layRange(const Frame& frame)
{
    const CRectD& t = frame.total;
    const CRectD& c = frame.clip;
    // On a vertical axis the maximum lies at the top, on a horizontal one at the right; the last
    // position is the size minus 1. A view 200 high whose clip starts 30 below its top and is 50
    // high gets maximum 0, minimum 199 and a visible part from 30 to 80.
    if (isVertical) {
        scale.maxPosition = 0.0;
        scale.minPosition = t.height - 1.0;
        scale.visibleStart = c.y - t.y;
        scale.visibleEnd = scale.visibleStart + c.height;
    } else {
        scale.maxPosition = t.width - 1.0;
        scale.minPosition = 0.0;
        scale.visibleStart = c.x - t.x;
        scale.visibleEnd = scale.visibleStart + c.width;
    }
}

void CRuler::findLineCountParam()
{
    // Once found, the parameter is kept; until then the search is repeated on each update. An
    // object of another type leaves the pointer null.
    if (scale.lineCountParam || !hasAttr(CString("line-count-ui-param")))
        return;
    scale.lineCountParam = dynamic_cast<CUIParam*>(findObject(getAttrStringCopy(CString("line-count-ui-param"))));
}

// Lines outside the ruled view's Clip rectangle make no hairline.
void CRuler::buildHairlines(const Frame& frame)
{
    // Built whether or not hairlines are shown, since getLinePositions reads them too. A level
    // gets an entry only when one of its points survives the clip, so an empty map means no
    // visible line.
    hairlines.clear();
    const int placement = area->placement();
    const CRectD& c = frame.clip;
    const bool across = placement == CViewArea::kTop || placement == CViewArea::kBottom;
    const bool along = placement == CViewArea::kLeft || placement == CViewArea::kRight;
    // The fixed coordinate is the ruled view's edge that faces the ruler: its right edge for a
    // ruler on the right, its left edge otherwise, and in the same way bottom or top.
    const int32_t ex = px(isSideOf(placement, CViewArea::kRight) ? frame.x + frame.w : frame.x);
    const int32_t ey = px(isSideOf(placement, CViewArea::kBottom) ? frame.y + frame.h : frame.y);
    for (const auto& [level, positions] : scale.lines) {
        for (double q : positions) {
            CPointI point{0, 0};
            if (across) {
                point = CPointI{px(q + frame.x), ey};
                // The far edge is exclusive: a clip from 10 with width 100 keeps pixels 10 to 109.
                if (point.x < px(c.x) || point.x > px(c.x + c.width) - 1)
                    continue;
            } else if (along) {
                point = CPointI{ex, px(q + frame.y)};
                if (point.y < px(c.y) || point.y > px(c.y + c.height) - 1)
                    continue;
            }
            hairlines[level].push_back(point);
        }
    }
}

// Surplus views are hidden and kept with their titles; a slot that a failed
// creation left empty is created again by the next pass.
CError* CRuler::makeLabelViews()
{
    const size_t n = scale.labels.size();
    for (size_t i = n; i < labelViews.size(); ++i) {
        if (labelViews[i])
            labelViews[i]->setOpacity(0.0);
    }
    // Both vectors grow together, because placeLabel uses one index for the view and for its last
    // title. They are never shortened, which keeps the hidden views for reuse.
    if (n > labelViews.size()) {
        labelViews.resize(n, nullptr);
        labelTitles.resize(n);
    }
    for (size_t i = 0; i < n; ++i) {
        if (!labelViews[i]) {
            if (CError* error = makeLabelView(static_cast<int32_t>(i)))
                return error;
        }
    }
    return nullptr;
}

CError* CRuler::makeLabelView(int32_t index)
{
    // The view starts with opacity 0, so its placeholder title stays unseen until placeLabel has
    // positioned it.
    CAttrMap attrs;
    attrs.findOrInsert("element")->setInt(index);
    attrs.findOrInsert("opacity")->setInt(0);
    attrs.findOrInsert("title")->setFromCString(CString("?"));
    attrs.findOrInsert("tab-group")->setFromCString(getAttrStringCopy(CString("tab-group")));
    if (isVertical)
        attrs.findOrInsert("text-alignment-v")->setFromCString(CString("center"));
    CObject* created = nullptr;
    if (CError* error = createChild(created, labelTag, CString("label"), true, &attrs, nullptr))
        return ZUL_ERROR_PASS(error, fullName());
    CView* view = dynamic_cast<CView*>(created);
    // The template may produce an object that is not a view. It is destroyed, as nothing here
    // would keep it, and the slot stays null.
    if (!view) {
        created->destroyTree();
        return ZUL_ERROR(fullName(), "@zulstr_CRuler_update_FailLabel Unable to create a label.");
    }
    labelViews[static_cast<size_t>(index)] = view;
    labelTitles[static_cast<size_t>(index)] = CString();
    return nullptr;
}

CError* CRuler::placeLabels(const Frame& frame)
{
    for (size_t i = 0; i < scale.labels.size(); ++i) {
        if (CError* error = placeLabel(static_cast<int32_t>(i), frame))
            return error;
    }
    return nullptr;
}

double CRuler::snapToLine(double position) const
{
    // Finds the closest line of any level, so that a label stands exactly at its line: with lines
    // at 40 and 55, a label at 50 moves to 55. On a tie the first one met wins. Without a line
    // closer than 9999 the position is returned unchanged.
    double nearest = position;
    double distance = 9999.0;
    for (const auto& [level, positions] : scale.lines) {
        for (double q : positions) {
            if (std::fabs(q - position) < distance) {
                distance = std::fabs(q - position);
                nearest = q;
            }
        }
    }
    return nearest;
}

CError* CRuler::placeLabel(int32_t index, const Frame& frame)
{
    CView* view = labelViews[static_cast<size_t>(index)];
    const CRulerLabel& label = scale.labels[static_cast<size_t>(index)];
    const double q = snapToLine(label.position);
    const CRectD& c = frame.clip;
    const double s = uiScale();
    const int placement = area->placement();
    // Half the label's extent along the axis, used to centre it on its line.
    const int32_t half = static_cast<int32_t>(roundHalfAwayFromZero(scale.labelSizePx * 0.5));
    int32_t lx = px(frame.x);
    int32_t ly = px(frame.y);
    if (placement == CViewArea::kTop || placement == CViewArea::kBottom) {
        lx = px(q + frame.x);
        // The same limits as in buildHairlines, so a label is hidden when its line is clipped
        // away. Returning here leaves the stored title as it was last set, and the comparison
        // further down stays valid when the label comes back.
        if (lx < px(c.x) || lx > px(c.x + c.width) - 1) {
            view->setOpacity(0.0);
            return nullptr;
        }
        lx -= half;
        // Below the view the label starts at the bottom edge plus the shift; above it, the font
        // height is added so that the text ends before the edge. With scale 2, shift 4 and font
        // height 12 the top lies 32 pixels above the edge.
        ly = placement == CViewArea::kBottom
                 ? ly + static_cast<int32_t>(roundHalfAwayFromZero(s * labelShift + frame.h))
                 : ly - static_cast<int32_t>(roundHalfAwayFromZero(s * (labelShift + labelFontHeight)));
    } else if (placement == CViewArea::kLeft || placement == CViewArea::kRight) {
        ly = px(q + frame.y);
        if (ly < px(c.y) || ly > px(c.y + c.height) - 1) {
            view->setOpacity(0.0);
            return nullptr;
        }
        // The added pixel centres the label on the line's own pixel: for size 13, half is 7, and a
        // line at 100 gives a top of 94, so the label covers 94 to 106.
        ly = ly + 1 - half;
        lx = placement == CViewArea::kRight
                 ? lx + static_cast<int32_t>(roundHalfAwayFromZero(s * labelShift + frame.w))
                 : lx - static_cast<int32_t>(roundHalfAwayFromZero(s * (labelShift + rulerSize)));
    }
    CString& shown = labelTitles[static_cast<size_t>(index)];
    // The title attribute is set only when the text differs from the last one, so merely moving a
    // label does not touch it.
    if (label.text != shown) {
        shown = label.text;
        if (CError* error = view->setAttrString(CString("title"), shown, true))
            return ZUL_ERROR_PASS(error, fullName());
    }
    // The ruler size still needs the UI scale, while labelSizePx already contains it.
    if (isVertical) {
        view->area->setWidth(s * rulerSize);
        view->area->setHeight(scale.labelSizePx);
    } else {
        view->area->setWidth(scale.labelSizePx);
        view->area->setHeight(s * rulerSize);
    }
    // lx and ly share the coordinates of the area rectangles, whereas the borders count from the
    // ruler's own corner, hence the subtraction.
    view->area->setOuterBorderLeft(lx - area->total().x);
    view->area->setOuterBorderTop(ly - area->total().y);
    view->setOpacity(1.0);
    return nullptr;
}

// ---- drawing and line positions

bool CRuler::prepareDraw()
{
    // Hairlines that are switched off are not drawn but remain available to getLinePositions.
    return isShowHairlines && !hairlines.empty();
}

void CRuler::draw()
{
    const int placement = area ? area->placement() : CViewArea::kNone;
    const int32_t side = placement == CViewArea::kBottom  ? 1
                         : placement == CViewArea::kLeft  ? 2
                         : placement == CViewArea::kRight ? 3
                                                          : 0;
    for (const auto& [level, points] : hairlines) {
        // Each level owns eight images, two for each side: level 1 on the right, outward, takes 8
        // + 6 + 1 = 15.
        const int32_t image = level * 8 + side * 2 + (isHairlineInward ? 0 : 1);
        for (const CPointI& point : points)
            drawImage(image, true, point, 1, 1.0, false, false);
    }
}

void CRuler::getLinePositions(std::vector<double>& out)
{
    out.clear();
    // Positive on a vertical axis, where the minimum lies at the bottom, and negative on a
    // horizontal one. A span under one pixel leaves the result empty and keeps the division below
    // away from zero.
    const double l = scale.minPosition - scale.maxPosition;
    if (std::fabs(l) < 1.0)
        return;
    double origin = 0.0;
    if (!rangeGiven) {
        CView* ruled = ruledViewTarget.resolve();
        // Hairline points include the ruled view's offset, which has to come off before they can
        // be related to the span.
        if (ruled && ruled->area)
            origin = isVertical ? ruled->area->total().y : ruled->area->total().x;
    }
    for (const auto& [level, points] : hairlines) {
        for (const CPointI& point : points) {
            const double u = isVertical ? point.y : point.x;
            // Both branches measure from the top or left end. For a view at x 20 with width 101,
            // the span is -100 and a hairline at 70 gives -(70 - 0 - 20) / -100 = 0.5. Lines
            // clipped away are missing from the result, as it is made from the hairlines.
            out.push_back(l > 0 ? (u - scale.maxPosition - origin) / l : -(u - scale.minPosition - origin) / l);
        }
    }
}

} // namespace zul
