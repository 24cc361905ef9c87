/*
 * Turns a drawing and its manifest into the coded layers of a CImageSet. build loads both, gathers
 * boxes and layers by element id into m_images and checks the manifest against them before it adds
 * anything to the set. Each drawn image, and each further frame of a strip that starts at it, then
 * passes through addImage and addLayer, which render and encode every layer at each scale. For a
 * render, area fixes the whole-pixel sizes and placement the fit and the strip's movement. m_forms
 * remembers the bytes per pixel of a layer id, so the frames of a strip share them.
 */
#include "CImageSetSource.h"

#include "Core/CString.h"
#include "Graphics/CImageSet.h"

#include <cmath>
#include <cstdlib>

namespace zul {

namespace {

constexpr int kMaxImage = 65535;

// The number at the start of text, its end in end; false when there is none.
bool leadingNumber(const std::string& text, size_t from, int& number, size_t& end)
{
    end = from;
    // Six digits at most keep atoi within the range of int. A seventh digit is a fault, not the
    // start of the rest: "1234567" stops before the 7 and the next test refuses it.
    while (end < text.size() && text[end] >= '0' && text[end] <= '9' && end - from < 6)
        ++end;
    if (end == from || (end < text.size() && text[end] >= '0' && text[end] <= '9'))
        return false;
    number = std::atoi(text.substr(from, end - from).c_str());
    return true;
}

enum class IdKind { Other, Group, Box, Layer, Bad };

// "image-N" (the image's group), "image-N-box", "image-N-slot-S"; any other
// id that starts with "image-" is a fault.
IdKind parseId(const std::string& id, int& number, int& slot)
{
    const std::string prefix = "image-";
    if (id.compare(0, prefix.size(), prefix) != 0)
        return IdKind::Other;
    size_t end = 0;
    if (!leadingNumber(id, prefix.size(), number, end) || number > kMaxImage)
        return IdKind::Bad;
    const std::string rest = id.substr(end);
    if (rest.empty())
        return IdKind::Group;
    if (rest == "-box")
        return IdKind::Box;
    const std::string slotPrefix = "-slot-";
    // After "image-12-slot-3" has given number 12, rest is "-slot-3" and slot becomes 3. Comparing
    // end with the size refuses trailing text such as "-slot-3b".
    if (rest.compare(0, slotPrefix.size(), slotPrefix) != 0 || !leadingNumber(rest, slotPrefix.size(), slot, end) ||
        end != rest.size() || slot >= CImageSetSource::kSlots)
        return IdKind::Bad;
    return IdKind::Layer;
}

int32_t pixels(double length, double scale)
{
    // A thin box keeps at least one pixel: 0.5 at scale 0.8 is 0.4, which rounds to 0 and is
    // raised to 1.
    return std::max<int32_t>(1, static_cast<int32_t>(std::lround(length * scale)));
}

// 1: white alone (coverage), 4: any colour, 2: grey shades.
int32_t formOf(const std::vector<uint8_t>& pixels)
{
    int32_t form = 1;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // The colour of a fully transparent pixel cannot be seen, so it must not widen the form. A
        // layer with no visible pixel stays at 1.
        if (pixels[i + 3] == 0)
            continue;
        if (pixels[i] != pixels[i + 1] || pixels[i] != pixels[i + 2])
            return 4;
        if (pixels[i] != 255)
            form = 2;
    }
    return form;
}

} // namespace

bool CImageSetSource::build(const std::string& folder, CImageSet& set, std::string& message)
{
    // The last part of the folder's path names the drawing: "Gfx/Button" gives "Button.svg".
    // Without a slash, npos + 1 is 0 and the whole text is the name. The path must not end in a
    // slash.
    const std::string name = folder.substr(folder.find_last_of('/') + 1);
    m_svgPath = folder + "/" + name + ".svg";
    m_manifestPath = folder + "/set.txt";
    // The order matters: collectImages needs the loaded drawing, and checkManifest needs both the
    // manifest and the collected images. The first failure stops the chain with its message.
    if (!m_manifest.read(m_manifestPath, message) || !m_svg.load(m_svgPath, message) || !collectImages(message) ||
        !checkManifest(message))
        return false;
    for (const auto& range : m_manifest.ranges) {
        CString key;
        key.assignUtf8(range.first.c_str());
        set.ranges.set(key, CImageRange{range.second.first, range.second.last});
    }
    for (const auto& image : m_images) {
        // m_images holds only drawn images, so the later frames of a strip are made here from its
        // first. A strip 10 to 13 adds images 10, 11, 12 and 13, all with image 10 as the source.
        const CImageSetManifest::Strip* strip = m_manifest.stripOf(image.first);
        const int last = strip ? strip->last : image.first;
        for (int number = image.first; number <= last; ++number)
            if (!addImage(set, number, image.first, message))
                return false;
    }
    return true;
}

