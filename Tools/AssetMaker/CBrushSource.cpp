/*
 * Turns the text form of a brush set into brushes with ready-made stamps. Lines are handled in
 * file order: a "brush" line appends a brush, and each "variant" line renders stamps for the last
 * brush added, so it must follow its brush. The first line that cannot be used ends the build with
 * a message, and brushes already added stay in the set.
 */
#include "CBrushSource.h"

#include "TextLines.h"

#include "Graphics/CBrushSet.h"

#include <cmath>
#include <cstdlib>

namespace zul {

namespace {

constexpr int kSamples = 16;

} // namespace

bool CBrushSource::build(const std::string& path, CBrushSet& set, std::string& message)
{
    std::vector<TextLine> lines;
    if (!readTextLines(path, lines, message))
        return false;
    // Each line must hold at least one word, since the first is read without a check.
    for (const TextLine& words : lines) {
        if (words[0] == "brush" && words.size() == 3) {
            auto* brush = new CBrush;
            brush->width = std::atof(words[1].c_str());
            brush->subpixelBits = std::atoi(words[2].c_str());
            set.brushes.add(brush);
        } else if (words[0] != "variant" || words.size() != 4 ||
                   !addVariant(set, std::atof(words[1].c_str()), std::atoi(words[2].c_str()),
                               std::atof(words[3].c_str()), message)) {
            // A reason already given by addVariant is kept; the general message covers the other
            // cases, so the caller should pass in an empty message.
            if (message.empty())
                message = path + ": cannot read the line beginning '" + words[0] + "'";
            return false;
        }
    }
    return true;
}

bool CBrushSource::addVariant(CBrushSet& set, double scale, int stampSize, double stampCenter, std::string& message)
{
    if (set.brushes.isEmpty() || stampSize < 1 || stampSize > CBrush::kMaxStampSize) {
        message = "a variant needs a brush before it and a stamp size of 1 to 16";
        return false;
    }
    CBrush& brush = *set.brushes[set.brushes.count() - 1];
    // Two sub-pixel bits give 4 phases per axis and so 16 stamps; at stamp size 5 that is 16 x 25
    // = 400 bytes.
    const int phases = 1 << brush.subpixelBits;
    CBrushVariant& variant = set.brushes[set.brushes.count() - 1]->variants.findOrInsert(scale)->value;
    variant.stampSize = stampSize;
    variant.stampCenter = stampCenter;
    uint8_t* bytes = variant.stamps.allocate(phases * phases * stampSize * stampSize);
    const double radius = brush.width * scale / 2;
    // The stamp for phase (fx, fy) starts at (fy x phases + fx) x stampSize x stampSize, with its
    // pixels row by row.
    for (int fy = 0; fy < phases; ++fy)
        for (int fx = 0; fx < phases; ++fx)
            for (int row = 0; row < stampSize; ++row)
                for (int column = 0; column < stampSize; ++column)
                    *bytes++ = coverage(stampCenter + static_cast<double>(fx) / phases,
                                        stampCenter + static_cast<double>(fy) / phases, radius, column, row);
    return true;
}

unsigned char CBrushSource::coverage(double centerX, double centerY, double radius, int column, int row)
{
    int inside = 0;
    for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
            // Samples sit in the middle of their cells, from 1/32 to 31/32 of the pixel, measured
            // from the disc's centre.
            const double x = column + (sx + 0.5) / kSamples - centerX;
            const double y = row + (sy + 0.5) / kSamples - centerY;
            inside += x * x + y * y < radius * radius ? 1 : 0;
        }
    // Adding half the divisor rounds to nearest: 128 of 256 samples give (32640 + 128) / 256 =
    // 128, and all 256 give 255.
    return static_cast<unsigned char>((inside * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
}

} // namespace zul
