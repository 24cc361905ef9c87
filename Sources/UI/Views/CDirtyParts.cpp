/*
 * Turns window rectangles into whole-pixel parts of a sector's tile and gathers them in a small
 * fixed list. partOfSector cuts a rectangle to the tile; add drops a part that is empty or already
 * covered, joins it to others where that is cheap, or stores it. Stored parts may overlap, since
 * the area of the common bounding box decides a join.
 */
#include "UI/Views/CDirtyParts.h"

#include "UI/Views/CViewClip.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

constexpr int32_t kSector = CViewClip::kSectorSize;

bool isEmptyPart(const CRectI& r)
{
    return r.width <= 0 || r.height <= 0;
}

int64_t areaOf(const CRectI& r)
{
    // Widened before multiplying, so that large sides do not overflow 32 bits.
    return int64_t(r.width) * r.height;
}

bool holds(const CRectI& outer, const CRectI& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

CRectI boundsOf(const CRectI& a, const CRectI& b)
{
    const int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int32_t right = std::max(a.x + a.width, b.x + b.width), bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

int32_t clampToSector(double value)
{
    return static_cast<int32_t>(std::min<double>(kSector, std::max(0.0, value)));
}

} // namespace

CRectI CDirtyParts::partOfSector(const CRectD& rect, int32_t column, int32_t row)
{
    const double x0 = double(column) * kSector, y0 = double(row) * kSector;
    const double left = std::floor(rect.x), top = std::floor(rect.y);
    // The far edge lies at least one pixel past the whole width, so even a width of zero marks a
    // column; x 10.5 and width 20 give 10 to 31.
    const double right = std::max(left + std::floor(rect.width) + 1, std::ceil(rect.x + rect.width));
    const double bottom = std::max(top + std::floor(rect.height) + 1, std::ceil(rect.y + rect.height));
    // For a rectangle outside the sector both edges clamp to the same value, and add drops the
    // empty part.
    const int32_t l = clampToSector(left - x0), t = clampToSector(top - y0);
    return {l, t, clampToSector(right - x0) - l, clampToSector(bottom - y0) - t};
}

// A part that joins another may now join a third: the joining goes on
// until the part stands apart from every other.
void CDirtyParts::add(const CRectI& part)
{
    if (isEmptyPart(part))
        return;
    CRectI joined = part;
    for (int32_t i = 0; i < m_count;) {
        const CRectI bounds = boundsOf(joined, m_parts[i]);
        if (holds(m_parts[i], joined))
            return;
        // Two 10 x 10 parts with a gap of 20 between them have bounds of 400 pixels, under 100 +
        // 100 + 384, and join; a gap of 50 gives 700 and keeps them apart.
        if (areaOf(bounds) > areaOf(joined) + areaOf(m_parts[i]) + kJoinSlack) {
            ++i;
            continue;
        }
        joined = bounds;
        removeAt(i);
        // Entries already passed must be tried against the grown part; each join shortens the
        // list, so the restarts end.
        i = 0;
    }
    if (m_count < kMaxParts) {
        m_parts[m_count++] = joined;
        return;
    }
    int32_t cheapest = 0;
    int64_t least = INT64_MAX;
    for (int32_t i = 0; i < m_count; ++i) {
        const int64_t growth = areaOf(boundsOf(joined, m_parts[i])) - areaOf(m_parts[i]);
        if (growth < least) {
            least = growth;
            cheapest = i;
        }
    }
    m_parts[cheapest] = boundsOf(joined, m_parts[cheapest]);
}

void CDirtyParts::removeAt(int32_t index)
{
    for (int32_t i = index; i + 1 < m_count; ++i)
        m_parts[i] = m_parts[i + 1];
    --m_count;
}

} // namespace zul
