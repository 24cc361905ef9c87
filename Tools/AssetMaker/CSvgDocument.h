#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef struct _RsvgHandle RsvgHandle;

namespace zul {

// One SVG file, parsed by librsvg, whose elements can be measured and
// rendered one at a time through cairo.
class CSvgDocument {
public:
    // A rectangle in the document's user units.
    struct Box {
        double x = 0.0;
        double y = 0.0;
        double width = 0.0;
        double height = 0.0;
    };
    // Where an element lands in the pixels: the document point (x, y) goes
    // to pixel (0, 0) of the area, then each axis is scaled by its factor.
    // The turn (degrees, clockwise) rotates the element about (cx, cy)
    // before that; the sweep, when set, shows only the wedge about (cx, cy)
    // from sweepFrom to sweepTo degrees (clockwise from straight up).
    struct Placement {
        double x = 0.0;
        double y = 0.0;
        double scaleX = 1.0;
        double scaleY = 1.0;
        int32_t offsetX = 0;
        int32_t offsetY = 0;
        double cx = 0.0;
        double cy = 0.0;
        double turn = 0.0;
        bool sweep = false;
        double sweepFrom = 0.0;
        double sweepTo = 0.0;
    };

    CSvgDocument() = default;
    ~CSvgDocument();
    CSvgDocument(const CSvgDocument&) = delete;
    CSvgDocument& operator=(const CSvgDocument&) = delete;

    // False with the file and librsvg's reason when it does not parse.
    bool load(const std::string& path, std::string& message);
    // The id of every element, in document order.
    const std::vector<std::string>& ids() const { return m_ids; }
    // The element's box without its stroke; false when there is no such element.
    bool box(const std::string& id, Box& box) const;
    // Renders the element into width x height pixels of blue, green, red and
    // alpha, not premultiplied.
    bool render(const std::string& id, const Placement& placement, int32_t width, int32_t height,
                std::vector<uint8_t>& pixels, std::string& message) const;

private:
    bool collectIds(const std::string& path, std::string& message);

    RsvgHandle* m_handle = nullptr;
    std::string m_path;
    std::vector<std::string> m_ids;
    double m_width = 0.0;
    double m_height = 0.0;
};

} // namespace zul
