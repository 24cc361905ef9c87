/*
 * Draws a view's images and curves into the current tile. Positions come in window coordinates;
 * the calls find the part of the clip inside the tile, give up if there is none, subtract the tile
 * origin and pass the rest to paintTarget with the opacity multiplied by drawOpacity. findImage
 * serves both drawing and the size, colour and alignment queries. visiblePoints trims long curves
 * to the points that matter for the tile.
 */
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Graphics/CBrush.h"
#include "Graphics/CColor.h"
#include "Graphics/CImage.h"
#include "Graphics/CImageLayer.h"
#include "Graphics/CImageSet.h"
#include "Graphics/CLinearBitmap.h"
#include "UI/Views/CColorSlotTable.h"
#include "UI/Views/CView.h"
#include "UI/Views/ViewLog.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

int64_t floorDiv(int64_t a, int64_t b)
{
    // C++ division truncates towards zero, so -30 / 50 gives 0; the correction makes it -1, which
    // is needed for tiles that lie left of or above the image's start.
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// The first and last copy, k, of a repeated image of that size at start
// that overlap [tileStart, tileStart + 128).
void copiesOverTile(int64_t start, int64_t size, int64_t tileStart, int64_t& first, int64_t& last)
{
    // For start 30, size 50 and a tile at 128, first is 98 / 50 = 1 (pixels 80 to 129) and last is
    // 225 / 50 = 4 (from 230). The -1 keeps out a copy that begins right at the tile's end. Size
    // must be positive.
    first = floorDiv(tileStart - start, size);
    last = floorDiv(tileStart + CViewClip::kSectorSize - start - 1, size);
}

} // namespace

const CImage* CView::findImage(int32_t image, bool useRange) const
{
    if (!imageSet)
        return nullptr;
    int64_t offset = 0;
    // A range set by the view's state takes precedence over the view's own range.
    const CString& range = stateImageRange.isEmpty() ? imageRange : stateImageRange;
    if (useRange && !range.isEmpty()) {
        if (const auto* node = imageSet->ranges.find(range)) {
            offset = node->value.first;
        } else {
            // An unknown range is logged and the image index is then used without an offset.
            CString line("Range not found <");
            line.append(range);
            line.append(">");
            writeLogLine(line);
        }
    }
    // Added in 64 bits so that a large index plus offset can't wrap round into the valid range.
    const int64_t index = int64_t(image) + offset;
    if (index < 0 || index >= imageSet->imageSlots())
        return nullptr;
    const CImage* found = imageSet->image(int32_t(index));
    // An image without layers counts as missing, which is why callers may read layers[0]
    // unchecked.
    return found && !found->layers.isEmpty() ? found : nullptr;
}

const CColor* CView::layerColor(const CImageLayer& layer)
{
    if (!colorSlotTable)
        return nullptr;
    if (!drawDisabled)
        return colorSlotTable->getLayerColor(layer.colorSlot);
    // Resolving comes before the read of disabledColor. A disabled view paints every layer in this
    // one colour, whatever its slot; a null colour makes drawImage skip the layer.
    colorSlotTable->resolveColors();
    return colorSlotTable->disabledColor;
}

void CView::drawImage(int32_t image, bool useRange, CPointI position, int clipIndex, double opacity, bool repeatX,
                      bool repeatY)
{
    const CImage* found = findImage(image, useRange);
    CRectI part;
    if (!found || !clipPartOfTile(clipIndex, part))
        return;
    // The first layer's full size sets the repeat step for all layers, so they stay aligned with
    // each other.
    const int64_t width = found->layers[0]->geometry.fullWidth;
    const int64_t height = found->layers[0]->geometry.fullHeight;
    // A repeat step of zero would divide by zero in copiesOverTile.
    if ((repeatX && width <= 0) || (repeatY && height <= 0))
        return;
    // An axis that doesn't repeat keeps the range 0 to 0, which is one copy at position.
    int64_t firstX = 0, lastX = 0, firstY = 0, lastY = 0;
    if (repeatX)
        copiesOverTile(position.x, width, tileOriginX, firstX, lastX);
    if (repeatY)
        copiesOverTile(position.y, height, tileOriginY, firstY, lastY);
    for (const CImageLayer* layer : found->layers) {
        const CColor* color = layerColor(*layer);
        if (!color)
            continue;
        // All copies of one layer are painted before the next layer, so higher layers lie over
        // every copy of the lower ones.
        for (int64_t ky = firstY; ky <= lastY; ++ky) {
            for (int64_t kx = firstX; kx <= lastX; ++kx) {
                const int64_t x = position.x + kx * width - tileOriginX;
                const int64_t y = position.y + ky * height - tileOriginY;
                paintTarget->drawImageLayer(*layer, int32_t(x), int32_t(y), part, *color, opacity * drawOpacity);
            }
        }
    }
}

void CView::drawImageLayer(const CImageLayer& layer, CPointI position, int clipIndex, const CColor& color,
                           double opacity, bool textColor)
{
    CRectI part;
    if (!clipPartOfTile(clipIndex, part))
        return;
    // The caller supplies layer and colour here, so neither the image set nor a slot is consulted;
    // drawingColor may still replace the colour on a disabled view.
    paintTarget->drawImageLayer(layer, position.x - tileOriginX, position.y - tileOriginY, part,
                                drawingColor(color, textColor), opacity * drawOpacity);
}

// A disabled view draws in the table's disabled colours (the text colour
// for glyphs); without a palette there are none and the colour asked for is
// kept.
const CColor& CView::drawingColor(const CColor& color, bool textColor)
{
    if (!drawDisabled || !colorSlotTable)
        return color;
    colorSlotTable->resolveColors();
    const CColor* disabled = textColor ? colorSlotTable->disabledTextColor : colorSlotTable->disabledColor;
    return disabled ? *disabled : color;
}

