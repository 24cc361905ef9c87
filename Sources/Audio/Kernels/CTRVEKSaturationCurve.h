#pragma once

#include <cmath>

namespace zul {

// One soft-knee curve of the saturation: the identity up to the knee start t,
// a circular arc of radius r up to the knee end u, then the line slope x b.
struct CTRVEKSaturationCurve {
    double e;
    double slope;
    double kneeStart;
    double radius;
    double kneeEnd;
    double radiusSquared;

    double at(double b) const
    {
        if (b <= kneeStart)
            return b;
        if (b < kneeEnd) {
            const double d = b - kneeStart;
            return b + radius + std::sqrt(radiusSquared - d * d);
        }
        return slope * b;
    }
};

} // namespace zul
