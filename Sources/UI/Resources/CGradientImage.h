#pragma once

#include "Graphics/CImageSet.h"

#include <cstdint>

namespace zul {

class CObject;
struct CRectD;

// The image of the gradient overlay: a vertical glow band 32 pixels wide,
// made for the height of the view's area, transparent at the top and bottom
// and strongest in the middle, coloured by the view's colour slot (shade
// 255, coverage by row). It is image 0 of its own image set, which the view
// uses in place of one named by its attributes.
class CGradientImage {
public:
    static constexpr int32_t kWidth = 32;
    static constexpr int32_t kMaxHeight = 512;

    CGradientImage();

    // Makes the band for the area's height (rounded half away from zero, at
    // most kMaxHeight) unless it is within one pixel of the band already
    // made; true when the band was made again. False too when memory ran out,
    // the band then unchanged.
    bool update(const CRectD& total);

    // The coverage of every row for a height: rising linearly from 0 at the
    // top to 255 (or just below) at the middle row and falling back.
    static void rowCoverage(int32_t height, uint8_t* coverage);

    CImageSet& imageSet() { return m_imageSet; }
    // Null only when memory ran out at construction.
    const CImageLayer* layer() const { return m_layer; }
    int32_t builtHeight() const { return m_builtHeight; }

private:
    CImageSet m_imageSet;
    CImageLayer* m_layer = nullptr;
    int32_t m_builtHeight = 0;
};

// Where the global light overlay draws its image: anchored to the window,
// so that its centre sits at ("pos-x" x window width, "pos-y" x window
// height), plus the picture's alignment inside its view and a quarter of
// the view's offset from the window's origin (a slight parallax between
// panels).
struct CGlobalLightPlacement {
    double posX = 0.0;
    double posY = 0.0;

    // Reads "pos-x" and "pos-y"; a missing one is traced and reads 0.
    void read(CObject& view);
    // Moves the picture's position (px, py), computed in window pixels inside
    // the view's area, by the light's anchoring; image width and height are
    // those of the image's first layer (0 without one).
    void place(const CRectD& area, const CRectD& window, int32_t imageWidth, int32_t imageHeight, int32_t& px,
               int32_t& py) const;
};

} // namespace zul
