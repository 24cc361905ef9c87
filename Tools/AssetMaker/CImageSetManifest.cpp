/*
 * Parses a manifest line by line into the maps and lists of CImageSetManifest, and finds the strip
 * an image number falls in. read cuts off comments, takes a line's first word as its kind and
 * passes the rest to readStatement, which stores straight into the object. The first bad line ends
 * the reading with the earlier ones already stored, so the contents count only after read returns
 * true.
 */
#include "CImageSetManifest.h"

#include <fstream>
#include <sstream>

namespace zul {

namespace {

// last must lie above first: CImageSetSource::placement divides by their difference.
bool readStrip(std::istringstream& words, CImageSetManifest::Strip& strip)
{
    std::string from, to;
    if (!(words >> strip.first >> strip.last >> from >> strip.from >> to >> strip.to) || from != "from" || to != "to" ||
        strip.last <= strip.first)
        return false;
    std::string option;
    // Options may come in any order. An unknown word, or an option without a readable number,
    // drops to the return false below.
    while (words >> option) {
        if (option == "rotate" && words >> strip.rotateSlot)
            continue;
        if (option == "sweep" && words >> strip.sweepSlot)
            continue;
        if (option == "origin" && words >> strip.sweepOrigin) {
            // Zero is a valid origin, so a flag has to tell "origin 0" from no origin given.
            strip.hasSweepOrigin = true;
            continue;
        }
        return false;
    }
    return true;
}

bool readStatement(const std::string& kind, std::istringstream& words, CImageSetManifest& manifest)
{
    if (kind == "range") {
        std::string name;
        CImageSetManifest::Range range;
        if (!(words >> name >> range.first >> range.last) || range.last < range.first)
            return false;
        manifest.ranges[name == "\"\"" ? std::string() : name] = range;
        return true;
    }
    if (kind == "margin") {
        int number = 0;
        double pixels = 0.0;
        if (!(words >> number >> pixels) || pixels < 0.0)
            return false;
        manifest.margins[number] = pixels;
        return true;
    }
    if (kind == "origin") {
        int number = 0;
        CImageSetManifest::Origin origin;
        if (!(words >> number >> origin.x >> origin.y))
            return false;
        manifest.origins[number] = origin;
        return true;
    }
    if (kind == "strip") {
        CImageSetManifest::Strip strip;
        if (!readStrip(words, strip))
            return false;
        manifest.strips.push_back(strip);
        return true;
    }
    if (kind == "frame") {
        int first = 0;
        if (!(words >> first))
            return false;
        manifest.frames.push_back(first);
        return true;
    }
    if (kind == "text") {
        std::string colour;
        // Colours of several text lines add up in one list, whereas a second tint line for a slot
        // replaces the first.
        while (words >> colour)
            manifest.texts.push_back(colour);
        return !manifest.texts.empty();
    }
    if (kind == "tint") {
        int slot = 0;
        std::vector<std::string> colours;
        std::string colour;
        if (!(words >> slot))
            return false;
        while (words >> colour)
            colours.push_back(colour);
        manifest.tints[slot] = colours;
        return !colours.empty();
    }
    return false;
}

} // namespace

bool CImageSetManifest::read(const std::string& path, std::string& message)
{
    std::ifstream file(path);
    if (!file) {
        message = path + ": cannot be read";
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        // Without a '#', find gives npos and substr keeps the whole line.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string kind;
        // Blank and comment lines are skipped but still counted, so the number in the message
        // matches the file.
        if (!(words >> kind))
            continue;
        if (!readStatement(kind, words, *this)) {
            message = path + ":" + std::to_string(number) + ": cannot read '" + line + "'";
            return false;
        }
    }
    return true;
}

const CImageSetManifest::Strip* CImageSetManifest::stripOf(int number) const
{
    // Both ends belong to the strip, and the earliest strip in the manifest wins. The pointer
    // returned points into strips and lasts until that list changes.
    for (const Strip& strip : strips)
        if (number >= strip.first && number <= strip.last)
            return &strip;
    return nullptr;
}

} // namespace zul
