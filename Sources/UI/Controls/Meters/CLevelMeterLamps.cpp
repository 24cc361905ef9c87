// The level meter's pictures: the lamp image (shade and alpha), the zone
// colour of every lamp, and the coloured strips the frames are cut from.
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CString.h"
#include "Graphics/CColor.h"
#include "Graphics/CImageLayer.h"
#include "Graphics/CLinearBitmap.h"
#include "UI/Controls/Meters/CLevelMeter.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CColorSlotTable.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace zul {

namespace {

constexpr uint8_t kLampEdgeGrey = 160;
// The colour slot of the lamp colours.
constexpr int kZoneGradientSlot = 3;

int32_t roundedInt(double v)
{
    return static_cast<int32_t>(roundHalfAwayFromZero(v));
}

// Alpha is full for the edge as well, so a lamp image has no see-through pixels of its own.
void setGrey(uint8_t* pixel, uint8_t grey)
{
    pixel[0] = pixel[1] = pixel[2] = grey;
    pixel[3] = 255;
}

// The shade of each filled row (column) of a lamp n pixels long: from 255
// down to 192 along the lamp.
std::vector<uint8_t> lampShades(int32_t n, int32_t filled)
{
    // The ramp is a 32 bit fixed-point counter whose top six bits, 0 to 63, are taken off 255. A
    // 12 pixel lamp has r = 10 steps: row 0 is 255, row 5 is 224 and row 10 is 192.
    const uint32_t r = n > 2 ? static_cast<uint32_t>(std::ceil(0.99 * (n - 2))) : 2u;
    const uint32_t step = 4294967295u / r;
    uint32_t a = 0;
    int64_t counter = r;
    std::vector<uint8_t> shades(static_cast<size_t>(filled));
    for (int32_t k = 0; k < filled; ++k) {
        shades[static_cast<size_t>(k)] = static_cast<uint8_t>(255 - (a >> 26));
        --counter;
        // After r steps the counter is nearly full; one more would wrap it and jump back to the
        // brightest shade. From there the ramp runs back instead.
        a = counter >= 0 ? a + step : a - step;
    }
    return shades;
}

bool encodeLayer(CImageLayer& layer, const uint8_t* pixels, int32_t width, int32_t height, int32_t bytesPerPixel)
{
    CImageLayer::Source source;
    source.pixels = pixels;
    source.width = width;
    source.rows = height;
    return layer.encode(1.0, 0, source, bytesPerPixel, false);
}

} // namespace

// Called with which = 0, it makes the lamp for the normal bar thickness, then calls itself for the
// lamp one pixel thicker and redraws both strips. A thickness of 8 yields lamps 8 and 9 pixels
// across, for bars whose extraPixel is 0 or 1.
CError* CLevelMeter::makeLampImage(int32_t thickness, int32_t lampSize, int32_t which)
{
    const int32_t width = vertical ? thickness : lampSize;
    const int32_t height = vertical ? lampSize : thickness;
    // An unchanged size keeps both lamp images. Only the first image is tested, as the second
    // follows from it.
    if (which == 0 && width == lampWidth && height == lampHeight)
        return nullptr;
    CImageLayer* layer = lampImages[which];
    if (!layer)
        return nullptr;
    if (width <= 0 || height <= 0)
        layer->clear();
    else if (!encodeLampImage(*layer, width, height))
        return ZUL_ERROR(fullName(), "@zulstr_CLevelMeter_makeLampImage_NoMemory Out of memory.");
    if (which != 0)
        return nullptr;
    // Stored only once the image is encoded, so a failed attempt is not taken for an unchanged
    // size next time. It must come before renderStrip(), which sizes the strip and places the
    // lamps by these fields.
    lampWidth = width;
    lampHeight = height;
    if (CError* error = makeLampImage(thickness + 1, lampSize, 1))
        return error;
    CError* error = renderStrip(0);
    invalidate();
    return error;
}

