#include "Graphics/CLinearBitmap.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CColorSlotTable.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowSharedData.h"

#include <algorithm>

namespace zul {

namespace {

// Below these a view is not painted at all; from the upper one on it is
// painted straight into the tile.
constexpr double kMinPaintedSize = 0.1;
constexpr double kMinOpacity = 0.001;
constexpr double kStraightOpacity = 0.999;
// A look whose fade weight is at most this is neither drawn nor blended.
constexpr double kMinLookWeight = 0.01;

} // namespace

bool CView::prepareDrawOnce(int32_t pass)
{
    if (pass > preparedPass) {
        preparedPass = pass;
        preparedResult = prepareDraw();
    }
    return preparedResult;
}

// The scratch bitmaps come from the window shared data; a view that found
// none paints nothing where it would need them rather than drawing into a
// bitmap that is not there.
bool CView::hasScratchFor(bool layered) const
{
    if (layered && !scratchBitmaps[CWindowSharedData::kOpacityLayer])
        return false;
    return !isLookFading ||
           (scratchBitmaps[CWindowSharedData::kShownLook] && scratchBitmaps[CWindowSharedData::kTargetLook]);
}

void CView::drawSector(CLinearBitmap& tile, int32_t sectorIndex, const CRectI& tileClip)
{
    const CSectorMap* map = rootPlacement ? rootPlacement->sectorMap : nullptr;
    if (!area || !map || map->columns() <= 0 || sectorIndex < 0)
        return;
    // The Clip rectangle of the last layout result, as the area holds it.
    const CRectD& visible = lastClip;
    if (visible.width <= kMinPaintedSize || visible.height <= kMinPaintedSize || opacity < kMinOpacity)
        return;
    const bool layered = opacity < kStraightOpacity;
    if (!hasScratchFor(layered))
        return;
    beginTile(&tile, sectorIndex % map->columns(), sectorIndex / map->columns(), tileClip);
    CLinearBitmap* layer = scratchBitmaps[CWindowSharedData::kOpacityLayer];
    const CRectI layerPart = layered ? partOfTileInClips() : CRectI();
    if (layered) {
        layer->copyRect(tile, layerPart);
        paintTarget = layer;
    }
    paintLooks();
    invertMainClipForDebug();
    if (layered)
        tile.blendRect(*layer, opacity, layerPart);
}

// Every drawing helper paints only within a clip's part of the tile, and a
// clip recut while the view draws is cut within the visible clip (clip 0),
// which only the layout moves. Outside these parts the layer would hold the
// tile's own pixels, which a blend gives back unchanged, so the layer needs
// no more.
CRectI CView::partOfTileInClips() const
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (int index = 0; index < clips.count(); ++index) {
        CRectI part;
        if (!clipPartOfTile(index, part))
            continue;
        left = any ? std::min(left, part.x) : part.x;
        top = any ? std::min(top, part.y) : part.y;
        right = any ? std::max(right, part.x + part.width) : part.x + part.width;
        bottom = any ? std::max(bottom, part.y + part.height) : part.y + part.height;
        any = true;
    }
    return CRectI{left, top, right - left, bottom - top};
}

// A view sharing another view's table paints in the colour state that the
// table's owner selected last.
void CView::paintLook(const CViewLook& look)
{
    if (!hasSharedColorSlots && colorSlotTable)
        colorSlotTable->selectState(look.colorState);
    draw();
}

// Each look is drawn into a copy of what lies below and blended back with
// its weight, so pixels the view leaves alone come back unchanged.
void CView::paintLooks()
{
    stateImageRange = shownLook.imageSetRange;
    if (!isLookFading) {
        paintLook(shownLook);
        return;
    }
    CLinearBitmap* below = paintTarget;
    CLinearBitmap* shown = scratchBitmaps[CWindowSharedData::kShownLook];
    CLinearBitmap* target = scratchBitmaps[CWindowSharedData::kTargetLook];
    shown->copyRect(*below, paintClip);
    paintTarget = shown;
    if (1 - lookFade > kMinLookWeight) {
        paintLook(shownLook);
        below->blendRect(*shown, 1 - lookFade, paintClip);
    }
    target->copyRect(*below, paintClip);
    paintTarget = target;
    stateImageRange = targetLook.imageSetRange;
    if (lookFade > kMinLookWeight) {
        paintLook(targetLook);
        below->blendRect(*target, lookFade, paintClip);
    }
    paintTarget = below;
}

// The main clip's part of the tile is the debug inversion's rectangle.
void CView::invertMainClipForDebug()
{
    if (isDebugInvertArea && clips.count() > mainClipIndex)
        invertClip(mainClipIndex);
}

} // namespace zul
