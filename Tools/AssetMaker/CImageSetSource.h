#pragma once

#include <string>

namespace zul {

class CImageSet;

// The readable form of an image set: a folder with the manifest set.txt
//   image <number> <stem> <colour slot> <bytes per pixel> [margin <pixels>]
//   range <name> <first> <last>
// and, per layer, the PNGs <stem>@0.8.png, <stem>.png (1.0) and
// <stem>@1.25.png. Repeated image numbers add layers in order. A margin
// (at scale 1.0) is coded beyond the nominal size on every side (shadows).
class CImageSetSource {
public:
    static constexpr double kScales[3] = {0.8, 1.0, 1.25};

    static bool build(const std::string& folder, CImageSet& set, std::string& message);

private:
    static bool addLayer(const std::string& folder, CImageSet& set, const std::string& line, std::string& message);
};

} // namespace zul
