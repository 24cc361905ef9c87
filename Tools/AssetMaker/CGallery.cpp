/*
 * Collects stored image sets and palettes and writes one PNG contact sheet for each palette at
 * each UI scale. The data is loaded back from its stored blocks, so a sheet shows what was really
 * stored. Layout and drawing share the same code, which runs twice: first without a bitmap to find
 * the height, then onto a bitmap of that size. Position changes must therefore never depend on
 * whether there is a target. A missing colour or tint is remembered during the run and stops the
 * writing after the set concerned.
 */
#include "CGallery.h"

#include "CImageSetSource.h"
#include "CPngFile.h"

#include "Core/CError.h"
#include "Core/CString.h"
#include "Graphics/CFont.h"
#include "Graphics/CImageSet.h"
#include "Graphics/CLinearBitmap.h"
#include "Graphics/CPalette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zul {

namespace {

// The coded area of an image's layers around its origin.
struct Extent {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
};

// Starting from zero keeps the origin inside the extent. A layer coded at x = -2 and 10 wide, with
// a full width of 6, gives left -2, right 8 and a width of 10.
Extent extentOf(const CImage& image)
{
    Extent extent;
    for (int i = 0; i < image.layers.count(); ++i) {
        const CImageLayerGeometry& g = image.layers[i]->geometry;
        extent.left = std::min(extent.left, g.codedX);
        extent.top = std::min(extent.top, g.codedY);
        extent.right = std::max({extent.right, g.codedX + g.codedWidth, g.fullWidth});
        extent.bottom = std::max({extent.bottom, g.codedY + g.codedHeight, g.fullHeight});
    }
    return extent;
}

// Draws one sheet, or with no bitmap only measures it.
class CSheet {
public:
    // The scaled lengths are computed from m_scale, so that member must stay declared before them.
    // At scale 1.25 the pad is 13, the gap 8 and the width 1250.
    CSheet(const CPalette& palette, const CFont& font, double scale)
        : m_palette(palette), m_font(font), m_scale(scale), m_pad(scaled(10)), m_gap(scaled(6)), m_width(scaled(1000))
    {
    }

    void setTarget(CLinearBitmap* target) { m_target = target; }
    int32_t width() const { return m_width; }
    // Meaningful once all sets have been added; m_y then stands below the last one.
    int32_t height() const { return m_y + m_pad; }
    const std::string& fault() const { return m_fault; }

    // Goes back to the top, which the second pass relies on. Without a target the fill loop ends
    // at its first test.
    void begin()
    {
        m_y = m_pad;
        // Written straight, not blended: the sheets are large.
        const CColor& panel = *color("Panel");
        // Bytes go in the bitmap's order: blue, green, red, alpha.
        const uint8_t face[4] = {panel.blue[128], panel.green[128], panel.red[128], 255};
        for (int32_t y = 0; m_target && y < m_target->height(); ++y)
            for (int32_t x = 0; x < m_target->width(); ++x)
                std::memcpy(m_target->pixelAt(x, y), face, 4);
    }

    void addSet(const std::string& name, const CImageSet& set, const CImageSetManifest& manifest)
    {
        label(name);
        // The slot with the most tints decides how many states are shown, and a set without tints
        // still gets one.
        size_t states = 1;
        for (const auto& tint : manifest.tints)
            states = std::max(states, tint.second.size());
        // Each state starts on a row of its own, with the single images first and the frames after
        // them.
        for (size_t state = 0; state < states; ++state) {
            startRow();
            for (int number = 0; number < set.imageSlots(); ++number)
                if (const CImage* image = set.image(number))
                    addImage(*image, manifest, state);
            for (int first : manifest.frames)
                addFrame(set, first, manifest, state);
            endRow();
        }
        m_y += m_pad;
    }

private:
    int32_t scaled(double pixels) const { return static_cast<int32_t>(std::lround(pixels * m_scale)); }

