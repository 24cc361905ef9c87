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

bool CCurveDirtyColumns::add(const CPointD* points, int32_t count, double reach)
{
    for (int32_t i = 0; i < count; ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
            return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const CPointD& a = points[i];
        const CPointD& b = points[i + 1 < count ? i + 1 : i];
        addBox(std::min(a.x, b.x) - reach, std::max(a.x, b.x) + reach, std::min(a.y, b.y) - reach,
               std::max(a.y, b.y) + reach);
    }
    return true;
}

void CCurveDirtyColumns::addBox(double left, double right, double top, double bottom)
{
    const double side = kColumnWidth;
    const auto first = int32_t(std::max(0.0, std::floor(left / side)));
    const auto last = int32_t(std::min(double(kColumns - 1), std::floor(right / side)));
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
