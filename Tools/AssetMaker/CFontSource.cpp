/*
 * Reads a text list of fonts and renders each with FreeType into a CFont. Reading fills the face
 * folder, the codes and the font entries, and must come before building, which uses the folder and
 * the codes for whichever entry it is given. Building first searches for the face size whose
 * capitals have the wanted height, then renders every code at every UI scale, adding each scale to
 * the same glyph layer.
 */
#include "CFontSource.h"

#include "CImageSetSource.h"
#include "TextLines.h"

#include "Graphics/CFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <memory>

namespace zul {

namespace {

// These deleters let the early returns in build release the FreeType handles.
struct FaceCloser {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct LibraryCloser {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;
using LibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryCloser>;

// Height of the rendered capital A above the baseline at a size in 1/64 px.
int capitalTop(FT_Face face, FT_F26Dot6 size)
{
    // At 72 dpi a point is a pixel, so the size is in 1/64 px; a width of 0 means the same as the
    // height. A failure gives -1, which matches no real capital height.
    if (FT_Set_Char_Size(face, 0, size, 72, 72) || FT_Load_Char(face, 'A', FT_LOAD_RENDER))
        return -1;
    return face->glyph->bitmap_top;
}

// The middle of the first run of sizes (in 1/8 px) whose capital A stands
// exactly capHeight pixels high: hinting snaps the capitals to whole pixels,
// and the middle keeps the rest of the face away from its own snapping edges.
FT_F26Dot6 fittedSize(FT_Face face, int capHeight)
{
    FT_F26Dot6 first = 0;
    // Tries 4 to 64 px in steps of 8/64 px. If 640 is the first match and 704 the first size that
    // no longer matches, the result is (640 + 704 - 8) / 2 = 668. A run that is still open at 64
    // px is ended there.
    for (FT_F26Dot6 size = 4 * 64; size <= 64 * 64; size += 8) {
        const int top = capitalTop(face, size);
        if (top == capHeight && first == 0)
            first = size;
        if (first != 0 && (top != capHeight || size + 8 > 64 * 64))
            return (first + size - 8) / 2;
    }
    // Zero tells build that no size fits.
    return 0;
}

bool addGlyph(FT_Face face, unsigned code, double scale, CFont& font)
{
    if (FT_Load_Char(face, code, FT_LOAD_RENDER))
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int width = static_cast<int>(bitmap.width);
    const int rows = static_cast<int>(bitmap.rows);
    // Four bytes per pixel, white, with the coverage put in the fourth. The spare pixel keeps the
    // buffer non-empty for glyphs without a bitmap, such as a space.
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * rows * 4 + 4, 255);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < width; ++column)
            pixels[(static_cast<size_t>(row) * width + column) * 4 + 3] = bitmap.buffer[row * bitmap.pitch + column];
    // The first scale creates the image and its layer; later scales find them and encode a further
    // variant into that layer.
    CImage* image = font.image(static_cast<int32_t>(code));
    if (!image) {
        image = new CImage;
        if (!font.setImage(static_cast<int32_t>(code), image))
            return false;
        image->layers.add(new CImageLayer);
    }
    CImageLayer::Source source;
    source.pixels = pixels.data();
    source.width = width;
    source.rows = rows;
    source.codedX = slot->bitmap_left;
    // FreeType counts bitmap_top upwards from the baseline while codedY grows downwards, so a top
    // of 12 becomes -12.
    source.codedY = -slot->bitmap_top;
    // The advance comes in 1/64 px: 614 becomes about 9.6. For a bitmap 8 wide the extra width is
    // then 10 - 8 = 2; it is negative when the bitmap is wider than the advance.
    source.advance = slot->advance.x / 64.0;
    source.extraWidth = static_cast<int32_t>(std::lround(source.advance)) - width;
    return image->layers[0]->encode(scale, 0, source, 1, true);
}

} // namespace

bool CFontSource::read(const std::string& path, std::string& message)
{
    std::vector<TextLine> lines;
    if (!readTextLines(path, lines, message))
        return false;
    for (const TextLine& words : lines) {
        if (words[0] == "faces" && words.size() == 2) {
            m_faces = words[1];
        } else if (words[0] == "codes") {
            // Several "codes" lines add up, whereas a later "faces" line replaces the earlier one.
            if (!addCodes(words, message))
                return false;
        } else if (words[0] == "font" && words.size() == 6) {
            fonts.push_back(Entry{words[1], words[2], std::atoi(words[3].c_str()), std::atoi(words[4].c_str()),
                                  std::atoi(words[5].c_str())});
        } else {
            message = path + ": cannot read the line beginning '" + words[0] + "'";
            return false;
        }
    }
    return true;
}

bool CFontSource::addCodes(const std::vector<std::string>& words, std::string& message)
{
    for (size_t i = 1; i < words.size(); ++i) {
        const char* text = words[i].c_str();
        char* end = nullptr;
        const unsigned long first = std::strtoul(text, &end, 10);
        // For "32-126" the first number stops at the dash and the second is read after it, giving
        // 95 codes. A single number is a range of one.
        const unsigned long last = *end == '-' ? std::strtoul(end + 1, &end, 10) : first;
        // Refuses trailing characters, reversed ranges and codes beyond 16 bits.
        if (*end != '\0' || last < first || last > 65535) {
            message = "fonts: bad code '" + words[i] + "'";
            return false;
        }
        for (unsigned long code = first; code <= last; ++code)
            codes.push_back(static_cast<unsigned>(code));
    }
    return true;
}

bool CFontSource::build(const Entry& entry, CFont& font, std::string& message) const
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library)) {
        message = "FreeType cannot start";
        return false;
    }
    // Declared before the face's owner so that it is destroyed after it: closing the library also
    // frees its faces, and a face must not be closed after that.
    LibraryPtr libraryOwner(library);
    const std::string path = m_faces + "/" + entry.face;
    if (FT_New_Face(library, path.c_str(), 0, &face)) {
        message = path + ": cannot be read as a font face";
        return false;
    }
    FacePtr faceOwner(face);
    // With an ascent of 14 and a cap gap of 2, the capitals must stand 12 pixels high.
    const FT_F26Dot6 size = fittedSize(face, entry.ascent - entry.capGap);
    if (size == 0) {
        message = path + ": no size gives capitals of the font's height";
        return false;
    }
    font.ascent = entry.ascent;
    font.descent = entry.descent;
    font.capGap = entry.capGap;
    for (double scale : CImageSetSource::kScales) {
        // Needed at scale 1.0 too, because the search leaves the face at the last size it tried. A
        // fitted size of 668 becomes 835 at scale 1.25.
        FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * scale)), 72, 72);
        for (unsigned code : codes)
            if (!addGlyph(face, code, scale, font)) {
                message = path + ": glyph " + std::to_string(code) + " cannot be rendered";
                return false;
            }
    }
    return true;
}

} // namespace zul
