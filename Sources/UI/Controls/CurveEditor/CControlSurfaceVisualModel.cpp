// The editor's visual model: markers, segments, sliders and point numbers
// built from the layers' points, in window pixels, so that drawing a tile
// does no layout work.

#include "UI/Controls/CurveEditor/CControlSurfaceVisual.h"

#include "UI/Controls/CurveEditor/CurveEditorValues.h"

#include "Core/CApplication.h"
#include "Core/CError.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CUIParam.h"
#include "UI/Resources/CColorSwatch.h"
#include "UI/Views/CColorSlotTable.h"

#include <cmath>

namespace zul {

namespace {

// Tolerance in markerColorName: a filter mode this close to 0 counts as off.
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kInsideMargin = 0.00001;
// Distance of a fixed-y anchor above the bottom of the plot, before scaling.
constexpr double kAnchorLift = 15.0;
// Offset of a number label from its marker's centre, before scaling.
constexpr double kNumberOffset = 10.0;

// Halves away from zero; a NaN or a huge value (from damaged positions)
// lands on 0 instead of an undefined integer conversion.
int32_t roundPixel(double v)
{
    // The negative branch mirrors the positive one, so 2.5 gives 3 and -2.5 gives -3.
    const double r = v >= 0 ? std::floor(v + 0.5) : -std::floor(0.5 - v);
    return r > -2147483648.0 && r < 2147483647.0 ? int32_t(r) : 0;
}

// Rounds to a tenth of a pixel: 12.34 becomes 123, then 12.3. The fallback to 0 in roundPixel
// applies to ten times the value, so it starts near 214 million here.
double tenth(double v)
{
    return roundPixel(10 * v) / 10.0;
}

// A NaN fails both comparisons and so counts as outside.
bool isInsideUnit(double v)
{
    return v > -kInsideMargin && v < 1 + kInsideMargin;
}

} // namespace

CSPointMarker* CControlSurfaceVisual::appendMarker()
{
    return markers.add(new CSPointMarker);
}

CSSegment* CControlSurfaceVisual::appendSegment()
{
    return segments.add(new CSSegment);
}

// Rebuilds the whole model instead of patching it: the lists are emptied, each layer adds its
// visuals, then labels, event and cursor readout follow from the finished markers.
CError* CControlSurfaceVisual::rebuildVisuals()
{
    const int32_t oldSliderCount = sliderCount;
    // Only the count is reset. The slider entries stay, and with them the clips that addSlider
    // uses again.
    sliderCount = 0;
    while (!markers.isEmpty())
        markers.removeAt(markers.count() - 1);
    while (!segments.isEmpty())
        segments.removeAt(segments.count() - 1);
    // Layers are added from last to first, so the markers of layer 0 end up last in the list.
    for (int32_t l = layers.count() - 1; l >= 0; --l)
        if (CError* error = addLayerVisuals(l))
            return ZUL_ERROR_PASS(error, fullName());
    // Labels are matched to markers by list index, so the marker list must be complete by now.
    if (CError* error = updatePointNumbers())
        return ZUL_ERROR_PASS(error, fullName());
    // The event goes out only when the number differs from the one before the rebuild, and only
    // once sliders and labels are up to date.
    if (sliderCount != oldSliderCount)
        if (CError* error = sendEvent(CString("slider-count-changed"), false))
            return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(updateCursorReadout(), fullName());
}

CError* CControlSurfaceVisual::addLayerVisuals(int32_t layerIndex)
{
    CSLayer& layer = *layers[layerIndex];
    // Tested before the visibility check, so even a hidden or empty layer fails the rebuild when
    // neither it nor the editor has a swatch.
    if (!layer.colorSwatch && !colorSwatch.getTarget())
        return ZUL_ERROR(fullName(), "Unable to locate color swatch");
    if (!layer.isVisible || layer.pointOrder.isEmpty())
        return nullptr;
    // Neighbours come from pointOrder, not from the point index: an order of 2, 0, 1 joins 2 to 0
    // and 0 to 1. The last point gets -1 and starts no segment.
    for (int i = 0; i < layer.pointOrder.count(); ++i) {
        const int32_t next = i + 1 < layer.pointOrder.count() ? layer.pointOrder[i + 1] : -1;
        addPointVisual(layer, layerIndex, layer.pointOrder[i], next);
    }
    return nullptr;
}

void CControlSurfaceVisual::addPointVisual(CSLayer& layer, int32_t layerIndex, int32_t p, int32_t next)
{
    if (p < 0)
        return;
    const CSPoint point = layer.getPoint(p);
    const bool vertical = layer.isVertical != 0;
    // Outside slider mode each kind has a block of ten image numbers: kind 3 starts at 30, and
    // placeMarkerImage may pick 31 to 33.
    const int32_t base = isSliderMode ? (vertical ? 100 : 200) : 10 * point.kind;
    isSlidersVertical = vertical;
    double w = 0, h = 0;
    markerImageSize(base, vertical, w, h);
    CSPointMarker* marker = appendMarker();
    if (!marker)
        return;
    // Judged by the unclamped position. The centre below is clamped, so a point outside the plot
    // sits on its edge with isInside false.
    marker->isInside = isInsideUnit(point.x) && isInsideUnit(point.y);
    // The factor width - 1 puts x = 1 on the last pixel column: with a plot at 10 and 101 wide, x
    // = 0.5 gives 60. The y axis is flipped because pixels count downwards.
    double cx = plotRect.x + (plotRect.width - 1) * clampToUnit(point.x);
    double cy = plotRect.y + (1 - clampToUnit(point.y)) * plotRect.height;
    marker->isAnchor = point.kind == CSPoint::kKindAnchor;
    // Such an anchor ignores its y value; at a scale of 2 it sits 30 pixels above the bottom of
    // the plot.
    if (marker->isAnchor && point.isFixedY)
        cy = plotRect.y + plotRect.height - kAnchorLift * CApplication::uiScale();
    marker->colorName = markerColorName(layer, point, p);
    cx = tenth(cx);
    cy = tenth(cy);
    placeMarkerImage(*marker, base, cx, cy);
    // The limit keeps addSlider within the slider array. Points beyond it still get a marker, but
    // no slider.
    if (isSliderMode && layer.isEditable && sliderCount < kMaxSliders)
        addSlider(layer, layerIndex, p, *marker, base);
    marker->point = CSPointRef{layerIndex, p};
    // Centre and hit area are relative to the view, while imageX and imageY include lastTotal and
    // are window pixels.
    marker->hitRect = CRectD{cx - w / 2, cy - h / 2, w, h};
    if (layer.isDragSegments && next >= 0 && isValidRef(CSPointRef{layerIndex, next}))
        addSegmentVisual(layer, layerIndex, point, next, marker->point);
}

// A marker's image size; sliders take a narrower hit area across their track.
void CControlSurfaceVisual::markerImageSize(int32_t base, bool vertical, double& w, double& h)
{
    getImageSize(base, true, w, h);
    if (!isSliderMode)
        return;
    // Only the side across the track shrinks: a vertical slider's image 40 pixels wide gets a hit
    // area of 26.
    if (vertical)
        w *= 0.65;
    else
        h *= 0.65;
}

// The point's colour in the layer's swatch; a band that is off takes colour 0.
CString CControlSurfaceVisual::markerColorName(CSLayer& layer, const CSPoint& point, int32_t p)
{
    // The layer's own swatch takes precedence over the editor's.
    CColorSwatch* swatch = layer.colorSwatch ? layer.colorSwatch : colorSwatch.resolve();
    int32_t colorIndex = point.color;
    // The mode is read from the parameter, not from the point record; a layer without this
    // parameter keeps the point's colour.
    if (CUIParam* mode = layer.param(CSLayer::kFilterMode))
        if (std::fabs(mode->getValue(p, -1)[0]) <= kEpsilon)
            colorIndex = 0;
    return swatch ? swatch->getColorName(colorIndex) : CString();
}

// The marker's image at whole pixels around its centre; outside the slider
// mode half-pixel variants stand in for sub-pixel placement.
void CControlSurfaceVisual::placeMarkerImage(CSPointMarker& marker, int32_t base, double cx, double cy)
{
    marker.centreX = cx;
    marker.centreY = cy;
    marker.imageX = roundPixel(lastTotal.x + cx);
    marker.imageY = roundPixel(lastTotal.y + cy);
    marker.image = base;
    if (isSliderMode)
        return;
    // How far rounding moved the image. An exact 10.6 rounds to 11, d is 0.4, and the half-pixel
    // variant is drawn at 10; 10.4 gives the same variant at 10, while 10.2 keeps the plain image.
    const double d = marker.imageX - cx - lastTotal.x;
    if (d > 0.25) {
        marker.image += 1;
        marker.imageX -= 1;
    } else if (d < -0.25) {
        marker.image += 1;
    }
    // The vertical shift adds 2 where the horizontal one adds 1, so the two combine without
    // clashing: both together give base + 3.
    const double e = marker.imageY - cy - lastTotal.y;
    if (e > 0.25) {
        marker.image += 2;
        marker.imageY -= 1;
    } else if (e < -0.25) {
        marker.image += 2;
    }
}

// The draggable segment from a point to the next one of its layer.
void CControlSurfaceVisual::addSegmentVisual(CSLayer& layer, int32_t layerIndex, const CSPoint& point, int32_t next,
                                             const CSPointRef& from)
{
    CSSegment* segment = appendSegment();
    if (!segment)
        return;
    const CSPoint& end = layer.getPoint(next);
    segment->color = colorSlotTable ? colorSlotTable->getSlotColor(layer.isEditable ? 2 : 3) : nullptr;
    segment->from = from;
    segment->to = CSPointRef{layerIndex, next};
    const double left = lastTotal.x + plotRect.x;
    const double top = lastTotal.y + plotRect.y;
    // Unlike the marker centre, the ends are not clamped, so a segment keeps its true slope when a
    // point lies outside the plot.
    segment->polyline[0] = CPointD{left + (plotRect.width - 1) * point.x, top + (1 - point.y) * plotRect.height};
    segment->polyline[1] = CPointD{left + (plotRect.width - 1) * end.x, top + (1 - end.y) * plotRect.height};
    segment->polylineCount = 2;
}

void CControlSurfaceVisual::addSlider(CSLayer& layer, int32_t layerIndex, int32_t p, const CSPointMarker& marker,
                                      int32_t base)
{
    // The caller has checked that a slot is free; the slot counts as used only after the increment
    // at the end.
    CSSlider& slider = sliders[sliderCount];
    const bool vertical = layer.isVertical != 0;
    slider.point = CSPointRef{layerIndex, p};
    slider.knob = CPointI{marker.imageX, marker.imageY};
    double w4 = 0, h4 = 0, w2 = 0, h2 = 0;
    getImageSize(base + 4, true, w4, h4);
    getImageSize(base + 2, true, w2, h2);
    const double cx = marker.centreX, cy = marker.centreY;
    slider.trackRect = vertical ? CRectD{cx - w2 / 2, plotRect.y, w2, plotRect.height}
                                : CRectD{plotRect.x, cy - h2 / 2, plotRect.width, h2};
    slider.track.imageBase = base;
    // Both ends start at the knob to take over its position across the track; the branch below
    // then replaces the coordinate along it.
    slider.track.nearEnd = slider.knob;
    slider.track.farEnd = slider.knob;
    if (vertical) {
        slider.track.farEnd.y = roundPixel(lastTotal.y + plotRect.y + plotRect.height);
        slider.track.nearEnd.y = roundPixel(lastTotal.y + plotRect.y);
    } else {
        slider.track.farEnd.x = roundPixel(lastTotal.x + plotRect.x + plotRect.width);
        slider.track.nearEnd.x = roundPixel(lastTotal.x + plotRect.x);
    }
    // A clip is made once per slider slot and moved on later rebuilds; 0 means the slot has none
    // yet.
    if (slider.track.clip == 0)
        slider.track.clip = addClip();
    // The body lies between the two end caps.
    setClipRect(slider.track.clip,
                vertical ? CRectD{0, plotRect.y + h2 / 2, lastTotal.width, plotRect.height - (h2 + h4) / 2}
                         : CRectD{plotRect.x + w2 / 2, 0, plotRect.width - (w2 + w4) / 2, lastTotal.height});
    ++sliderCount;
}

// Label views are created on demand and kept. When there are fewer markers than views, the surplus
// ones are hidden.
CError* CControlSurfaceVisual::updatePointNumbers()
{
    if (maxPointNumbers <= 0)
        return nullptr;
    const int32_t shown = markers.count() < maxPointNumbers ? markers.count() : maxPointNumbers;
    const CString templateName = getAttrStringCopy(CString("point-num-tag"));
    while (pointNumberViews.count() < shown) {
        CObject* created = nullptr;
        if (CError* error = createChild(created, templateName, CString("point-num"), true, nullptr, nullptr))
            return ZUL_ERROR_PASS(error, fullName());
        // A child that is not a view is stored as null. It still counts, so the loop ends, and the
        // loop below skips it.
        pointNumberViews.add(dynamic_cast<CView*>(created));
    }
    const double offset = kNumberOffset * CApplication::uiScale();
    for (int32_t l = 0; l < pointNumberViews.count(); ++l) {
        CView* label = pointNumberViews[l];
        if (!label)
            continue;
        CString text;
        if (l < shown)
            getPointNumberText(markers[l]->point, text);
        if (l < shown && !text.isEmpty()) {
            if (CError* error = label->setAttrString(CString("title"), text, true))
                return ZUL_ERROR_PASS(error, fullName());
            if (label->area) {
                // The label's corner goes left of and above the marker centre, by 15 pixels each
                // way at a scale of 1.5.
                label->area->setOuterBorderLeft(markers[l]->centreX - offset);
                label->area->setOuterBorderTop(markers[l]->centreY - offset);
            }
        }
        // A marker without number text hides its label too, leaving the old title and place
        // untouched.
        const bool hidden = l >= shown || text.isEmpty();
        if (CError* error = label->setAttrInt(CString("is-hidden"), hidden ? 1 : 0, true))
            return ZUL_ERROR_PASS(error, fullName());
    }
    return nullptr;
}

} // namespace zul
