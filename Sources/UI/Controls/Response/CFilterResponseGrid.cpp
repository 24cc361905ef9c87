/*
 * Fills the four trigonometric tables for a geometric run of angles, and leaves them alone while
 * the grid stays the same.
 */
#include "UI/Controls/Response/CFilterResponseGrid.h"

#include <cmath>

namespace zul {

void CFilterResponseGrid::update(double newStart, double newRatio, int32_t newCount)
{
    if (newCount == count && newStart == start && newRatio == ratio)
        return;
    double* c = cosTable.allocate(newCount);
    double* s = sinTable.allocate(newCount);
    double* c2 = cos2Table.allocate(newCount);
    double* s2 = sin2Table.allocate(newCount);
    // If one table cannot be allocated, all four are emptied and count becomes 0, so a later call
    // with points does not match and tries again.
    if (!c || !s || !c2 || !s2) {
        cosTable.allocate(0);
        sinTable.allocate(0);
        cos2Table.allocate(0);
        sin2Table.allocate(0);
        count = 0;
        return;
    }
    count = newCount;
    start = newStart;
    ratio = newRatio;
    double w = newStart;
    for (int32_t j = 0; j < newCount; ++j) {
        c[j] = std::cos(w);
        s[j] = std::sin(w);
        c2[j] = std::cos(2.0 * w);
        s2[j] = std::sin(2.0 * w);
        w *= newRatio;
    }
}

} // namespace zul