void CView::getAlignedImageCoords(int32_t image, bool useRange, int32_t alignH, int32_t alignV, int clipIndex,
                                  CPointI& out)
{
    // Clip 0 is only logged; the calculation still goes on.
    if (clipIndex == 0)
        writeObjectLogLine(CString("getAlignedImageCoords CLIP 0"), *this);
    const CImage* found = findImage(image, useRange);
    const CViewClip* c = clip(clipIndex);
    if (!found || !c)
        return;
    // Aligning to the requested rectangle, not the one limited by the parent, keeps the image in
    // place when the parent cuts part of the clip away.
    const CRectD& r = c->requested;
    const double lw = found->layers[0]->geometry.fullWidth;
    const double lh = found->layers[0]->geometry.fullHeight;
    // 0 centres, 1 aligns to the far edge and other values to the near one. A 40 wide image in a
    // clip at 10 with width 100 lands at 40, 70 or 10. If image or clip is missing, out stays as
    // the caller set it.
    const double x = alignH == 0 ? r.x + (r.width - lw) * 0.5 : (alignH == 1 ? r.x + (r.width - lw) : r.x);
    const double y = alignV == 0 ? r.y + (r.height - lh) * 0.5 : (alignV == 1 ? r.y + (r.height - lh) : r.y);
    out = CPointI{int32_t(std::round(x)), int32_t(std::round(y))};
}

void CView::getImageSize(int32_t image, bool useRange, double& width, double& height)
{
    const CImage* found = findImage(image, useRange);
    // A missing image reports a size of 0 by 0.
    width = found ? found->layers[0]->geometry.fullWidth : 0;
    height = found ? found->layers[0]->geometry.fullHeight : 0;
}

void CView::getImageColor(int32_t image, bool useRange, const CColor*& color, int32_t& shade)
{
    const CImage* found = findImage(image, useRange);
    color = nullptr;
    shade = 0;
    if (!found || !colorSlotTable)
        return;
    // The first layer stands for the whole image, and the slot's colour is given even when the
    // view draws disabled. Without a table the colour stays null and the shade 0.
    color = colorSlotTable->getImageSlotColor(found->layers[0]->colorSlot);
    shade = found->layers[0]->sampleShade;
}

// The points of a one-per-column list that can reach the drawing rectangle,
// widened by before columns on the left and after on the right.
bool CView::visiblePoints(const CPointList& points, const CRectI& part, int32_t before, int32_t after, int32_t& first,
                          int32_t& count) const
{
    // Point i is taken to lie in column x0 + i, so the range follows from the first x alone,
    // without a search. False means there is nothing to draw, and first and count are then not to
    // be used.
    first = 0;
    count = points.count;
    if (count <= 0 || !points.points)
        return false;
    const int64_t left = int64_t(part.x) + tileOriginX;
    const int64_t right = int64_t(part.x) + part.width + tileOriginX;
    const double x0d = std::floor(points.points[0].x);
    // Rejects NaN and values too large for the integer conversion below.
    if (!(x0d >= -1e15 && x0d <= 1e15))
        return false;
    const int64_t x0 = int64_t(x0d);
    const int64_t end = right + after;
    if (x0 >= end)
        return false;
    const int64_t skip = left - before - x0;
    if (skip > 0) {
        if (skip >= count)
            return false;
        first = int32_t(skip);
    }
    // With x0 100, 500 points, a part from 256 to 384, before 0 and after 1, first is 156 and
    // count is min(344, 385 - 100 - 156) = 129, which covers columns 256 to 384.
    count = int32_t(std::min<int64_t>(count - first, end - x0 - first));
    return count > 0;
}

void CView::drawCurve(const CPointList& points, const CColor& color, int32_t shade, double opacity, bool xAscending,
                      bool filled)
{
    CRectI part;
    int32_t first = 0;
    int32_t count = points.count;
    if (!clipPartOfTile(mainClipIndex, part) || !points.points || count <= 0)
        return;
    // The one extra column on the right lets the last segment run past the edge of the part.
    // Points not in ascending order are passed on whole.
    if (xAscending && !visiblePoints(points, part, 0, 1, first, count))
        return;
    if (filled)
        paintTarget->fillBelowPolyline(points.points + first, count, -tileOriginX, -tileOriginY, part, color, shade,
                                       opacity * drawOpacity);
    else
        paintTarget->drawPolyline(points.points + first, count, -tileOriginX, -tileOriginY, part, color, shade,
                                  opacity * drawOpacity);
}

// A stroke failure (too large a target, no memory) loses one curve of one
// tile; it is logged and painting goes on.
void CView::strokeCurve(const CPointList& points, double opacity, const CColor& color, int32_t shade, bool xAscending)
{
    CRectI part;
    int32_t first = 0;
    int32_t count = points.count;
    if (!brush || !clipPartOfTile(mainClipIndex, part) || !points.points || count <= 0)
        return;
    const double half = std::ceil(brush->width / 2);
    // A stroke reaches half the brush width beyond its points, so points outside the part can
    // still colour it. A width of 6 gives a margin of 3, and points are kept from 4 columns before
    // the part.
    const int32_t margin = half > 0 && half < CViewClip::kSectorSize ? int32_t(half) : 0;
    if (xAscending && !visiblePoints(points, part, margin + 1, margin + 2, first, count))
        return;
    CError::logAndDelete(paintTarget->strokePolyline(points.points + first, count, -tileOriginX, -tileOriginY, *brush,
                                                     part, color, shade, opacity * drawOpacity));
}

} // namespace zul
