#include "Graphics/CLinearBitmap.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CColorSlotTable.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowSharedData.h"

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
    if (layered) {
        layer->copyRect(tile, tileClip);
        paintTarget = layer;
    }
    paintLooks();
    invertMainClipForDebug();
    if (layered)
        tile.blendRect(*layer, opacity, tileClip);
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
