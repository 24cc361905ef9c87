/*
 * Turns the responses' decibel values into polylines in window pixels and strokes them, with a
 * cross-fade between the old and the new highlighted band. Handlers do no curve work: they set
 * rangeDirty or curvesDirty and invalidate, and prepareDraw then recomputes the frequency range
 * first and the curves second. The fade is separate from both flags, since it changes only
 * fadePosition, which draw reads through curveOpacity. originX and originY, stored with the range,
 * place the curves that are built afterwards.
 */
#include "UI/Controls/Response/CGraph.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/Controls/Response/CFilterResponse.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CMinMax.h"
#include "UI/Params/CParamGroupSelector.h"
#include "UI/Views/CColorSlotTable.h"
#include "UI/Views/CRenderClock.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

const double kGraphEpsilon = 2.220446049250313e-16;
// A band selected this soon after a group change is highlighted at once.
const double kGroupSwitchWindow = 0.1;
// Below this fade time there is no timer to step a fade.
const double kMinFadeTime = 0.01;

// The position in this list is the colour slot number, so the order has to match the slots that
// rebuildCurves passes to addCurve. nameColorSlots loops over exactly five entries.
const char* const kGraphColorAttrs[] = {"current-color", "summary-color", "summary-alt-color", "weighted-color",
                                        "line-color"};

// Text that cannot be read as an integer counts as 0.
int32_t graphIntOf(CAttrValue& value)
{
    int32_t read = 0;
    return value.readInt(read) ? read : 0;
}

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
double roundedHalfAway(double value)
{
    return value < 0.0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
}

} // namespace

CGraph::~CGraph()
{
    clearCurves();
}

void CGraph::declareMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    ZUL_ATTR_HANDLER(info, CGraph, "current-alt-group", attrCurrentAltGroup);
    ZUL_ATTR_HANDLER(info, CGraph, "current-graph", attrCurrentGraph);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CGraph, "band-mode-changed", onBandModeChanged);
    ZUL_MESSAGE_HANDLER(info, CGraph, "fade-timer", onFadeTimer);
    ZUL_MESSAGE_HANDLER(info, CGraph, "filter-response-change", onFilterResponseChange);
    ZUL_MESSAGE_HANDLER(info, CGraph, "group-change", onGroupChange);
    ZUL_MESSAGE_HANDLER(info, CGraph, "min-max-freq-update", onMinMaxFreqUpdate);
    ZUL_MESSAGE_HANDLER(info, CGraph, "min-max-gain-update", onMinMaxGainUpdate);
}

// ---- life cycle

CError* CGraph::init()
{
    if (CError* error = CView::init())
        return ZUL_ERROR_PASS(error, fullName());
    // A control surface that is not found is no error: the graph then goes
    // without band-mode events.
    controlSurface.bind(this, CString("control-surface"), CString(), nullptr);
    controlSurface.listenEvent(CString("band-mode-changed"), CString("band-mode-changed"));
    controlSurface.resolve();
    const double now = CRenderClock::now();
    currentAltGroup = -1;
    currentGraph = -1;
    previousGraph = -1;
    fadeStart = now;
    fadePosition = 0.0;
    fadeTime = getAttrDouble(CString("fade-time"), 0.0);
    // Starting the group-change window here makes a band selected during the first 0.1 s appear
    // without a fade.
    groupChangeTime = now;
    fading = false;
    useWeights = getAttrBool(CString("is-use-weights"), false);
    rangeDirty = true;
    curvesDirty = true;
    // The group selector and the main response are looked up with true and used without a null
    // check; the alternative response is looked up with false and tested before each use.
    if (CError* error = findObjectByAttr(groupSelector, CString("group-selector"), true))
        return ZUL_ERROR_PASS(error, fullName());
    listenObject(groupSelector->fullName(), CString("group-change"), CString("group-change"));
    if (CError* error = findObjectByAttr(response, CString("filter-response"), true))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectByAttr(altResponse, CString("filter-response-alt"), false))
        return ZUL_ERROR_PASS(error, fullName());
    showEmptyResponse = getAttrBool(CString("is-empty-filter-response-shown"), false);
    // Without a timer fadeTimer stays null, which attrCurrentGraph takes as the sign to switch at
    // once. It also means onFadeTimer never divides by a fade time of zero.
    if (fadeTime > kMinFadeTime) {
        if (CError* error = createFadeTimer())
            return ZUL_ERROR_PASS(error, fullName());
    }
    nameColorSlots();
    return nullptr;
}

