#pragma once

#include <string>

namespace zul {

class CPalette;

// A picture for looking at a palette: its ramps as horizontal stripes
// (shade 0 at the left; columns of 200 colours in name order) over a
// mid-grey background. The image sets' contact sheets are CGallery's.
class CPreview {
public:
    static bool writePalette(const CPalette& palette, const std::string& path, std::string& message);
};

} // namespace zul
