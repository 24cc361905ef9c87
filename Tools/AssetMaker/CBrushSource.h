#pragma once

#include <string>

namespace zul {

class CBrushSet;

// The readable form of a brush set (Gfx/Brushes/brushes.txt):
//   brush <width> <sub-pixel bits>
//   variant <scale> <stamp size> <stamp centre>
// Every stamp is the coverage of a disc of diameter width x scale centred
// on the pen, whose position relative to the stamp's top-left corner is the
// stamp centre plus the stamp's sub-pixel phase; each pixel's coverage is
// sampled 16 x 16 times.
class CBrushSource {
public:
    static bool build(const std::string& path, CBrushSet& set, std::string& message);

private:
    static bool addVariant(CBrushSet& set, double scale, int stampSize, double stampCenter, std::string& message);
    static unsigned char coverage(double centerX, double centerY, double radius, int column, int row);
};

} // namespace zul
