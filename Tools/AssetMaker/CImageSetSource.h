#pragma once

#include "CImageSetManifest.h"
#include "CSvgDocument.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zul {

class CImage;
class CImageLayer;
class CImageSet;

// The readable form of an image set: a folder <name> with the drawing
// <name>.svg and the manifest set.txt (CImageSetManifest). In the drawing,
// image N is the element "image-N-box" (its nominal size, without stroke;
// usually an unpainted rectangle) and its layers are the elements
// "image-N-slot-S", drawn in grey shades that the colour of slot S tints;
// an image's layers are stored in slot order. Each layer is rendered from
// the vector at the scales 0.8, 1.0, 1.25, 1.5 and 2: the box becomes a whole
// number of pixels (its size times the scale, rounded) and the drawing is
// fitted to it on each axis, so edges on the box stay on pixel edges. A
// layer drawn only in white keeps coverage alone (one byte a pixel), one in
// colour keeps its colours (four), any other its shades (two).
class CImageSetSource {
public:
    static constexpr double kScales[5] = {0.8, 1.0, 1.25, 1.5, 2.0};
    static constexpr int kSlots = 8;

    // False with the file and the element id or statement at fault.
    bool build(const std::string& folder, CImageSet& set, std::string& message);
    const CImageSetManifest& manifest() const { return m_manifest; }

private:
    struct Layer {
        int slot = 0;
        std::string id;
    };
    struct Image {
        CSvgDocument::Box box;
        std::vector<Layer> layers;
    };
    // One variant's pixels: the box's pixels, the margin around them and
    // the origin's place in them.
    struct Area {
        int32_t width = 0;
        int32_t height = 0;
        int32_t margin = 0;
        int32_t originX = 0;
        int32_t originY = 0;
    };

    bool collectImages(std::string& message);
    bool checkManifest(std::string& message) const;
    bool addImage(CImageSet& set, int number, int source, std::string& message);
    bool addLayer(CImageLayer& layer, int number, const Image& image, const Layer& source, std::string& message);
    Area area(int number, const Image& image, double scale) const;
    CSvgDocument::Placement placement(int number, const Image& image, const Layer& layer, const Area& area,
                                      bool moved) const;
    bool render(int number, const Image& image, const Layer& layer, double scale, bool moved,
                std::vector<uint8_t>& pixels, Area& area, std::string& message) const;

    std::string m_svgPath;
    std::string m_manifestPath;
    CSvgDocument m_svg;
    CImageSetManifest m_manifest;
    std::map<int, Image> m_images;
    // Bytes per pixel of each layer id.
    std::map<std::string, int32_t> m_forms;
};

} // namespace zul