// A lamp: a grey edge round shades across the bar; the edge left grey
// faces the lower-numbered neighbour lamp.
bool CLevelMeter::encodeLampImage(CImageLayer& layer, int32_t width, int32_t height)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    // Everything starts as edge, and the shades below overwrite the inside. What they leave is one
    // pixel along each side and one row or column at one end.
    for (size_t i = 0; i < pixels.size(); i += 4)
        setGrey(&pixels[i], kLampEdgeGrey);
    if (vertical) {
        const int32_t rows = height - 1 > 1 ? height - 1 : 1;
        // Moves the shades down one row, which puts the grey row at the top instead of the bottom.
        // For a lamp one pixel high nothing is left to shade, and the loop's bound test stops it.
        const int32_t top = inverted && !zeroBase ? 1 : 0;
        const std::vector<uint8_t> shades = lampShades(height, rows);
        for (int32_t k = 0; k < rows && top + k < height; ++k)
            for (int32_t x = 1; x <= width - 2; ++x)
                setGrey(&pixels[(static_cast<size_t>(top + k) * width + x) * 4], shades[static_cast<size_t>(k)]);
    } else {
        const int32_t columns = width - 1 > 1 ? width - 1 : 1;
        const int32_t left = !inverted && !zeroBase ? 1 : 0;
        const std::vector<uint8_t> shades = lampShades(width, columns);
        for (int32_t k = 0; k < columns && left + k < width; ++k)
            for (int32_t y = 1; y <= height - 2; ++y)
                setGrey(&pixels[(static_cast<size_t>(y) * width + left + k) * 4], shades[static_cast<size_t>(k)]);
    }
    return encodeLayer(layer, pixels.data(), width, height, 2);
}

// With zero lamp 10, lamps 7 and 13 both use colour 13. A zero lamp beyond the middle gives
// numbers past the last colour (zero lamp 15 turns lamp 0 into 30), so the caller has to clamp the
// result.
int32_t CLevelMeter::mirroredColorIndex(int32_t lamp, int32_t zeroLamp)
{
    // Lamps at the same distance from the zero lamp share a colour; the
    // ends of the bar take the top colour.
    return lamp <= zeroLamp ? 2 * zeroLamp - lamp : lamp;
}

// Paints all lamps of one bar, each in its zone colour, into a single image that addLampRun()
// later shows piece by piece. Called with 0 it goes on to the strip for the thicker bars, so
// callers never ask for 1 themselves.
CError* CLevelMeter::renderStrip(int32_t which)
{
    CImageLayer* strip = stripImages[which];
    const CImageLayer* lamp = lampImages[which];
    if (!strip || !lamp)
        return nullptr;
    const CRectD total = area ? area->total() : CRectD();
    const int32_t width = vertical ? lampWidth + which : roundedInt(total.width);
    const int32_t height = vertical ? roundedInt(total.height) : lampHeight + which;
    // Without colours or extent the strip is emptied, so no picture from an earlier layout
    // remains.
    if (lampColors.isEmpty() || width <= 0 || height <= 0) {
        strip->clear();
    } else {
        CLinearBitmap bitmap;
        if (CError* error = bitmap.resize(width, height))
            return ZUL_ERROR_PASS(error, fullName());
        // Must be all zero before the lamps are drawn, because the alpha pass below tells gaps
        // from lamps by their colour bytes.
        for (int32_t y = 0; y < height; ++y)
            std::memset(bitmap.pixelAt(0, y), 0, static_cast<size_t>(width) * 4);
        const CRectI all{0, 0, width, height};
        const int32_t zeroLamp = roundedInt(roundHalfAwayFromZero(10.0 * zeroPosition * (lampCount - 1)) / 10.0);
        const int32_t lift = zeroBase && lampsForward && vertical ? 1 : 0;
        for (int32_t i = 0; i < lampCount; ++i) {
            int32_t index = mirroredZones ? mirroredColorIndex(i, zeroLamp) : i;
            index = index < 0 ? 0 : (index >= lampColors.count() ? lampColors.count() - 1 : index);
            const CColor* color = lampColors[index];
            if (!color)
                continue;
            // Asks for the position without the view's origin, since the strip starts at its bar's
            // corner; the draw item adds the origin.
            const CPointI at = getLampPosition(0, i, false);
            bitmap.drawImageLayer(*lamp, at.x, at.y - lift, all, *color, 1.0);
        }
        // Only what a lamp covered is opaque; the gaps stay see-through.
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* p = bitmap.pixelAt(0, y);
            for (int32_t x = 0; x < width; ++x, p += 4)
                p[3] = (p[0] | p[1] | p[2]) ? 255 : 0;
        }
        if (!encodeLayer(*strip, bitmap.pixels(), width, height, 4))
            return ZUL_ERROR(fullName(), "@zulstr_CLevelMeter_makeLampImage_NoMemory Out of memory.");
    }
    if (which != 0)
        return nullptr;
    CError* error = renderStrip(1);
    invalidate();
    return error;
}

