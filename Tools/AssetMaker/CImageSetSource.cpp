#include "CImageSetSource.h"

#include "CPngFile.h"

#include "Core/CString.h"
#include "Graphics/CImageSet.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace zul {

namespace {

std::string scaledName(const std::string& folder, const std::string& stem, double scale)
{
    if (scale == 1.0)
        return folder + "/" + stem + ".png";
    char suffix[16];
    std::snprintf(suffix, sizeof(suffix), "@%g", scale);
    return folder + "/" + stem + suffix + ".png";
}

CImage* imageFor(CImageSet& set, int number)
{
    if (CImage* image = set.image(number))
        return image;
    auto* image = new CImage;
    return set.setImage(number, image) ? image : nullptr;
}

} // namespace

bool CImageSetSource::build(const std::string& folder, CImageSet& set, std::string& message)
{
    std::ifstream manifest(folder + "/set.txt");
    if (!manifest) {
        message = folder + "/set.txt: cannot be read";
        return false;
    }
    std::string line;
    while (std::getline(manifest, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "image" && !addLayer(folder, set, line, message))
            return false;
        if (kind == "range") {
            std::string name;
            CImageRange range;
            words >> name >> range.first >> range.last;
            CString key;
            key.assignUtf8(name.c_str());
            set.ranges.set(key, range);
        }
    }
    return true;
}

bool CImageSetSource::addLayer(const std::string& folder, CImageSet& set, const std::string& line, std::string& message)
{
    std::istringstream words(line);
    std::string kind, stem, marginWord;
    int number = -1, slot = 0, form = 0, margin = 0;
    words >> kind >> number >> stem >> slot >> form >> marginWord >> margin;
    CImage* image = number >= 0 ? imageFor(set, number) : nullptr;
    if (!image) {
        message = folder + "/set.txt: bad image number in '" + line + "'";
        return false;
    }
    CImageLayer* layer = image->layers.add(new CImageLayer);
    for (double scale : kScales) {
        CPngFile png;
        if (!png.read(scaledName(folder, stem, scale), message))
            return false;
        const int scaledMargin = static_cast<int>(std::lround(margin * scale));
        CImageLayer::Source source;
        source.pixels = png.pixels.data();
        source.width = png.width;
        source.rows = png.height;
        source.codedX = -scaledMargin;
        source.codedY = -scaledMargin;
        source.extraWidth = -2 * scaledMargin;
        source.extraHeight = -2 * scaledMargin;
        if (!layer || !layer->encode(scale, slot, source, form, true)) {
            message = "out of memory";
            return false;
        }
    }
    return true;
}

} // namespace zul