    // An unknown name gives the default colour so that layout can go on. Only the first fault is
    // kept, and the caller looks for it after each set.
    const CColor* color(const std::string& name)
    {
        CString key;
        key.assignUtf8(name.c_str());
        const auto* found = m_palette.colors().find(key);
        if (!found && m_fault.empty())
            m_fault = "no colour named " + name;
        return found ? found->value.get() : m_palette.defaultColor();
    }

    const CColor* slotColor(const CImageSetManifest& manifest, int slot, size_t state)
    {
        const auto tint = manifest.tints.find(slot);
        if (tint == manifest.tints.end()) {
            if (m_fault.empty())
                m_fault = "no tint for slot " + std::to_string(slot);
            return m_palette.defaultColor();
        }
        // A slot with fewer tints than there are states repeats its last one: with one tint, state
        // 2 uses index 0. The list must hold at least one name.
        return color(tint->second[std::min(state, tint->second.size() - 1)]);
    }

    void label(const std::string& text)
    {
        const int32_t baseline = m_y + m_font.ascent;
        if (m_target) {
            // Widens character by character, which suits plain ASCII names.
            std::u16string wide(text.begin(), text.end());
            m_font.drawText(*m_target, wide.c_str(), static_cast<int32_t>(wide.size()), m_pad, baseline,
                            {0, 0, m_width, m_target->height()}, *color("PanelText"), 1.0);
        }
        // Moved on outside the target check so that both passes get the same height.
        m_y = baseline + m_font.descent + m_gap;
    }

    void startRow()
    {
        m_x = m_pad;
        m_rowHeight = 0;
    }

    void endRow()
    {
        // The height must be used before startRow clears it.
        m_y += m_rowHeight + m_gap;
        startRow();
    }

    // The place for a cell of that size, on a new row when it does not fit.
    void place(int32_t width, int32_t height)
    {
        // At scale 1.0 cells may reach x = 990, so a cell 130 wide at x = 900 moves to the next
        // row. A cell too wide for any row stays at the start of its row instead of leaving an
        // empty one above it.
        if (m_x > m_pad && m_x + width > m_width - m_pad)
            endRow();
        // Comes after the possible row change, which resets the height. Callers read m_x and m_y
        // after this call and move m_x on themselves.
        m_rowHeight = std::max(m_rowHeight, height);
    }

    void drawLayer(const CImageLayer& layer, int32_t x, int32_t y, const CRectI& clip, const CColor& colour)
    {
        if (m_target)
            m_target->drawImageLayer(layer, x, y, clip, colour, 1.0);
    }

    void addImage(const CImage& image, const CImageSetManifest& manifest, size_t state)
    {
        const Extent extent = extentOf(image);
        place(extent.width(), extent.height());
        for (int i = 0; i < image.layers.count(); ++i) {
            const CImageLayer& layer = *image.layers[i];
            // Shifting by the extent keeps parts left of or above the origin inside the cell: with
            // left at -2 the origin is drawn at m_x + 2. The clip height is simply large enough
            // not to cut. The tint is looked up even while measuring, so a missing one is found
            // before the bitmap is allocated.
            drawLayer(layer, m_x - extent.left, m_y - extent.top, {0, 0, m_width, 1 << 20},
                      *slotColor(manifest, layer.colorSlot, state));
        }
        m_x += extent.width() + m_gap;
    }

    // The image's layers over the clip, repeated by its size along the axes asked.
    void drawPiece(const CImage& image, const CImageSetManifest& manifest, size_t state, const CRectI& clip, int32_t x,
                   int32_t y, bool tileX, bool tileY)
    {
        // The first layer's full size is the tile step for all layers, so the image needs at least
        // one.
        const CImageLayerGeometry& g = image.layers[0]->geometry;
        // A step of at least 1 keeps the loops moving when an image has no width or height.
        for (int32_t ty = y; ty < clip.y + clip.height; ty += std::max(1, g.fullHeight)) {
            for (int32_t tx = x; tx < clip.x + clip.width; tx += std::max(1, g.fullWidth)) {
                for (int i = 0; i < image.layers.count(); ++i)
                    drawLayer(*image.layers[i], tx, ty, clip, *slotColor(manifest, image.layers[i]->colorSlot, state));
                if (!tileX)
                    break;
            }
            if (!tileY)
                break;
        }
    }

