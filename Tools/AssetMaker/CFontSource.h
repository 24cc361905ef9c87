#pragma once

#include <string>
#include <vector>

namespace zul {

class CFont;

// The readable form of the skin's fonts (Gfx/Fonts/fonts.txt):
//   faces <folder>                 where the TrueType faces are
//   codes <c or first-last> ...    the code units every font holds a glyph for
//   font <name> <face> <ascent> <descent> <cap gap>
// Each font's face is sized so that a capital "A" stands ascent - cap gap
// pixels above the baseline at UI scale 1.0 (hinted, as FreeType renders
// it); every glyph is one coverage-only layer with a variant per UI scale,
// the face's pixel size scaled with it.
class CFontSource {
public:
    struct Entry {
        std::string name;
        std::string face;
        int ascent = 0;
        int descent = 0;
        int capGap = 0;
    };

    bool read(const std::string& path, std::string& message);
    // Renders the entry's glyphs into font; false with message when the face
    // cannot be read or sized.
    bool build(const Entry& entry, CFont& font, std::string& message) const;

    std::vector<Entry> fonts;
    std::vector<unsigned> codes;

private:
    bool addCodes(const std::vector<std::string>& words, std::string& message);

    std::string m_faces;
};

} // namespace zul
