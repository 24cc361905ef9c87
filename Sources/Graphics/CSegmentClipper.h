#pragma once

namespace zul {

// Cuts line segments to a box (Cohen-Sutherland): an endpoint outside is
// moved onto the box's edges, left, right, top, bottom in that order, the
// first endpoint before the second, until both lie inside or the segment is
// seen to miss the box. Lines and brush strokes clip the same way, so they
// meet the clip's edges alike.
//
// The edges lie a small inset inside the clip (left + inset .. right -
// inset), so that a point moved onto the right or bottom edge floors into
// the clip's last column or row. A point counts as left of (above) the box
// only when it is left of (above) the clip itself: a line along the clip's
// first column or row lies in it and is drawn. A segment that only grazes
// a corner of the box between the clip's edges and the inset ones misses
// it.
class CSegmentClipper {
public:
    CSegmentClipper(double left, double top, double right, double bottom, double inset)
        : m_clipLeft(left), m_clipTop(top), m_left(left + inset), m_top(top + inset), m_right(right - inset),
          m_bottom(bottom - inset)
    {
    }

    // Moves the endpoints into the box; false when the segment misses it
    // (or an endpoint, given or moved, is not a finite number).
    bool clip(double& x0, double& y0, double& x1, double& y1) const;

private:
    enum : int { kBelow = 1, kAbove = 2, kRight = 4, kLeft = 8 };

    int outcode(double x, double y) const;
    void moveOntoEdge(int code, double& x, double& y, double dx, double dy) const;

    double m_clipLeft;
    double m_clipTop;
    double m_left;
    double m_top;
    double m_right;
    double m_bottom;
};

} // namespace zul
