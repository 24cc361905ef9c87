// The layout side of the editor's drawing: the plot rectangle, the rulers'
// pixel ranges, the hairline objects of slider mode and the work done once
// per render pass.

#include "UI/Controls/CurveEditor/CControlSurfaceVisual.h"

#include "Core/CApplication.h"
#include "Core/CError.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaSolver.h"
#include "UI/Views/ViewLog.h"

#include <cmath>

namespace zul {

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;

// The negated comparison makes a NaN on either side count as a change. The tolerance is absolute,
// so for values of 2 and above this amounts to an exact comparison.
bool changed(double from, double to)
{
    return !(std::fabs(from - to) <= kEpsilon);
}

} // namespace

// The plot rectangle is settled before the visuals are rebuilt, and the hairlines come last
// because they read the slider count, knobs and track widths. The first error skips the remaining
// steps.
CError* CControlSurfaceVisual::handleViewAreaUpdate(const CRectD& total, const CRectD& clipRect)
{
    if (CError* error = CControlSurfaceEvents::handleViewAreaUpdate(total, clipRect))
        return ZUL_ERROR_PASS(error, fullName());
    updatePlotRect();
    if (CError* error = rebuildVisuals())
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(updateHairlines(), fullName());
}

// The slider images stick out of the plot area by half their size, so the
// plot rectangle leaves that margin on the axes where sliders stand.
void CControlSurfaceVisual::updatePlotRect()
{
    double mx = 0, my = 0;
    bool useX = false, useY = false;
    if (isSliderMode) {
        for (CSLayer* layer : layers) {
            if (layer->pointCount <= 0)
                continue;
            const bool vertical = layer->isVertical != 0;
            // Several sliders of a vertical layer need the x margin as well, several of a
            // horizontal one the y margin. With 20 by 30 images in a 200 by 100 area, one vertical
            // slider gives the rectangle 0, 15, 200, 70, and two give 10, 15, 180, 70.
            if (layer->pointCount > 1) {
                useX = useX || vertical;
                useY = useY || !vertical;
            }
            for (int32_t j = 0; j < layer->pointCount; ++j) {
                // Called for its side effect: it grows the layer's point array to include j.
                layer->getPoint(j);
                double w = 0, h = 0;
                getImageSize(vertical ? 100 : 200, true, w, h);
                if (w / 2 > mx) {
                    mx = w / 2;
                    useX = useX || !vertical;
                }
                if (h / 2 > my) {
                    my = h / 2;
                    useY = useY || vertical;
                }
            }
        }
    }
    if (!useX)
        mx = 0;
    if (!useY)
        my = 0;
    // The lower bound keeps the size positive when the margins exceed the area: width 15 with a
    // margin of 10 would give -5 and becomes 0.001.
    const CRectD next{mx, my, std::fmax(0.001, lastTotal.width - 2 * mx), std::fmax(0.001, lastTotal.height - 2 * my)};
    if (!changed(plotRect.x, next.x) && !changed(plotRect.y, next.y) && !changed(plotRect.width, next.width) &&
        !changed(plotRect.height, next.height))
        return;
    plotRect = next;
    giveRulersRanges();
}

void CControlSurfaceVisual::giveRulersRanges()
{
    // The list also contains the rulers of the hairline objects, which createHairlines adds, so a
    // moved plot rectangle reaches them too.
    for (CView* ruler : rulers) {
        if (!ruler)
            continue;
        if (ruler->getAttrBool(CString("is-vertical"), false))
            setRulerRange(*ruler, plotRect.y, plotRect.y + plotRect.height - 1);
        else
            setRulerRange(*ruler, plotRect.x, plotRect.x + plotRect.width - 1);
    }
}

// A ruler lays its scale out over its own area (its owner-set range,
// CRuler::rangeGiven, stays unset): a moved plot rectangle only requests
// the ruler's layout.
void CControlSurfaceVisual::setRulerRange(CView& ruler, double, double)
{
    if (ruler.area)
        ruler.area->store().markChanged(ruler.area);
}

CError* CControlSurfaceVisual::updateHairlines()
{
    if (!isSliderMode)
        return nullptr;
    // Only the difference is created or released: going from 2 sliders to 5 makes entries 2 to 4,
    // and going back releases the same three.
    const int32_t before = sliderHairlines.count();
    if (sliderCount > before) {
        if (CError* error = createHairlines(before, sliderCount))
            return ZUL_ERROR_PASS(error, fullName());
    } else if (sliderCount < before) {
        releaseHairlines(sliderCount, before);
    }
    if (sliderCount != before)
        giveRulersRanges();
    // An entry may be null when its object could not be made as a view, hence the test after the
    // cast.
    for (int32_t k = 0; k < sliderCount && k < sliderHairlines.count(); ++k) {
        auto* hairlines = dynamic_cast<CView*>(sliderHairlines[k]);
        // Centres the hairlines on the knob, relative to the editor's left edge: knob 150, edge
        // 100 and track width 20 give 150 - 0.5 - 100 - 10 = 39.5.
        if (hairlines && hairlines->area)
            hairlines->area->setOuterBorderLeft(sliders[k].knob.x - 0.5 - lastTotal.x - sliders[k].trackRect.width / 2);
    }
    return nullptr;
}