CError* CGraph::createFadeTimer()
{
    CAttrMap attrs;
    attrs.findOrInsert("fps")->setInt(getAttrInt(CString("fade-fps"), 0));
    CObject* made = nullptr;
    CError* error =
        createChild(made, getAttrStringCopy(CString("timer-tag")), CString("fade-timer"), true, &attrs, nullptr);
    // A failed creation may still hand back an object; it is destroyed here, and fadeTimer is left
    // null.
    if (error) {
        if (made)
            made->destroyTree();
        return error;
    }
    fadeTimer = made;
    return nullptr;
}

// The fade timer ticks only while a fade runs.
void CGraph::setFading(bool on)
{
    // Subscribes and unsubscribes only when the state changes. Selecting another band in the
    // middle of a fade therefore keeps the one subscription, and only fadeStart moves.
    if (on && !fading && fadeTimer)
        listenObject(fadeTimer->fullName(), CString("tick"), CString("fade-timer"));
    else if (!on && fading && fadeTimer)
        unlistenObject(fadeTimer->fullName(), CString("tick"));
    fading = on;
}

void CGraph::nameColorSlots()
{
    if (!colorSlotTable)
        return;
    for (int slot = 0; slot < 5; ++slot) {
        const CString name(kGraphColorAttrs[slot]);
        // A slot whose attribute is absent keeps the colour name it already has.
        if (hasAttr(name))
            colorSlotTable->setSlotColorName(slot, getAttrStringCopy(name));
    }
}

CError* CGraph::initChilds()
{
    if (CError* error = CView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectByAttr(minMaxFreq, CString("min-max-freq"), true))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectByAttr(minMaxGain, CString("min-max-gain"), true))
        return ZUL_ERROR_PASS(error, fullName());
    const CString update("min-max-update");
    listenObject(minMaxFreq->fullName(), update, CString("min-max-freq-update"));
    listenObject(minMaxGain->fullName(), update, CString("min-max-gain-update"));
    // Both responses report to the same handler, because a change in either one rebuilds the whole
    // curve list.
    listenObject(response->fullName(), CString("update"), CString("filter-response-change"));
    if (altResponse)
        listenObject(altResponse->fullName(), CString("update"), CString("filter-response-change"));
    return nullptr;
}

CError* CGraph::handleViewAreaUpdate(const CRectD& total, const CRectD& clip)
{
    if (CError* error = CView::handleViewAreaUpdate(total, clip))
        return error;
    // The visible part decides the frequencies and the point count, so a move or resize needs a
    // new range and not just new pixels.
    rangeDirty = true;
    return nullptr;
}

// ---- handlers

CError* CGraph::attrCurrentAltGroup(CAttrValue& value)
{
    // Unreadable text becomes group 0 here, which counts as a selected group and shows the
    // alternative total; only a negative number hides it.
    const int32_t group = graphIntOf(value);
    if (group == currentAltGroup)
        return nullptr;
    currentAltGroup = group;
    curvesDirty = true;
    invalidate();
    return nullptr;
}

CError* CGraph::attrCurrentGraph(CAttrValue& value)
{
    // A value that names no band (an empty text: the reference that feeds
    // it has not resolved yet) shows none, not the first band.
    int32_t read = -1;
    const int32_t band = value.readInt(read) ? read : -1;
    if (band == currentGraph)
        return nullptr;
    // The band that was highlighted until now is kept so that addCurve still builds its curve and
    // it can fade out.
    previousGraph = currentGraph;
    currentGraph = band;
    curvesDirty = true;
    invalidate();
    const double now = CRenderClock::now();
    fadeStart = now;
    // Without a timer nothing would step the fade, and the new band would
    // stay invisible: it switches at once, as right after a group change.
    if (now - groupChangeTime < kGroupSwitchWindow || !fadeTimer) {
        fadePosition = 1.0;
        setFading(false);
    } else {
        fadePosition = 0.0;
        setFading(true);
    }
    return nullptr;
}

