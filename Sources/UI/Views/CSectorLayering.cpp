#include "UI/Views/CSectorLayering.h"

#include "UI/Views/CView.h"
#include "UI/Views/CViewClip.h"

#include <algorithm>

namespace zul {

namespace {

bool isEmptyRect(const CRectI& r)
{
    return r.width <= 0 || r.height <= 0;
}

bool overlap(const CRectI& a, const CRectI& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

CRectI united(const CRectI& a, const CRectI& b)
{
    if (isEmptyRect(a))
        return b;
    if (isEmptyRect(b))
        return a;
    const int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int32_t right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

} // namespace

bool CSectorLayering::isBackground(const CView& view)
{
    // Below the first view of the layer above, nothing can overlap.
    if (!view.isDynamic && m_above.isEmpty())
        return true;
    const CRectI part = partOf(view);
    if (!view.isDynamic && !overlapsLayerAbove(part))
        return true;
    if (isEmptyRect(part))
        return false;
    // Past the inline room the last part grows instead: a larger layer
    // above costs a few pixels drawn again, a heap block would cost every pass.
    if (m_above.count() < kInlineParts)
        m_above.add(part);
    else
        m_above[m_above.count() - 1] = united(m_above[m_above.count() - 1], part);
    return false;
}

CRectI CSectorLayering::partOf(const CView& view) const
{
    CRectI part;
    for (const CViewClip* clip : view.clips) {
        if (const CRectI* inSector = clip ? clip->sectorRect(m_column, m_row) : nullptr)
            part = united(part, *inSector);
    }
    return part;
}

bool CSectorLayering::overlapsLayerAbove(const CRectI& part) const
{
    if (isEmptyRect(part))
        return false;
    for (const CRectI& above : m_above) {
        if (overlap(part, above))
            return true;
    }
    return false;
}

} // namespace zul
