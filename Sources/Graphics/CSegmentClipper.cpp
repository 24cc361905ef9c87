#include "Graphics/CSegmentClipper.h"

#include <cmath>

namespace zul {

int CSegmentClipper::outcode(double x, double y) const
{
    int code = 0;
    if (x < m_clipLeft)
        code |= kLeft;
    else if (x > m_right)
        code |= kRight;
    if (y < m_clipTop)
        code |= kAbove;
    else if (y > m_bottom)
        code |= kBelow;
    return code;
}

void CSegmentClipper::moveOntoEdge(int code, double& x, double& y, double dx, double dy) const
{
    if (code & (kLeft | kRight)) {
        const double edge = (code & kLeft) ? m_left : m_right;
        y += dy * (edge - x) / dx;
        x = edge;
    } else {
        const double edge = (code & kAbove) ? m_top : m_bottom;
        x += dx * (edge - y) / dy;
        y = edge;
    }
}

bool CSegmentClipper::clip(double& x0, double& y0, double& x1, double& y1) const
{
    // A point that is no number lies nowhere.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return false;
    int code0 = outcode(x0, y0);
    int code1 = outcode(x1, y1);
    // Each endpoint needs at most one move per edge. A segment that only
    // grazes a corner between the clip's edges and the inset ones would
    // have its endpoint moved from one edge to the other without end: it
    // misses the box.
    constexpr int kMostMoves = 8;
    for (int moves = 0; code0 | code1; ++moves) {
        if ((code0 & code1) || moves == kMostMoves)
            return false;
        const double dx = x1 - x0;
        const double dy = y1 - y0;
        if (code0) {
            moveOntoEdge(code0, x0, y0, dx, dy);
            code0 = outcode(x0, y0);
        } else {
            moveOntoEdge(code1, x1, y1, dx, dy);
            code1 = outcode(x1, y1);
        }
    }
    // An endpoint moved along a segment from far beyond the box can come out
    // of the arithmetic as infinity or no number (its outcode then says
    // inside): such a segment is dropped as well.
    return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
}

} // namespace zul