    // The nine pieces put together as a frame does, the centre filled in
    // the colour and shade of image 5's first layer.
    void addFrame(const CImageSet& set, int first, const CImageSetManifest& manifest, size_t state)
    {
        const int32_t w = scaled(130), h = scaled(40);
        place(w, h);
        // Images first to first + 7 must all exist, each with a layer; nothing is checked here.
        const auto piece = [&](int number) -> const CImage& { return *set.image(first + number); };
        const auto size = [&](int number) { return piece(number).layers[0]->geometry; };
        // Borders are as thick as the larger of the two corners on that side.
        const int32_t l = std::max(size(6).fullWidth, size(4).fullWidth);
        const int32_t r = std::max(size(5).fullWidth, size(7).fullWidth);
        const int32_t t = std::max(size(6).fullHeight, size(7).fullHeight);
        const int32_t b = std::max(size(5).fullHeight, size(4).fullHeight);
        // Read after place, which may have moved to a new row.
        const int32_t x = m_x, y = m_y;
        const CImageLayer& fill = *piece(5).layers[0];
        if (m_target)
            m_target->fillRect({x + l, y + t, w - l - r, h - t - b}, *slotColor(manifest, fill.colorSlot, state),
                               fill.sampleShade, 1.0);
        // Columns carry only x and width, rows only y and height, and a cell combines the two.
        // With w = 130, h = 40, side borders of 8 and top and bottom borders of 6, the middle is
        // 114 x 28.
        const CRectI columns[3] = {{x, 0, l, 0}, {x + l, 0, w - l - r, 0}, {x + w - r, 0, r, 0}};
        const CRectI rows[3] = {{0, y, 0, t}, {0, y + t, 0, h - t - b}, {0, y + h - b, 0, b}};
        // Indexed by column, then row: 6, 4, 7 and 5 are the corners, 1 and 2 the left and right
        // edges, 3 and 0 the top and bottom. -1 marks the centre, which is already filled.
        const int pieces[3][3] = {{6, 1, 4}, {3, -1, 0}, {7, 2, 5}};
        for (int c = 0; c < 3; ++c)
            for (int row = 0; row < 3; ++row) {
                if (pieces[c][row] < 0)
                    continue;
                const CImage& image = piece(pieces[c][row]);
                const CRectI clip{columns[c].x, rows[row].y, columns[c].width, rows[row].height};
                // Pieces in the right column and bottom row are aligned to the outer edge: in a
                // column 8 wide, a piece 6 wide starts 2 pixels in.
                const int32_t px = c == 2 ? clip.x + clip.width - size(pieces[c][row]).fullWidth : clip.x;
                const int32_t py = row == 2 ? clip.y + clip.height - size(pieces[c][row]).fullHeight : clip.y;
                // Top and bottom edges repeat across, side edges repeat down, and corners are
                // drawn once.
                drawPiece(image, manifest, state, clip, px, py, c == 1, row == 1);
            }
        // States beyond the last caption colour reuse it.
        if (!manifest.texts.empty())
            caption(manifest.texts[std::min(state, manifest.texts.size() - 1)], {x, y, w, h});
        m_x += w + m_gap;
    }

    // A caption centred on the frame, as a button or panel would carry it.
    void caption(const std::string& colour, const CRectI& frame)
    {
        const std::u16string text = u"Low Shelf";
        const int32_t length = static_cast<int32_t>(text.size());
        const int32_t x = frame.x + (frame.width - m_font.textWidth(text.c_str(), length)) / 2;
        // Centres ascent and descent together: with height 40, ascent 14 and descent 4 at scale
        // 1.0, the baseline is 25 down, leaving 11 pixels above and below the text.
        const int32_t baseline = frame.y + (frame.height + scaled(m_font.ascent - m_font.descent)) / 2;
        // Looked up without a target too, so that an unknown name is reported by the measuring
        // pass.
        const CColor& textColour = *color(colour);
        if (m_target)
            m_font.drawText(*m_target, text.c_str(), length, x, baseline, frame, textColour, 1.0);
    }

