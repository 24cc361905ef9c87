/*
 * Draws each colour of a palette as a stripe of its shades and hands the picture to CPngFile,
 * which writes it. Colours are blended over an opaque grey ground, so opacity shows while the
 * picture itself has no transparent pixels.
 */
#include "CPreview.h"

#include "CPngFile.h"

#include "Graphics/CPalette.h"

#include <algorithm>

namespace zul {

namespace {

constexpr int kStripeHeight = 3;
constexpr int kColorsPerColumn = 200;
constexpr int kColumnWidth = CColor::kShades + 8;
constexpr uint8_t kBackground = 128;

uint8_t blend(uint8_t under, int over, int alpha)
{
    // Adding 127 rounds to the nearest value: 255 over 128 at alpha 128 gives 49023 / 255 = 192.
    return static_cast<uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
}

void fillBackground(CPngFile& png)
{
    for (size_t i = 0; i < png.pixels.size(); i += 4) {
        png.pixels[i] = png.pixels[i + 1] = png.pixels[i + 2] = kBackground;
        png.pixels[i + 3] = 255;
    }
}

} // namespace

bool CPreview::writePalette(const CPalette& palette, const std::string& path, std::string& message)
{
    const int count = palette.colors().count();
    const int columns = (count + kColorsPerColumn - 1) / kColorsPerColumn;
    CPngFile png;
    // At least one column, so an empty palette still gives a valid picture; 201 colours need two.
    png.resize(std::max(1, columns) * kColumnWidth, kColorsPerColumn * kStripeHeight);
    fillBackground(png);
    int index = 0;
    for (auto entry = palette.colors().begin(); entry; ++entry, ++index) {
        const CColor& color = *entry.value();
        const int alpha = static_cast<int>(255 * std::min(1.0, std::max(0.0, color.opacity)));
        for (int y = 0; y < kStripeHeight; ++y)
            for (int shade = 0; shade < CColor::kShades; ++shade) {
                // Colour 205 lands in column 1, stripe 5, so its top row is y = 15.
                uint8_t* target = png.at(index / kColorsPerColumn * kColumnWidth + shade,
                                         index % kColorsPerColumn * kStripeHeight + y);
                target[0] = blend(target[0], color.blue[shade], alpha);
                target[1] = blend(target[1], color.green[shade], alpha);
                target[2] = blend(target[2], color.red[shade], alpha);
            }
    }
    return png.write(path, message);
}

} // namespace zul
