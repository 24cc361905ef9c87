// The layer records: registration, the settings the layer objects pass on,
// and the access services the other parts of the editor share.

#include "UI/Controls/CurveEditor/CControlSurfaceBase.h"

#include "Core/CError.h"
#include "UI/Params/CMinMax.h"
#include "UI/Params/CUIParam.h"

namespace zul {

// Keeps the curve editor's layer records in one list and changes them by index, the value that
// addLayer hands back. The setters look the record up through layerAt and do nothing when there is
// none; many also stop when the value is unchanged, so that a repeated setting causes no new
// layout or ordering. Points are addressed by a layer and point pair, checked against the layer's
// pointCount, while the stored array may be shorter and grows when a record is asked for.
CSPoint& CSLayer::getPoint(int32_t index)
{
    const int32_t had = points.count();
    // With 2 points stored, asking for index 4 grows the array to 5 and fills 2, 3 and 4 with the
    // layer's defaults.
    if (index >= had && points.resize(index + 1)) {
        for (int32_t i = had; i <= index; ++i)
            points[i] = pointDefaults;
    }
    if (index >= 0 && index < points.count())
        return points[index];
    // Out of memory (or a negative index): a scratch record keeps callers
    // off foreign memory.
    static CSPoint spare;
    // Reset on every use because this one static record serves all layers; values written through
    // an earlier reference to it are gone.
    spare = pointDefaults;
    return spare;
}

int32_t CControlSurfaceBase::addLayer(const CString& name)
{
    auto* layer = new CSLayer;
    if (!layer || !layers.add(layer))
        return -1;
    layer->name = name;
    // The new record is the last one, so the first layer gets index 0 and the indexes already
    // handed out stay valid.
    return layers.count() - 1;
}

void CControlSurfaceBase::updateLayerActivity(int32_t index)
{
    CSLayer* layer = layerAt(index);
    if (!layer)
        return;
    // Worked out afresh: one inactive parameter among these slots is enough to switch the layer
    // off, and slots without a parameter do not count. This also replaces what deactivateLayer has
    // set.
    layer->isInactive = 0;
    for (CSLayer::Slot slot : {CSLayer::kXY, CSLayer::kX, CSLayer::kY, CSLayer::kBandwidth, CSLayer::kFilterMode,
                               CSLayer::kPrevFilterMode}) {
        CUIParam* param = layer->param(slot);
        if (param && !param->isActive())
            layer->isInactive = 1;
    }
    requestLayoutUpdate();
}

void CControlSurfaceBase::deactivateLayer(int32_t index)
{
    if (CSLayer* layer = layerAt(index)) {
        layer->isInactive = 1;
        requestLayoutUpdate();
    }
}

// The setters refuse an index that names no layer: a layer object whose init
// failed holds -1.
void CControlSurfaceBase::setLayerColorSwatch(int32_t index, CColorSwatch* swatch)
{
    CSLayer* layer = layerAt(index);
    if (!layer || layer->colorSwatch == swatch)
        return;
    layer->colorSwatch = swatch;
    requestLayoutUpdate();
}

void CControlSurfaceBase::setLayerDragSegments(int32_t index, bool value)
{
    CSLayer* layer = layerAt(index);
    if (!layer || layer->isDragSegments == value)
        return;
    layer->isDragSegments = value;
    requestLayoutUpdate();
}

void CControlSurfaceBase::setLayerEditable(int32_t index, bool value)
{
    CSLayer* layer = layerAt(index);
    if (!layer || layer->isEditable == value)
        return;
    layer->isEditable = value;
    requestLayoutUpdate();
}

void CControlSurfaceBase::setLayerSorted(int32_t index, bool value)
{
    CSLayer* layer = layerAt(index);
    if (!layer || layer->isSorted == value)
        return;
    layer->isSorted = value;
    // Turning sorting off leaves the existing point order as it stands.
    if (value)
        rebuildPointOrder(index);
}

void CControlSurfaceBase::setLayerVertical(int32_t index, bool value)
{
    CSLayer* layer = layerAt(index);
    if (!layer || layer->isVertical == value)
        return;
    layer->isVertical = value;
    // An unsorted layer just stores the direction; the order is built when setLayerSorted turns
    // sorting on.
    if (layer->isSorted)
        rebuildPointOrder(index);
}

void CControlSurfaceBase::setLayerVisible(int32_t index, bool value)
{
    CSLayer* layer = layerAt(index);
    if (!layer || layer->isVisible == value)
        return;
    layer->isVisible = value;
    requestLayoutUpdate();
}

void CControlSurfaceBase::setLayerLinkedLayer(int32_t index, const CString& name)
{
    if (CSLayer* layer = layerAt(index))
        layer->linkedLayer = name;
}

void CControlSurfaceBase::setLayerMinMaxX(int32_t index, CMinMax* range)
{
    CSLayer* layer = layerAt(index);
    if (!layer)
        return;
    // The old range is let go while the field still names it; after the assignment the record no
    // longer says which one to drop.
    dropMinMaxSubscription(layer->minMaxX);
    layer->minMaxX = range;
    listenMinMax(range);
}

void CControlSurfaceBase::setLayerMinMaxY(int32_t index, CMinMax* range)
{
    CSLayer* layer = layerAt(index);
    if (!layer)
        return;
    dropMinMaxSubscription(layer->minMaxY);
    layer->minMaxY = range;
    listenMinMax(range);
}

// Points fixed on an axis take the new value there; on a free axis a point
// keeps the position it had.
void CControlSurfaceBase::replaceLayerPoints(int32_t index, const CArray<CSPoint, 1>& newPoints)
{
    CSLayer* layer = layerAt(index);
    if (!layer)
        return;
    // Copied first, because the next assignment overwrites the positions that the loop puts back.
    // With 3 old and 5 new points, points 3 and 4 keep the positions they came with.
    const CArray<CSPoint, 1> old(layer->points);
    layer->points = newPoints;
    for (int i = 0; i < old.count() && i < newPoints.count(); ++i) {
        CSPoint& point = layer->points[i];
        if (!point.isFixedX)
            point.x = old[i].x;
        if (!point.isFixedY)
            point.y = old[i].y;
    }
    // Hover references are layer and point numbers, which may mean other points, or none, in the
    // new set.
    hoverList.clear();
    hoveredPoint = CSPointRef();
    isPointsRedrawPending = true;
    invalidate();
    if (isValidRef(currentPoint))
        addToSelection(currentPoint, false);
    refreshLayer(index);
}

int32_t CControlSurfaceBase::findLayerByName(const CString& name) const
{
    // With duplicate names the lowest index wins.
    for (int i = 0; i < layers.count(); ++i)
        if (layers[i]->name == name)
            return i;
    return -1;
}

bool CControlSurfaceBase::isValidRef(const CSPointRef& ref) const
{
    const CSLayer* layer = layerAt(ref.layer);
    // Compared with pointCount, not with the stored array, so a valid reference can still lack a
    // record until getPoint makes one.
    return layer && ref.point >= 0 && ref.point < layer->pointCount;
}

CSPoint* CControlSurfaceBase::getPointRecord(const CSPointRef& ref)
{
    if (!isValidRef(ref))
        return nullptr;
    CSLayer* layer = layers[ref.layer];
    CSPoint& point = layer->getPoint(ref.point);
    // If the array could not grow it is still too short here, and the caller gets null instead of
    // the shared scratch record.
    return layer->points.count() > ref.point ? &point : nullptr;
}

void CControlSurfaceBase::getPointNumberText(const CSPointRef& ref, CString& out)
{
    out = CString();
    if (sweep.holds(ref) || !isValidRef(ref))
        return;
    const CSLayer* layer = layers[ref.layer];
    const bool hasGroupParam = layer->param(CSLayer::kX) || layer->param(CSLayer::kY) || layer->param(CSLayer::kXY);
    const int32_t group = getLayerGroup(ref.layer);
    if (!hasGroupParam || group < 0 || group >= maxPointNumbersGroups || ref.point >= maxPointNumbers)
        return;
    const CSPoint* point = getPointRecord(ref);
    // The sum is a character code: a numberBase of 49, the code of "1", and point 2 give 51, which
    // is "3".
    if (point)
        out.appendChar(static_cast<uint32_t>(point->numberBase + ref.point));
}

int32_t CControlSurfaceBase::getLayerGroup(int32_t index) const
{
    const CSLayer* layer = layerAt(index);
    if (!layer)
        return -1;
    // The first bound parameter in this order decides the group, even if the others are in a
    // different one.
    for (CSLayer::Slot slot : {CSLayer::kX, CSLayer::kY, CSLayer::kXY})
        if (const CUIParam* param = layer->param(slot))
            return param->currentGroup();
    return -1;
}

} // namespace zul