    // Held by reference, so the palette and the font must outlive the sheet.
    const CPalette& m_palette;
    const CFont& m_font;
    double m_scale;
    int32_t m_pad;
    int32_t m_gap;
    int32_t m_width;
    // Null while measuring.
    CLinearBitmap* m_target = nullptr;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_rowHeight = 0;
    std::string m_fault;
};

// A null result means success. An error object belongs to this function, which deletes it and
// reports just the name of the data.
template <typename T>
bool loadStored(T& dataSet, const CDataBlock& stored, const std::string& what, std::string& message)
{
    if (CError* error = dataSet.loadFromBlock(stored)) {
        delete error;
        message = what + ": cannot be read back";
        return false;
    }
    return true;
}

} // namespace

void CGallery::addSet(const std::string& name, const CDataBlock& stored, const CImageSetManifest& manifest)
{
    // Sets appear on the sheets in the order they were added.
    m_sets.push_back({name, stored, manifest});
}

void CGallery::addPalette(const std::string& name, const CDataBlock& stored)
{
    m_palettes.push_back({name, stored});
}

// Stops at the first sheet that fails; those already written stay in the folder.
bool CGallery::write(const std::string& folder, std::string& message) const
{
    for (const Palette& palette : m_palettes)
        for (double scale : CImageSetSource::kScales) {
            // Scales as the skin names them: 0.8, 1.0, 1.25, 1.5, 2.
            char name[64];
            // %g alone would print 1.0 as "1", hence the separate format for that scale. The
            // buffer limits the file name to 63 characters, and a longer one is cut.
            std::snprintf(name, sizeof(name), scale == 1.0 ? "/skin-%s@%.1f.png" : "/skin-%s@%g.png",
                          palette.name.c_str(), scale);
            if (!writeSheet(palette, scale, folder + name, message))
                return false;
        }
    return true;
}

bool CGallery::writeSheet(const Palette& stored, double scale, const std::string& path, std::string& message) const
{
    CPalette palette;
    // The font and the image sets are constructed for one scale, so they are loaded again for
    // every sheet.
    CFont font(scale);
    if (!loadStored(palette, stored.stored, stored.name, message) || !loadStored(font, m_font, "font", message))
        return false;
    std::vector<std::unique_ptr<CImageSet>> sets;
    for (const Set& set : m_sets) {
        // Kept in the order of m_sets, because the loop below pairs the two lists by index.
        sets.push_back(std::make_unique<CImageSet>(scale));
        if (!loadStored(*sets.back(), set.stored, set.name, message))
            return false;
    }
    CSheet sheet(palette, font, scale);
    CLinearBitmap bitmap;
    // The null target comes first: its pass gives the height and reports any fault before memory
    // is taken for the bitmap.
    for (CLinearBitmap* target : {static_cast<CLinearBitmap*>(nullptr), &bitmap}) {
        sheet.setTarget(target);
        sheet.begin();
        for (size_t i = 0; i < m_sets.size(); ++i) {
            sheet.addSet(m_sets[i].name, *sets[i], m_sets[i].manifest);
            if (!sheet.fault().empty()) {
                message =
                    "Gfx/Imagesets/" + m_sets[i].name + "/set.txt: " + sheet.fault() + " in the palette " + stored.name;
                return false;
            }
        }
        // Runs between the passes, when the sheet's height is known and nothing has been drawn
        // yet.
        if (!target) {
            if (CError* error = bitmap.resize(sheet.width(), sheet.height())) {
                delete error;
                message = "out of memory";
                return false;
            }
        }
    }
    CPngFile png;
    png.resize(bitmap.width(), bitmap.height());
    for (int32_t y = 0; y < bitmap.height(); ++y)
        for (int32_t x = 0; x < bitmap.width(); ++x) {
            // The three colour bytes are copied in their order and the alpha is set to opaque,
            // whatever blending left in the bitmap.
            std::copy_n(bitmap.pixelAt(x, y), 3, png.at(x, y));
            png.at(x, y)[3] = 255;
        }
    return png.write(path, message);
}

} // namespace zul
