// zul-assets: makes the skin's data sets from their readable forms.
//
//   zul-assets <Gfx folder> <output folder> [--preview <folder>]
//   zul-assets --sheets <Gfx folder> <output folder> <gallery folder>
//
// From <Gfx>/Palettes (Roles.txt and one scheme file per palette, see
// CPaletteSource.h) it writes <output>/Palettes/<Scheme>.pal, and from every
// folder of <Gfx>/Imagesets that has a set.txt (see CImageSetSource.h)
// <output>/Imagesets/<name>.is, with the layers rendered from the set's SVG at
// the scales 0.8, 1.0, 1.25, 1.5 and 2, and from <Gfx>/Brushes/brushes.txt (see
// CBrushSource.h) the brush set <output>/Brushes/brushes.bs, and from
// <Gfx>/Fonts/fonts.txt (see CFontSource.h) the fonts <output>/Fonts/<name>.fnt.
// With --preview it also writes <Scheme>.png (the ramps) into that folder.
// With --sheets it reads what it made back from the output folder and writes
// the contact sheets skin-<Scheme>@<scale>.png (CGallery.h) into the gallery
// folder, a step of its own so that the build embeds the skin meanwhile.

#include "CBrushSource.h"
#include "CFontSource.h"
#include "CGallery.h"
#include "CImageSetSource.h"
#include "CPaletteSource.h"
#include "CPreview.h"

#include "Core/CDataBlock.h"
#include "Core/CDataSet.h"
#include "Core/CError.h"
#include "Graphics/CBrushSet.h"
#include "Graphics/CFont.h"
#include "Graphics/CImageSet.h"
#include "Graphics/CPalette.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace zul;
namespace fs = std::filesystem;

// Stores the data set in memory first and opens the file only when that worked, so a set that
// cannot be stored leaves an earlier file as it was.
bool writeDataSet(CDataSet& dataSet, const fs::path& path, std::string& message)
{
    CDataBlock block;
    // A returned error belongs to the caller and is deleted here; its own text is not passed on.
    if (CError* error = dataSet.saveToBlock(block)) {
        delete error;
        message = path.string() + ": cannot be stored";
        return false;
    }
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    // With an item size of 1, fwrite returns the number of bytes, so a short write shows as a
    // smaller number than the block's size.
    const bool written = file && std::fwrite(block.data(), 1, static_cast<size_t>(block.size()), file) ==
                                     static_cast<size_t>(block.size());
    if (file && std::fclose(file) != 0)
        return false;
    if (!written)
        message = path.string() + ": cannot be written";
    return written;
}

// The folder entries that pass the filter, in name order.
std::vector<fs::path> entries(const fs::path& folder, bool (*filter)(const fs::path&))
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (filter(entry.path()))
            found.push_back(entry.path());
    // directory_iterator gives no fixed order; sorting makes the processing and the printed lines
    // the same on every run.
    std::sort(found.begin(), found.end());
    return found;
}

// Every .txt file beside Roles.txt counts as a scheme, so a text file put there for another
// purpose would be built as a palette.
bool isScheme(const fs::path& path)
{
    return path.extension() == ".txt" && path.stem() != "Roles";
}

bool isImageSetFolder(const fs::path& path)
{
    return fs::exists(path / "set.txt");
}

// Builds one .pal per scheme and stops at the first failure; palettes written before it stay on
// disk. The source and the palette are new for each scheme, so nothing carries over from one to
// the next, and the roles are loaded again each time.
bool makePalettes(const fs::path& gfx, const fs::path& output, const fs::path& preview, std::string& message)
{
    const fs::path folder = gfx / "Palettes";
    fs::create_directories(output / "Palettes");
    for (const fs::path& scheme : entries(folder, isScheme)) {
        CPaletteSource source;
        CPalette palette;
        // The file's stem names both the scheme and its outputs: Dark.txt becomes Dark.pal and,
        // with a preview folder, Dark.png.
        const std::string name = scheme.stem().string();
        if (!source.loadRoles((folder / "Roles.txt").string(), message) ||
            !source.loadScheme(folder.string(), name, message) || !source.build(palette, message) ||
            !writeDataSet(palette, output / "Palettes" / (name + ".pal"), message))
            return false;
        // An empty preview path means that no pictures were asked for.
        if (!preview.empty() && !CPreview::writePalette(palette, (preview / (name + ".png")).string(), message))
            return false;
        std::printf("zul-assets: palette %s, %d colours, %d sequences, %ju bytes\n", name.c_str(),
                    palette.colors().count(), palette.sequences().count(),
                    static_cast<uintmax_t>(fs::file_size(output / "Palettes" / (name + ".pal"))));
    }
    return true;
}

// The folder's name becomes the file's name. The sizes are summed from the files on disk after
// each write, so the total printed is what was really stored.
bool makeImageSets(const fs::path& gfx, const fs::path& output, std::string& message)
{
    fs::create_directories(output / "Imagesets");
    uintmax_t total = 0;
    for (const fs::path& folder : entries(gfx / "Imagesets", isImageSetFolder)) {
        CImageSet set;
        CImageSetSource source;
        const std::string name = folder.filename().string();
        const fs::path path = output / "Imagesets" / (name + ".is");
        if (!source.build(folder.string(), set, message) || !writeDataSet(set, path, message))
            return false;
        total += fs::file_size(path);
    }
    std::printf("zul-assets: image sets, %ju bytes\n", total);
    return true;
}