CError* CControlSurfaceVisual::createHairlines(int32_t from, int32_t to)
{
    if (!sliderHairlines.resize(to))
        return ZUL_ERROR(fullName(), "@zulstr_CControlSurfaceVisual_NoMemory Out of memory.");
    // Entries are null until their object exists, so one skipped below is passed over by
    // updateHairlines and releaseHairlines.
    for (int32_t j = from; j < to; ++j)
        sliderHairlines[j] = nullptr;
    const CString templateName = getAttrStringCopy(CString("hairlines-tag"));
    for (int32_t j = from; j < to; ++j) {
        CAttrMap attrs;
        attrs.findOrInsert("min-max")->setFromCString(getAttrStringCopy(CString("min-max")));
        // The track width is in scaled pixels and the attribute takes it unscaled: 30 at a scale
        // of 1.5 becomes 20.
        attrs.findOrInsert("width")->setDouble(sliders[j].trackRect.width / CApplication::uiScale());
        CObject* created = nullptr;
        if (CError* error = createChild(created, templateName, CString("hairlines"), true, &attrs, nullptr)) {
            // The entries not made yet stay out of the array.
            sliderHairlines.resize(j);
            return ZUL_ERROR_PASS(error, fullName());
        }
        auto* hairlines = dynamic_cast<CView*>(created);
        if (!hairlines) {
            writeObjectLogLine(CString("Unable to create hairlines object"), *this);
            continue;
        }
        sliderHairlines[j] = hairlines;
        // The tag check is what permits the static cast. The pointers added here must leave the
        // list again before the hairlines are released.
        for (const char* path : {".ruler1", ".ruler2"}) {
            CObject* ruler = hairlines->findObject(CString(path));
            if (ruler && ruler->tag() == "ui:ruler")
                rulers.add(static_cast<CView*>(ruler));
        }
    }
    return nullptr;
}

// The range must reach the end of the array, as it does in updateHairlines, because the final
// resize cuts off everything from the first index on.
void CControlSurfaceVisual::releaseHairlines(int32_t from, int32_t to)
{
    for (int32_t j = from; j < to; ++j) {
        CObject* hairlines = sliderHairlines[j];
        if (!hairlines)
            continue;
        for (const char* path : {".ruler1", ".ruler2"}) {
            CObject* ruler = hairlines->findObject(CString(path));
            // Taken out before releaseBridged, as giveRulersRanges would otherwise go on using
            // rulers of a released object.
            const int at = ruler ? rulers.indexOf(static_cast<CView*>(ruler)) : -1;
            if (at >= 0)
                rulers.removeAt(at);
        }
        hairlines->releaseBridged();
    }
    sliderHairlines.resize(from);
}

// Does the work left pending since the last pass and returns whether there is anything to draw.
// Errors are logged, as the result has no room for them.
bool CControlSurfaceVisual::prepareDraw()
{
    if (isVisualsRebuildPending) {
        // Cleared before the rebuild, so that a request raised during it survives until the next
        // pass.
        isVisualsRebuildPending = false;
        CError::logAndDelete(rebuildVisuals());
    }
    // A popup opened since the last pass uses up the pending redraw without publishing the graph
    // point.
    if (isPopupOpened) {
        isPopupOpened = false;
        isPointsRedrawPending = false;
    } else if (isPointsRedrawPending) {
        isPointsRedrawPending = false;
        CError::logAndDelete(publishCurrentGraphPoint(false));
    }
    // Comes before the pending point is applied, so that this point meets the selection set of the
    // present key.
    switchSelectionSet();
    // A selection made through a layer's selection parameter becomes the
    // current point here, once per render pass.
    if (pendingCurrentPoint.layer != -1 && pendingCurrentPoint.point != -1) {
        // The current point is set first because publishCurrentGraphPoint reads it when no point
        // is hovered.
        CError::logAndDelete(setCurrentPoint(pendingCurrentPoint));
        CError::logAndDelete(updateCursorReadout());
        CError::logAndDelete(publishCurrentGraphPoint(false));
        pendingCurrentPoint = CSPointRef();
    }
    return isSliderMode || isSelectionRectMode || !segments.isEmpty() || isSimpleXYMode || !markers.isEmpty() ||
           isCrosshairShown;
}

} // namespace zul