CError* CGraph::onBandModeChanged(CAttrMap& attrs)
{
    int32_t index = 0;
    if (CAttrValue* value = attrs.findValue(CString("index")))
        index = graphIntOf(*value);
    // The index is checked against the response's band count, so an event for a band that does not
    // exist is ignored. An event without an index means band 0.
    if (index >= 0 && index < response->bandCount())
        response->holdBandLevels(index);
    return nullptr;
}

CError* CGraph::onFadeTimer()
{
    if (!fading)
        return nullptr;
    const double elapsed = CRenderClock::now() - fadeStart;
    // With a fade time of 0.5 s, a tick after 0.2 s gives 0.4: the new band is drawn at 0.4 and
    // the old one at 0.6. The curves stay as they are, since only their opacity changes.
    fadePosition = std::min(1.0, std::max(0.0, elapsed / fadeTime));
    invalidate();
    // Checked after the position is clamped to 1 and the redraw is requested, so the last tick
    // still shows the finished state.
    if (elapsed > fadeTime)
        setFading(false);
    return nullptr;
}

CError* CGraph::onFilterResponseChange()
{
    curvesDirty = true;
    invalidate();
    return nullptr;
}

CError* CGraph::onGroupChange()
{
    response->resetLevelTimes();
    // With no current band, the next index counts as a change even if it is the same number as
    // before the group change, and no band of the old group is left to fade out.
    currentGraph = -1;
    previousGraph = -1;
    groupChangeTime = CRenderClock::now();
    return nullptr;
}

CError* CGraph::onMinMaxFreqUpdate()
{
    rangeDirty = true;
    invalidate();
    return nullptr;
}

// ---- refresh

bool CGraph::prepareDraw()
{
    // The range has to come first: updateFrequencyRange sets curvesDirty, so the curves are
    // rebuilt from the new sampling in the same pass.
    if (rangeDirty) {
        rangeDirty = false;
        updateFrequencyRange();
    }
    if (curvesDirty) {
        curvesDirty = false;
        rebuildCurves();
    }
    // Records without points may be in the list, so a non-empty list alone does not mean there is
    // something to draw.
    for (const CGraphCurve* curve : curves)
        if (curve->points.count() > 0)
            return true;
    return false;
}

void CGraph::updateFrequencyRange()
{
    if (!area)
        return;
    const CRectD& total = area->total();
    const CRectD& clip = area->clip();
    // Written as a negated comparison so that a NaN size is turned away as well, before the
    // divisions below.
    if (!(total.width >= 0.00001) || !(total.height >= 0.00001))
        return;
    originX = clip.x;
    originY = clip.y;
    // s and e are the visible part as fractions of the full width. With a total 1000 wide at x = 0
    // and a clip 500 wide at x = 250, they are 0.25 and 0.75, and n is 500.
    double s = std::min(1.0, std::max(0.0, (clip.x - total.x) / total.width));
    double e = std::min(1.0, std::max(0.0, (clip.x - total.x) / total.width + clip.width / total.width));
    const int32_t n = int32_t(std::min(1e6, std::max(0.0, roundedHalfAway(clip.width))));
    const double p = minMaxFreq->scalePower();
    // Undoes the axis's power scale to get from a position to a parameter: with a power of 2,
    // position 0.25 becomes 0.5.
    if (std::fabs(p - 1.0) > kGraphEpsilon) {
        s = std::pow(s, 1.0 / p);
        e = std::pow(e, 1.0 / p);
    }
    const double low = minMaxFreq->minimum();
    const double high = minMaxFreq->maximum();
    auto frequency = [&](double u) {
        // The log axis gives low * (high / low)^u, so equal pixel steps are equal frequency
        // ratios.
        return minMaxFreq->isLog() ? std::exp(std::log(low) + u * std::log(high / low)) : low + u * (high - low);
    };
    // A range the response cannot use (a log axis from 0 Hz, say) gives it
    // no points rather than non-finite frequencies.
    const double first = frequency(s);
    const double last = frequency(e);
    const bool usable = std::isfinite(first) && std::isfinite(last);
    response->setRange(usable ? first : 0.0, usable ? last : 0.0, usable ? n : 0);
    // Both responses need the same range, because addCurve places point i of either one at originX
    // + i.
    if (altResponse)
        altResponse->setRange(usable ? first : 0.0, usable ? last : 0.0, usable ? n : 0);
    curvesDirty = true;
}