// Reads a whole file in binary into the block, going through a string because the length is not
// asked for beforehand.
bool readFile(const fs::path& path, CDataBlock& block, std::string& message)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    block.assign(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    if (!file.eof() && file.fail())
        message = path.string() + ": cannot be read";
    // An empty file counts as a failure. The message must be empty on entry, since text left in it
    // would turn a good read into false.
    return !bytes.empty() && message.empty();
}

// Takes the names from the source folders but the data from the built ones, so a normal run must
// have filled the output folder first. A scheme or image set added to the sources since then has
// no built file and stops the step.
bool makeSheets(const fs::path& gfx, const fs::path& built, const fs::path& folder, std::string& message)
{
    CGallery gallery;
    CDataBlock stored;
    for (const fs::path& scheme : entries(gfx / "Palettes", isScheme)) {
        const std::string name = scheme.stem().string();
        if (!readFile(built / "Palettes" / (name + ".pal"), stored, message))
            return false;
        gallery.addPalette(name, stored);
    }
    // The gallery takes a single font, so the fonts must include one named base.
    if (!readFile(built / "Fonts" / "base.fnt", stored, message))
        return false;
    gallery.setFont(stored);
    for (const fs::path& set : entries(gfx / "Imagesets", isImageSetFolder)) {
        CImageSetManifest manifest;
        const std::string name = set.filename().string();
        // The manifest comes from the source's set.txt and goes to the gallery together with the
        // stored set of the same name.
        if (!manifest.read((set / "set.txt").string(), message) ||
            !readFile(built / "Imagesets" / (name + ".is"), stored, message))
            return false;
        gallery.addSet(name, stored, manifest);
    }
    fs::create_directories(folder);
    // Written last, when the gallery has been given all palettes, the font and all sets.
    return gallery.write(folder.string(), message);
}

// Unlike palettes and image sets, all brushes come from one text file and go into one output file.
bool makeBrushes(const fs::path& gfx, const fs::path& output, std::string& message)
{
    fs::create_directories(output / "Brushes");
    CBrushSet set;
    if (!CBrushSource::build((gfx / "Brushes" / "brushes.txt").string(), set, message) ||
        !writeDataSet(set, output / "Brushes" / "brushes.bs", message))
        return false;
    std::printf("zul-assets: brush set, %d brushes, %ju bytes\n", set.brushes.count(),
                static_cast<uintmax_t>(fs::file_size(output / "Brushes" / "brushes.bs")));
    return true;
}

// The list is read once and then gives one file per entry. The glyph number printed is the size of
// the source's code list, not a count taken from the built font.
bool makeFonts(const fs::path& gfx, const fs::path& output, std::string& message)
{
    fs::create_directories(output / "Fonts");
    CFontSource source;
    if (!source.read((gfx / "Fonts" / "fonts.txt").string(), message))
        return false;
    for (const CFontSource::Entry& entry : source.fonts) {
        CFont font;
        const fs::path path = output / "Fonts" / (entry.name + ".fnt");
        if (!source.build(entry, font, message) || !writeDataSet(font, path, message))
            return false;
        std::printf("zul-assets: font %s, %zu glyphs, %ju bytes\n", entry.name.c_str(), source.codes.size(),
                    static_cast<uintmax_t>(fs::file_size(path)));
    }
    return true;
}

} // namespace

// Returns 0 on success, 1 when a step failed and 2 when the arguments fit neither form.
int main(int argc, char** argv)
{
    // Five arguments occur in both forms; the place of the option tells them apart, first for
    // --sheets and third for --preview.
    const bool sheets = argc == 5 && std::string(argv[1]) == "--sheets";
    if (!sheets && argc != 3 && !(argc == 5 && std::string(argv[3]) == "--preview")) {
        std::fprintf(stderr, "usage: zul-assets <Gfx folder> <output folder> [--preview <folder>]\n"
                             "       zul-assets --sheets <Gfx folder> <output folder> <gallery folder>\n");
        return 2;
    }
    std::string message;
    try {
        if (sheets) {
            if (makeSheets(argv[2], argv[3], argv[4], message))
                return 0;
        } else {
            const fs::path preview = argc == 5 ? fs::path(argv[4]) : fs::path();
            // The folder must exist before makePalettes runs, because writing a PNG does not
            // create it.
            if (!preview.empty())
                fs::create_directories(preview);
            // The && chain runs the steps in this order and stops at the first failure, whose
            // message is printed below.
            if (makePalettes(argv[1], argv[2], preview, message) && makeImageSets(argv[1], argv[2], message) &&
                makeBrushes(argv[1], argv[2], message) && makeFonts(argv[1], argv[2], message))
                return 0;
        }
    } catch (const fs::filesystem_error& error) {
        // Creating or listing folders and asking for file sizes can throw; this turns it into the
        // same message and exit code as a failed step.
        message = error.what();
    }
    std::fprintf(stderr, "zul-assets: %s\n", message.c_str());
    return 1;
}