// Maps a place p along the bar to a place in the colour gradient, where 1 is the red end. r and y
// are the red and yellow starts, and their order tells which way the zones run. The squared terms
// make the colour change unevenly within a zone.
double CLevelMeter::zonePosition(double p, double r, double y, bool zeroBased)
{
    const bool same = std::fabs(y - r) <= kEpsilon;
    if (r > y) {
        if (p >= y && !same) {
            if (p >= r)
                return 1.0;
            // Between yellow and red the result climbs from 0.5 to 1: with y = 0.7, r = 0.9 and p
            // = 0.8, f is 0.5 and the result 0.625. Below yellow it climbs from 0, so p = 0.35
            // gives 0.125.
            const double f = (p - y) / (r - y);
            return 0.5 + 0.5 * f * f;
        }
        return std::fabs(y) > kEpsilon ? 0.5 * (p / y) * (p / y) : 0.0;
    }
    if (zeroBased) {
        if (p >= r && !same) {
            if (p >= y)
                return 0.0;
            // Falls from 0.5 at r to 0 at y. The added square root slows the fall at first and
            // steepens it near y: at 15/16 of the way s is 0.25, h is 0.375 and the result about
            // 0.07.
            const double s = std::sqrt(1.0 - (p - r) / (y - r));
            const double h = (s + std::sqrt(s)) / 2.0;
            return 0.5 * h * h;
        }
        if (std::fabs(r) <= kEpsilon)
            return 1.0;
        const double f = 1.0 - p / r;
        return 0.5 + 0.5 * f * f;
    }
    if (p < r || same)
        return 1.0;
    if (p < y) {
        // The mirror image of the first case: 1 up to r, 0.5 at y and 0 at the end of the bar.
        // With r = 0.1 and y = 0.3, p = 0.2 gives 0.625 and p = 0.65 gives 0.125.
        const double f = 1.0 - (p - r) / (y - r);
        return 0.5 + 0.5 * f * f;
    }
    // Yellow starting at the very end leaves no stretch to fade over, and the division below would
    // be by zero.
    if (std::fabs(1.0 - y) <= kEpsilon)
        return 0.5;
    const double f = 1.0 - (p - y) / (1.0 - y);
    return 0.5 * f * f;
}

// Makes one colour per lamp and redraws both strips from them. It needs the lamp count and scale
// state of updateLamps(), so it runs after it.
CError* CLevelMeter::updateZoneColors()
{
    lampColors.clear();
    // One lamp has no extent to spread over, and lampCount - 1 would be a zero divisor; it takes
    // the start of the gradient.
    if (lampCount <= 1) {
        lampColors.add(getZoneColor(0.0));
    } else {
        // Kept as members because addPeakMark() compares the held level with the same two
        // positions to choose its colour.
        redPosition = normalize(zoneRed);
        yellowPosition = normalize(zoneYellow);
        for (int32_t i = 0; i < lampCount; ++i) {
            const double p = double(i) / double(lampCount - 1);
            lampColors.add(getZoneColor(zonePosition(p, redPosition, yellowPosition, zeroBase)));
        }
    }
    return ZUL_ERROR_PASS(renderStrip(0), fullName());
}

// May return null, but only without a colour table; renderStrip() then leaves the lamp out. A
// missing slot or an unknown gradient name gives the table's default colour.
const CColor* CLevelMeter::getZoneColor(double position)
{
    if (!colorSlotTable)
        return nullptr;
    colorSlotTable->resolveColors();
    if (colorSlotTable->slotNames.count() <= kZoneGradientSlot) {
        writeLogLine(CString("WRONG COLOR INDEX ").append(CString::fromInt(kZoneGradientSlot)));
        return colorSlotTable->defaultColor();
    }
    const CString name = CString(colorSlotTable->baseColorName).append(CString("ZoneGradient"));
    const CColor* color = colorSlotTable->lookUp(name, position);
    return color ? color : colorSlotTable->defaultColor();
}

} // namespace zul
