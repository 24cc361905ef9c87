#include "CPreview.h"

#include "CImageSetSource.h"
#include "CPngFile.h"

#include "Graphics/CImageSet.h"
#include "Graphics/CPalette.h"
#include "Graphics/CRunLengthCode.h"

#include <algorithm>

namespace zul {

namespace {

constexpr int kStripeHeight = 3;
constexpr int kColorsPerColumn = 200;
constexpr int kColumnWidth = CColor::kShades + 8;
constexpr int kCellPadding = 8;
constexpr uint8_t kBackground = 128;
// Skin pictures are small: contact sheets show each pixel as a square.
constexpr int kZoom = 4;
// Blue, green, red of each colour slot's brightest shade.
constexpr uint8_t kSlotColors[3][3] = {{235, 235, 235}, {230, 160, 60}, {40, 150, 240}};

uint8_t blend(uint8_t under, int over, int alpha)
{
    return static_cast<uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
}

CPngFile zoomed(CPngFile& png)
{
    CPngFile large;
    large.resize(png.width * kZoom, png.height * kZoom);
    for (int y = 0; y < large.height; ++y)
        for (int x = 0; x < large.width; ++x)
            std::copy_n(png.at(x / kZoom, y / kZoom), 4, large.at(x, y));
    return large;
}

void fillBackground(CPngFile& png)
{
    for (size_t i = 0; i < png.pixels.size(); i += 4) {
        png.pixels[i] = png.pixels[i + 1] = png.pixels[i + 2] = kBackground;
        png.pixels[i + 3] = 255;
    }
}

// One variant's pixels blended in at (left, top), coloured by its slot.
void drawVariant(CPngFile& png, const CImageLayer& layer, const CImageLayerVariant& variant, int left, int top)
{
    const CImageLayerGeometry& g = variant.geometry;
    if (variant.data.isEmpty() || g.codedWidth <= 0 || g.codedHeight <= 0)
        return;
    std::vector<uint8_t> pixels(static_cast<size_t>(g.codedWidth) * g.codedHeight * 4);
    CRunLengthCode::decode(variant.data.data(), layer.bytesPerPixel, g.codedWidth, g.codedHeight, pixels.data());
    const uint8_t* slot = kSlotColors[std::min(2, std::max(0, layer.colorSlot))];
    for (int y = 0; y < g.codedHeight; ++y)
        for (int x = 0; x < g.codedWidth; ++x) {
            const uint8_t* source = &pixels[(static_cast<size_t>(y) * g.codedWidth + x) * 4];
            const int px = left + g.codedX + x;
            const int py = top + g.codedY + y;
            if (px < 0 || py < 0 || px >= png.width || py >= png.height)
                continue;
            uint8_t* target = png.at(px, py);
            for (int c = 0; c < 3; ++c) {
                const int colour = layer.bytesPerPixel == 4 ? source[c] : slot[c] * source[c] / 255;
                target[c] = blend(target[c], colour, source[3]);
            }
        }
}

} // namespace

bool CPreview::writePalette(const CPalette& palette, const std::string& path, std::string& message)
{
    const int count = palette.colors().count();
    const int columns = (count + kColorsPerColumn - 1) / kColorsPerColumn;
    CPngFile png;
    png.resize(std::max(1, columns) * kColumnWidth, kColorsPerColumn * kStripeHeight);
    fillBackground(png);
    int index = 0;
    for (auto entry = palette.colors().begin(); entry; ++entry, ++index) {
        const CColor& color = *entry.value();
        const int alpha = static_cast<int>(255 * std::min(1.0, std::max(0.0, color.opacity)));
        for (int y = 0; y < kStripeHeight; ++y)
            for (int shade = 0; shade < CColor::kShades; ++shade) {
                uint8_t* target = png.at(index / kColorsPerColumn * kColumnWidth + shade,
                                         index % kColorsPerColumn * kStripeHeight + y);
                target[0] = blend(target[0], color.blue[shade], alpha);
                target[1] = blend(target[1], color.green[shade], alpha);
                target[2] = blend(target[2], color.red[shade], alpha);
            }
    }
    return png.write(path, message);
}

bool CPreview::writeContactSheet(const CImageSet& set, const std::string& path, std::string& message)
{
    int cellWidth = 1;
    int cellHeight = 1;
    int rows = 0;
    for (int number = 0; number < set.imageSlots(); ++number) {
        const CImage* image = set.image(number);
        rows += image ? 1 : 0;
        for (int i = 0; image && i < image->layers.count(); ++i)
            for (auto variant = image->layers[i]->variants.begin(); variant; ++variant) {
                cellWidth = std::max(cellWidth, variant.value().geometry.codedWidth);
                cellHeight = std::max(cellHeight, variant.value().geometry.codedHeight);
            }
    }
    cellWidth += 2 * kCellPadding;
    cellHeight += 2 * kCellPadding;
    CPngFile png;
    png.resize(3 * cellWidth, std::max(1, rows) * cellHeight);
    fillBackground(png);
    int row = 0;
    for (int number = 0; number < set.imageSlots(); ++number) {
        const CImage* image = set.image(number);
        if (!image)
            continue;
        for (int column = 0; column < 3; ++column)
            for (int i = 0; i < image->layers.count(); ++i) {
                const CImageLayer& layer = *image->layers[i];
                if (const auto* variant = layer.variants.find(CImageSetSource::kScales[column]))
                    drawVariant(png, layer, variant->value, column * cellWidth + kCellPadding,
                                row * cellHeight + kCellPadding);
            }
        ++row;
    }
    return zoomed(png).write(path, message);
}

} // namespace zul
