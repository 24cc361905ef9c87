#pragma once

namespace zul {

class CError;
class CObject;

// The built-in skin as objects: under the parent (the shared root) the brush
// set "bs.brushes", the palettes "pal.<scheme>", the font objects
// "font.<name>" and the image sets "is.<name>", each loading its embedded
// data set. A resource that fails ends the build with its error.
CError* buildSkinTree(CObject& parent);

// The built-in colour swatches "color-swatch", "color-swatch-spectrum",
// "color-swatch-csurface" and one "cs-color-swatch" under the parent.
CError* buildSkinSwatches(CObject& parent);

// The palette schemes in the order of the skin tree (the first is the one a
// scheme menu lists first) and, for comparison, in the name order in which a
// resource listing gives them.
extern const char* const kSkinPaletteTreeOrder[5];
extern const char* const kSkinPaletteNameOrder[5];
extern const char* const kSkinImageSets[30];
extern const char* const kSkinFonts[5];

} // namespace zul
