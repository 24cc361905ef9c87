/*
 * Makes the glow band's pixels for a given height and computes where the global light image goes.
 * The constructor sets up one image with one layer; update then encodes new pixels into that layer
 * when the height has changed enough, using rowCoverage for the alpha of the rows. The light
 * placement is separate: read fetches the anchor, place applies it.
 */
#include "UI/Resources/CGradientImage.h"

#include "Core/CObject.h"
#include "UI/Layout/CRectD.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace zul {

namespace {

// Half away from zero, and 0 for what is no number or beyond the i32 range.
int32_t roundedPixels(double value)
{
    // Written as a negated comparison so that NaN, which compares false, also returns 0.
    if (!(std::fabs(value) < 2147483647.0))
        return 0;
    return static_cast<int32_t>(std::round(value));
}

} // namespace

CGradientImage::CGradientImage() : m_imageSet(1.0)
{
    // The image set takes the image over; m_layer is a borrowed pointer into it and lives as long
    // as the set keeps the image.
    auto* image = new CImage;
    m_layer = image->layers.add(new CImageLayer);
    // A set that could not take the image has deleted it, layer and all.
    if (!m_imageSet.setImage(0, image))
        m_layer = nullptr;
}

void CGradientImage::rowCoverage(int32_t height, uint8_t* coverage)
{
    // Height 4 gives half 2 and step 2147483647, so the rows read 0, 127, 255, 127. The peak is at
    // row half, and half * step stays within 32 bits. Height 0 gives half 0, hence the guard on
    // the division.
    const uint32_t half = static_cast<uint32_t>(height + 1) / 2;
    const uint32_t step = half == 0 ? 0 : 4294967295u / half;
    uint32_t accumulator = 0;
    for (int32_t row = 0; row < height; ++row) {
        coverage[row] = static_cast<uint8_t>(accumulator >> 24);
        accumulator = static_cast<uint32_t>(row) < half ? accumulator + step : accumulator - step;
    }
}

bool CGradientImage::update(const CRectD& total)
{
    int32_t height = roundedPixels(total.height);
    height = height < 0 ? 0 : (height > kMaxHeight ? kMaxHeight : height);
    // With a band of 100 rows, 101 keeps it and 102 makes a new one.
    if (!m_layer || std::abs(height - m_builtHeight) <= 1)
        return false;
    // The spare element keeps the buffer non-empty when the height shrinks to 0.
    std::vector<uint8_t> coverage(static_cast<size_t>(height) + 1);
    rowCoverage(height, coverage.data());
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * height * 4 + 4, 255);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < kWidth; ++column)
            pixels[(static_cast<size_t>(row) * kWidth + column) * 4 + 3] = coverage[row];
    CImageLayer::Source source;
    source.pixels = pixels.data();
    source.width = kWidth;
    source.rows = height;
    // m_builtHeight keeps its old value on failure, so the next update tries again.
    if (!m_layer->encode(1.0, 0, source, 2, false))
        return false;
    m_builtHeight = height;
    return true;
}

void CGlobalLightPlacement::read(CObject& view)
{
    posX = view.getAttrDouble(CString("pos-x"), 0.0);
    posY = view.getAttrDouble(CString("pos-y"), 0.0);
}

void CGlobalLightPlacement::place(const CRectD& area, const CRectD& window, int32_t imageWidth, int32_t imageHeight,
                                  int32_t& px, int32_t& py) const
{
    // Window width 1000, posX 0.5, image width 200, area.x 40: the anchor is 500 - 100 + 10 = 410,
    // so a px of 50 becomes 50 - 40 + 410 = 420.
    px = px - roundedPixels(area.x) + roundedPixels(window.width * posX - imageWidth * 0.5 + area.x * 0.25);
    py = py - roundedPixels(area.y) + roundedPixels(window.height * posY - imageHeight * 0.5 + area.y * 0.25);
}

} // namespace zul
