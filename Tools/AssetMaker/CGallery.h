#pragma once

#include "CImageSetManifest.h"

#include "Core/CDataBlock.h"

#include <string>
#include <vector>

namespace zul {

// Contact sheets of the skin, skin-<palette>@<scale>.png: every image of
// every set as the editor draws it at that UI scale, each layer in the
// palette colour its set's manifest names for the slot (a row per listed
// state), nine-piece sets also put together as a frame, over the palette's
// panel colour and labelled in the skin's base font.
class CGallery {
public:
    struct Set {
        std::string name;
        CDataBlock stored;
        CImageSetManifest manifest;
    };
    struct Palette {
        std::string name;
        CDataBlock stored;
    };

    void addSet(const std::string& name, const CDataBlock& stored, const CImageSetManifest& manifest);
    void addPalette(const std::string& name, const CDataBlock& stored);
    void setFont(const CDataBlock& stored) { m_font = stored; }

    bool write(const std::string& folder, std::string& message) const;

private:
    bool writeSheet(const Palette& palette, double scale, const std::string& path, std::string& message) const;

    std::vector<Set> m_sets;
    std::vector<Palette> m_palettes;
    CDataBlock m_font;
};

} // namespace zul