void CGraph::clearCurves()
{
    // The array owns its records and frees them, the last first.
    curves.clear();
}

void CGraph::rebuildCurves()
{
    controlSurface.resolve();
    clearCurves();
    // The list order is the drawing order: the alternative total lies at the bottom, then the main
    // total, then the bands, each with its dynamic curve above it.
    if (altResponse && currentAltGroup >= 0)
        addCurve(*altResponse, 0, false, 2);
    const int32_t bands = response->bandCount();
    // j = 0 stands for the total and j = 1 to bands for band j - 1, hence the inclusive upper
    // limit.
    for (int32_t j = 0; j <= bands; ++j) {
        addCurve(*response, j, false, j == 0 ? 1 : 0);
        if (useWeights && j > 0)
            addCurve(*response, j, true, 3);
    }
}

void CGraph::addCurve(CFilterResponse& source, int32_t j, bool weighted, int32_t colorSlot)
{
    const double gmin = minMaxGain->minimum();
    const double gmax = minMaxGain->maximum();
    // An empty or NaN gain range would make the division below meaningless, so no curve is added.
    if (!(std::fabs(gmax - gmin) > kGraphEpsilon))
        return;
    const int32_t band = j - 1;
    const CFilterResponse::Curve* values = nullptr;
    if (j > 0) {
        if (band != currentGraph && band != previousGraph)
            return;
        // The old band's dynamic curve is built only while a fade is running.
        if (weighted && band != currentGraph && !fading)
            return;
        values = weighted ? source.getBandDynamicResponse(band) : source.getBandResponse(band);
    } else {
        values = source.getTotalResponse();
    }
    CGraphCurve* curve = curves.add(new CGraphCurve);
    if (!curve)
        return;
    curve->colorSlot = colorSlot;
    curve->fades = j > 0;
    curve->isCurrent = band == currentGraph;
    const CRectD total = area ? area->total() : CRectD();
    if (!(total.height >= 0.00001))
        return;
    // The hidden part above the clip, as a fraction of the full height; it is subtracted below
    // because originY is the clip's top.
    const double top = (originY - total.y) / total.height;
    if (values && values->count() > 1) {
        CPointD* points = curve->points.allocate(values->count());
        if (!points)
            return;
        for (int32_t i = 0; i < values->count(); ++i) {
            points[i].x = originX + i;
            // Maps gmax to the top and gmin to the bottom of the full area. For a range of -20 to
            // 20, a value of 10 lies at 0.25 of the height; with a height of 400, total.y = 0 and
            // originY = 100, top is 0.25 and y is 100.
            points[i].y = (1.0 - ((*values)[i] - gmin) / (gmax - gmin) - top) * total.height + originY;
        }
        curve->xAscending = true;
    } else if (showEmptyResponse) {
        CPointD* points = curve->points.allocate(2);
        if (!points)
            return;
        // The flat line lies halfway down the full area, whatever the gain range is.
        const double y = (0.5 - top) * total.height + originY;
        points[0] = CPointD{originX, y};
        points[1] = CPointD{originX + total.width, y};
        curve->xAscending = false;
    }
}

// ---- drawing

double CGraph::curveOpacity(const CGraphCurve& curve) const
{
    // Totals do not take part in the fade. The two band opacities add up to 1, and once
    // fadePosition is 1 the old band is fully transparent.
    if (!curve.fades)
        return 1.0;
    return curve.isCurrent ? fadePosition : 1.0 - fadePosition;
}

void CGraph::draw()
{
    if (!colorSlotTable)
        return;
    for (const CGraphCurve* curve : curves) {
        if (curve->points.count() == 0)
            continue;
        const CColor* color = colorSlotTable->getSlotColor(curve->colorSlot);
        if (!color)
            continue;
        strokeCurve(CPointList{curve->points.data(), curve->points.count()}, curveOpacity(*curve), *color, 255,
                    curve->xAscending);
    }
}

} // namespace zul
