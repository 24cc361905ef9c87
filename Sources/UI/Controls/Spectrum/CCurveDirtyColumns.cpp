#include "UI/Controls/Spectrum/CCurveDirtyColumns.h"

#include <algorithm>
#include <cmath>

namespace zul {

void CCurveDirtyColumns::clear()
{
    if (m_firstReached <= m_lastReached)
        std::fill(m_isReached + m_firstReached, m_isReached + m_lastReached + 1, false);
    m_firstReached = kColumns;
    m_lastReached = -1;
}

// Neighbouring segments mostly lie in one column: their boxes are gathered
// there and told to the column once.
bool CCurveDirtyColumns::add(const CPointD* points, int32_t count, double reach)
{
    int32_t held = -1;
    double heldTop = 0.0, heldBottom = 0.0;
    // A point that is no number leaves the columns it reached half told:
    // the caller then redraws the view whole.
    for (int32_t i = 0; i < count; ++i) {
        const CPointD& a = points[i];
        const CPointD& b = points[i + 1 < count ? i + 1 : i];
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
            return false;
        const double top = std::min(a.y, b.y) - reach, bottom = std::max(a.y, b.y) + reach;
        int32_t first = 0, last = 0;
        columnRange(std::min(a.x, b.x) - reach, std::max(a.x, b.x) + reach, first, last);
        if (first == last && first == held) {
            heldTop = std::min(heldTop, top);
            heldBottom = std::max(heldBottom, bottom);
            continue;
        }
        if (held >= 0)
            addToColumns(held, held, heldTop, heldBottom);
        held = first == last ? first : -1;
        heldTop = top;
        heldBottom = bottom;
        if (held < 0)
            addToColumns(first, last, top, bottom);
    }
    if (held >= 0)
        addToColumns(held, held, heldTop, heldBottom);
    return true;
}

// The columns from left to right, cut to the grid; first past last when
// none.
void CCurveDirtyColumns::columnRange(double left, double right, int32_t& first, int32_t& last)
{
    // A power of two: the product is the quotient, exactly.
    constexpr double perColumn = 1.0 / kColumnWidth;
    first = int32_t(std::max(0.0, std::floor(left * perColumn)));
    last = int32_t(std::min(double(kColumns - 1), std::floor(right * perColumn)));
}

void CCurveDirtyColumns::addToColumns(int32_t first, int32_t last, double top, double bottom)
{
    if (first > last)
        return;
    m_firstReached = std::min(m_firstReached, first);
    m_lastReached = std::max(m_lastReached, last);
    for (int32_t c = first; c <= last; ++c) {
        if (!m_isReached[c]) {
            m_isReached[c] = true;
            m_top[c] = top;
            m_bottom[c] = bottom;
            continue;
        }
        m_top[c] = std::min(m_top[c], top);
        m_bottom[c] = std::max(m_bottom[c], bottom);
    }
}

bool CCurveDirtyColumns::extent(int32_t column, double& top, double& bottom) const
{
    if (column < 0 || column >= kColumns || !m_isReached[column])
        return false;
    top = m_top[column];
    bottom = m_bottom[column];
    return true;
}

} // namespace zul