bool CImageSetSource::collectImages(std::string& message)
{
    // Layers are gathered apart from the boxes because an id may come before its image's box. The
    // two are matched after the loop, when all boxes are known.
    std::map<int, std::vector<Layer>> layers;
    for (const std::string& id : m_svg.ids()) {
        int number = 0, slot = 0;
        switch (parseId(id, number, slot)) {
        case IdKind::Bad:
            message = m_svgPath + ": the id '" + id + "' names no image or slot (image-<0.." +
                      std::to_string(kMaxImage) + ">-box, image-<number>-slot-<0.." + std::to_string(kSlots - 1) + ">)";
            return false;
        case IdKind::Box:
            // Looking the number up creates its entry, so an image exists in m_images exactly when
            // it has a box element.
            if (!m_svg.box(id, m_images[number].box) || m_images[number].box.width <= 0.0 ||
                m_images[number].box.height <= 0.0) {
                message = m_svgPath + ": the box '" + id + "' has no size";
                return false;
            }
            break;
        case IdKind::Layer:
            // Slots are compared as numbers, so "image-1-slot-2" and "image-01-slot-2" also count
            // as the same layer.
            for (const Layer& other : layers[number])
                if (other.slot == slot) {
                    message = m_svgPath + ": the id '" + id + "' is given twice";
                    return false;
                }
            layers[number].push_back({slot, id});
            break;
        default:
            break;
        }
    }
    for (auto& entry : layers) {
        const auto image = m_images.find(entry.first);
        if (image == m_images.end()) {
            message = m_svgPath + ": the id '" + entry.second.front().id + "' names no image (no image-" +
                      std::to_string(entry.first) + "-box)";
            return false;
        }
        // This order is the one in which addImage adds the layers, wherever they stand in the
        // drawing.
        std::sort(entry.second.begin(), entry.second.end(),
                  [](const Layer& a, const Layer& b) { return a.slot < b.slot; });
        image->second.layers = entry.second;
    }
    for (const auto& image : m_images)
        if (image.second.layers.empty()) {
            message = m_svgPath + ": the image 'image-" + std::to_string(image.first) + "-box' has no layer";
            return false;
        }
    return true;
}

bool CImageSetSource::checkManifest(std::string& message) const
{
    // Returns false so that a check can set the message and leave in one statement.
    const auto fault = [&](const std::string& what) {
        message = m_manifestPath + ": " + what;
        return false;
    };
    for (const auto& margin : m_manifest.margins)
        if (!m_images.count(margin.first))
            return fault("margin of image " + std::to_string(margin.first) + ", which " + m_svgPath + " lacks");
    for (const auto& origin : m_manifest.origins)
        if (!m_images.count(origin.first))
            return fault("origin of image " + std::to_string(origin.first) + ", which " + m_svgPath + " lacks");
    for (const CImageSetManifest::Strip& strip : m_manifest.strips) {
        const auto first = m_images.find(strip.first);
        if (first == m_images.end())
            return fault("strip from image " + std::to_string(strip.first) + ", which " + m_svgPath + " lacks");
        // build makes these frames itself, so a drawn image with the same number would be set
        // twice.
        for (int number = strip.first + 1; number <= strip.last; ++number)
            if (m_images.count(number))
                return fault("strip over image " + std::to_string(number) + ", which " + m_svgPath + " draws too");
    }
    for (int first : m_manifest.frames)
        for (int number = first; number < first + 8; ++number)
            if (!m_images.count(number))
                return fault("frame piece " + std::to_string(number) + ", which " + m_svgPath + " lacks");
    for (const auto& tint : m_manifest.tints)
        if (tint.first < 0 || tint.first >= kSlots)
            return fault("tint of slot " + std::to_string(tint.first) + ", which no layer can have");
    return true;
}

bool CImageSetSource::addImage(CImageSet& set, int number, int source, std::string& message)
{
    auto* image = new CImage;
    // The image is deleted here only when the set refuses it. After that it stays in the set, even
    // if a later layer fails, so a set from a failed build may hold unfinished images.
    if (!set.setImage(number, image)) {
        delete image;
        message = "out of memory";
        return false;
    }
    const Image& drawn = m_images.at(source);
    for (const Layer& layer : drawn.layers) {
        CImageLayer* added = image->layers.add(new CImageLayer);
        if (!added) {
            message = "out of memory";
            return false;
        }
        if (!addLayer(*added, number, drawn, layer, message))
            return false;
    }
    return true;
}

