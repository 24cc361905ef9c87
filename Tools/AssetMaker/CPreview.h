#pragma once

#include <string>

namespace zul {

class CImageSet;
class CPalette;

// Pictures for looking at the skin: a palette's ramps as horizontal stripes
// (shade 0 at the left; columns of 200 colours in name order), and an image
// set's contact sheet (a row per image, a column per scale, layers in preview
// colours by slot: grey, blue, orange) over a mid-grey background, each
// pixel shown four times as wide and high.
class CPreview {
public:
    static bool writePalette(const CPalette& palette, const std::string& path, std::string& message);
    // The set as built, with its variants.
    static bool writeContactSheet(const CImageSet& set, const std::string& path, std::string& message);
};

} // namespace zul
