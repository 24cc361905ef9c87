#include "UI/Layout/CRectD.h"

#include <cmath>

namespace zul {

namespace {

bool same(double a, double b)
{
    return std::fabs(a - b) <= CRectD::kSameWithin;
}

double clampTo(double v, double low, double high)
{
    return std::fmin(std::fmax(v, low), high);
}

} // namespace

bool CRectD::isSame(const CRectD& other) const
{
    return same(x, other.x) && same(y, other.y) && same(width, other.width) && same(height, other.height);
}

CRectD CRectD::clampedInto(const CRectD& c) const
{
    CRectD r;
    r.x = clampTo(x, c.x, c.x + c.width);
    r.width = clampTo(x + width, c.x, c.x + c.width) - r.x;
    r.y = clampTo(y, c.y, c.y + c.height);
    r.height = clampTo(y + height, c.y, c.y + c.height) - r.y;
    return r;
}

CString CRectD::toString() const
{
    CString text("(");
    text += CString::fromDouble(x, 2);
    text += " ";
    text += CString::fromDouble(y, 2);
    text += "; ";
    text += CString::fromDouble(width, 2);
    text += " x ";
    text += CString::fromDouble(height, 2);
    text += ")";
    return text;
}

} // namespace zul