CImageSetSource::Area CImageSetSource::area(int number, const Image& image, double scale) const
{
    Area area;
    // The box is rounded first and the rest follows from it: a width of 10.3 at scale 1.25 is
    // 12.875, so 13 pixels.
    area.width = pixels(image.box.width, scale);
    area.height = pixels(image.box.height, scale);
    const auto margin = m_manifest.margins.find(number);
    area.margin = margin == m_manifest.margins.end() ? 0 : static_cast<int32_t>(std::lround(margin->second * scale));
    const auto origin = m_manifest.origins.find(number);
    if (origin != m_manifest.origins.end()) {
        // Uses the rounded width instead of the scale, so the origin keeps its relative place in
        // the box. With x 5, width 10.3 and 13 pixels it is 5 * 13 / 10.3 = 6.31, stored as 6.
        area.originX = static_cast<int32_t>(std::lround(origin->second.x * area.width / image.box.width));
        area.originY = static_cast<int32_t>(std::lround(origin->second.y * area.height / image.box.height));
    }
    return area;
}

CSvgDocument::Placement CImageSetSource::placement(int number, const Image& image, const Layer& layer, const Area& area,
                                                   bool moved) const
{
    CSvgDocument::Placement placement;
    placement.x = image.box.x;
    placement.y = image.box.y;
    // The fit uses the rounded size, so that 10.3 units fill 13 pixels exactly, a factor of about
    // 1.262 and not 1.25. The offsets below leave room for the margin at the left and top.
    placement.scaleX = area.width / image.box.width;
    placement.scaleY = area.height / image.box.height;
    placement.offsetX = area.margin;
    placement.offsetY = area.margin;
    placement.cx = image.box.x + image.box.width / 2;
    placement.cy = image.box.y + image.box.height / 2;
    // With moved false the layer is placed at rest, as addLayer needs it to find the form.
    const CImageSetManifest::Strip* strip = moved ? m_manifest.stripOf(number) : nullptr;
    if (!strip)
        return placement;
    // For a strip 10 to 14 from -120 to 120, image 11 gets -120 + 240 * 1 / 4 = -60. The first
    // image gets from and the last gets to.
    const double angle = strip->from + (strip->to - strip->from) * (number - strip->first) /
                                           static_cast<double>(strip->last - strip->first);
    // The two tests are independent, so one layer may both turn and sweep. A slot not given is -1
    // and matches no layer.
    if (layer.slot == strip->rotateSlot)
        placement.turn = angle;
    if (layer.slot == strip->sweepSlot) {
        placement.sweep = true;
        placement.sweepFrom = strip->hasSweepOrigin ? strip->sweepOrigin : strip->from;
        placement.sweepTo = angle;
    }
    return placement;
}

bool CImageSetSource::render(int number, const Image& image, const Layer& layer, double scale, bool moved,
                             std::vector<uint8_t>& pixels, Area& area, std::string& message) const
{
    // The parameter hides the method of the same name, hence this->. The caller gets the area
    // back, to describe the pixels when it encodes them.
    area = this->area(number, image, scale);
    return m_svg.render(layer.id, placement(number, image, layer, area, moved), area.width + 2 * area.margin,
                        area.height + 2 * area.margin, pixels, message);
}

bool CImageSetSource::addLayer(CImageLayer& layer, int number, const Image& image, const Layer& source,
                               std::string& message)
{
    // The form comes from the layer as drawn, so every frame of a strip has
    // the same one.
    std::vector<uint8_t> pixels;
    Area area;
    auto known = m_forms.find(source.id);
    if (known == m_forms.end()) {
        // The forms are ordered by what they can hold, so the maximum over the scales suits every
        // variant. The layer is rendered unmoved here, since a sweep could hide the part that has
        // the colour.
        int32_t form = 1;
        for (double scale : kScales) {
            if (!render(number, image, source, scale, false, pixels, area, message))
                return false;
            form = std::max(form, formOf(pixels));
        }
        known = m_forms.emplace(source.id, form).first;
    }
    const int32_t form = known->second;
    // A second pass renders with the strip's movement, and these are the pixels that get coded.
    for (double scale : kScales) {
        if (!render(number, image, source, scale, true, pixels, area, message))
            return false;
        CImageLayer::Source coded;
        coded.pixels = pixels.data();
        coded.width = area.width + 2 * area.margin;
        coded.rows = area.height + 2 * area.margin;
        // The coded area starts a margin before the box, counted from the origin, and the extras
        // take the margins off again. Margin 3, origin 6 and width 13 give codedX -9, a coded
        // width of 19 and extraWidth -6, which leads back to 13.
        coded.codedX = -area.margin - area.originX;
        coded.codedY = -area.margin - area.originY;
        coded.extraWidth = -2 * area.margin;
        coded.extraHeight = -2 * area.margin;
        if (!layer.encode(scale, source.slot, coded, form, true)) {
            message = "out of memory";
            return false;
        }
    }
    return true;
}

} // namespace zul
