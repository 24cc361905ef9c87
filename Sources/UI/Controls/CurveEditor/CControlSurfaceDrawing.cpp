// Painting the editor into one tile: slider pits, crosshair, segments,
// markers with their hover look, the selection overlay and the rubber band.
// Everything is prepared by the visual model; only the anchor lines place
// their clip here.

#include "UI/Controls/CurveEditor/CControlSurfaceVisual.h"

#include "Graphics/CBrushSet.h"
#include "UI/Params/CUIParam.h"
#include "UI/Views/CColorSlotTable.h"

namespace zul {

namespace {

constexpr double kHoveredSegmentWidth = 4.5;
constexpr double kSegmentWidth = 3.0;
constexpr double kShadowOpacity = 0.33;

bool holds(const CArray<CSPointRef>& list, const CSPointRef& ref)
{
    return list.indexOf(ref) >= 0;
}

} // namespace

// Paints back to front: tracks or lines first, then the markers, then the selection overlay, so
// markers cover segments and highlights cover markers. Slider mode has no crosshair, segments or
// overlay; its selected look comes from drawMarkers.
void CControlSurfaceVisual::draw()
{
    if (isSimpleXYMode && sweep.isRunning())
        return;
    // The base colour name belongs to the shared slot table and the passes below overwrite it, so
    // it is copied here and put back at the end. A new early return between the two points would
    // leave the last marker's name in the table.
    const CString prefix = colorSlotTable ? colorSlotTable->baseColorName : CString();
    if (isSliderMode)
        drawSliderTracks();
    else
        drawCrosshairAndSegments();
    drawMarkers();
    if (!isSliderMode)
        drawSelectionOverlay();
    if (colorSlotTable)
        colorSlotTable->setBaseColorName(prefix);
}

void CControlSurfaceVisual::drawSliderTracks()
{
    if (colorSlotTable)
        colorSlotTable->setBaseColorName(CString("CSSliderBarPit"));
    for (int32_t s = 0; s < sliderCount; ++s) {
        const CSSlider::Track& track = sliders[s].track;
        // The two end pieces are cut only by the main clip, while the middle piece starts at the
        // near end and is cut by the track's own clip. With an imageBase of 100 the pieces are
        // images 102, 103 and 104.
        drawImage(track.imageBase + 2, true, track.nearEnd, mainClipIndex, 1.0, false, false);
        drawImage(track.imageBase + 3, true, track.nearEnd, track.clip, 1.0, false, false);
        drawImage(track.imageBase + 4, true, track.farEnd, mainClipIndex, 1.0, false, false);
    }
}

void CControlSurfaceVisual::drawCrosshairAndSegments()
{
    if (!colorSlotTable)
        return;
    if (isCrosshairShown) {
        if (const CColor* color = colorSlotTable->getSlotColor(4)) {
            fillClip(crosshairClipH, *color, 255);
            fillClip(crosshairClipV, *color, 255);
        }
    }
    for (int i = 0; i < segments.count(); ++i) {
        const CSSegment& segment = *segments[i];
        // hoveredSegment is an index into segments, so -1 matches none. While the segment ends are
        // stale, no segment gets the wide look.
        const double width = i == hoveredSegment && !isSegmentEndsStale ? kHoveredSegmentWidth : kSegmentWidth;
        brush = brushSet ? brushSet->findNearestBrush(width) : nullptr;
        if (segment.color)
            strokeCurve(CPointList{segment.polyline, segment.polylineCount}, 1.0, *segment.color, 255, false);
    }
    // With no segments to stroke, a simple-xy editor shows a flat line across the plot at half its
    // height, provided the active layer's XY parameter has a bridge. With lastTotal.y 50,
    // plotRect.y 10 and a height of 200 the line lies at 160.
    if (isSimpleXYMode && segments.isEmpty() && !layers.isEmpty()) {
        CSLayer* active = layerAt(activeLayer);
        CUIParam* xy = active ? active->param(CSLayer::kXY) : nullptr;
        const CColor* color = colorSlotTable->getSlotColor(2);
        if (xy && xy->bridge() && color) {
            const double y = lastTotal.y + plotRect.y + plotRect.height / 2;
            const CPointD line[2] = {CPointD{lastTotal.x + plotRect.x, y},
                                     CPointD{lastTotal.x + plotRect.x + plotRect.width, y}};
            strokeCurve(CPointList{line, 2}, 1.0, *color, 255, false);
        }
    }
}

// During a freehand gesture the points of every editable, active layer look hovered; otherwise
// hoverList decides.
bool CControlSurfaceVisual::isHoverLook(const CSPointMarker& marker) const
{
    const CSLayer* layer = layerAt(marker.point.layer);
    if (isFreehandActive && layer && layer->isEditable && !layer->isInactive)
        return true;
    return holds(hoverList, marker.point);
}

void CControlSurfaceVisual::drawMarkers()
{
    for (const CSPointMarker* marker : markers) {
        // The running sweep's point gets no marker here, and drawSelectionOverlay makes the same
        // test so that no highlight appears without its marker.
        if (sweep.isRunning() && marker->point == sweep.point)
            continue;
        if (marker->isAnchor && colorSlotTable) {
            // One clip serves all anchor lines: it is moved to this marker's centre, one unit wide
            // and the full height, then filled. Moving and filling must stay paired within the
            // loop.
            setClipRect(currentLinesClip, CRectD{marker->centreX, 0, 1, lastTotal.height});
            if (const CColor* color = colorSlotTable->getSlotColor(5))
                fillClip(currentLinesClip, *color, 255);
        }
        if (colorSlotTable) {
            // The suffix goes onto a local copy, which leaves the marker's stored name unchanged
            // for the next paint.
            CString name = marker->colorName;
            if (isHoverLook(*marker))
                name.append("_Hover");
            colorSlotTable->setBaseColorName(name);
        }
        int32_t image = marker->image;
        double opacity = controlPointsAlpha;
        if (isSliderMode) {
            // Sliders ignore controlPointsAlpha. A selected one uses the next image, and an
            // unselected one gets its shadow drawn first, so that it lies beneath.
            opacity = 1.0;
            if (holds(selectionList, marker->point)) {
                image += 1;
            } else if (!isShadowHidden) {
                drawImage(marker->image + 5, true, CPointI{marker->imageX, marker->imageY}, mainClipIndex,
                          kShadowOpacity, false, false);
            }
        }
        const CSLayer* layer = layerAt(marker->point.layer);
        // The reductions multiply: with an alpha of 0.8, a point that is outside and on an
        // inactive layer is drawn at 0.8 * 0.25 * 0.5 = 0.1.
        if (layer && layer->isInactive)
            opacity *= 0.25;
        if (!marker->isInside)
            opacity *= 0.5;
        drawImage(image, true, CPointI{marker->imageX, marker->imageY}, mainClipIndex, opacity, false, false);
    }
}

void CControlSurfaceVisual::drawSelectionOverlay()
{
    if (colorSlotTable)
        colorSlotTable->setBaseColorName(CString("CSSelectLine"));
    for (const CSPointMarker* marker : markers) {
        if (sweep.isRunning() && marker->point == sweep.point)
            continue;
        const CSLayer* layer = layerAt(marker->point.layer);
        // Points inside an open rubber band already look selected here, before they are in
        // selectionList; points of layers that are not editable are left out of this preview.
        const bool selected =
            holds(selectionList, marker->point) ||
            (isSelectionRectMode && layer && layer->isEditable && isInSelectionRect(marker->centreX, marker->centreY));
        const CPointI at{marker->imageX, marker->imageY};
        if (marker->point == currentPoint) {
            // Images 0 to 9 find their current-point look 20 further on, others 10 further on:
            // image 3 becomes 23 and image 12 becomes 22. The selected look is 10 further on for
            // both, at half opacity.
            const int32_t offset = marker->image >= 0 && marker->image <= 9 ? 20 : 10;
            drawImage(marker->image + offset, true, at, mainClipIndex, 1.0, false, false);
        } else if (selected) {
            drawImage(marker->image + 10, true, at, mainClipIndex, 0.5, false, false);
        }
    }
    if (!isSelectionRectMode || !colorSlotTable)
        return;
    // The rubber band comes last and so covers the markers; its corner images are cut by the same
    // clip as its fill.
    if (const CColor* fill = colorSlotTable->getSlotColor(0))
        fillClip(selectionRectClip, *fill, 255);
    drawImage(50, true, selectionCornerPositions[1], selectionRectClip, 1.0, true, false);
    drawImage(50, true, selectionCornerPositions[3], selectionRectClip, 1.0, true, false);
    drawImage(60, true, selectionCornerPositions[0], selectionRectClip, 1.0, false, true);
    drawImage(60, true, selectionCornerPositions[2], selectionRectClip, 1.0, false, true);
}

} // namespace zul
