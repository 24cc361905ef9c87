/*
 * Loads an SVG through librsvg, lists its ids with pugixml, and measures or draws single elements
 * by id. A load must succeed before box or render is called, since both use the handle and the
 * document size it stores. Drawing goes to a cairo surface made for that one call, and the result
 * is copied out as straight colour.
 */
#include "CSvgDocument.h"

#include <librsvg/rsvg.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

constexpr double kPi = 3.14159265358979323846;

double radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// Straight colour from cairo's premultiplied form, rounded to nearest.
uint8_t unpremultiplied(uint8_t value, uint8_t alpha)
{
    // Needs a non-zero alpha, which render ensures. A stored 64 at alpha 128 gives 16384 / 128 =
    // 128; the cap keeps a colour above its alpha from wrapping round in eight bits.
    return static_cast<uint8_t>(std::min(255, (value * 255 + alpha / 2) / alpha));
}

// Takes over the error and frees it, so the caller must not use it afterwards; box calls this for
// the freeing alone.
std::string takeMessage(GError* error)
{
    std::string text = error ? error->message : "unknown error";
    if (error)
        g_error_free(error);
    return text;
}

} // namespace

CSvgDocument::~CSvgDocument()
{
    if (m_handle)
        g_object_unref(m_handle);
}

bool CSvgDocument::load(const std::string& path, std::string& message)
{
    m_path = path;
    GError* error = nullptr;
    m_handle = rsvg_handle_new_from_file(path.c_str(), &error);
    if (!m_handle) {
        message = path + ": does not parse: " + takeMessage(error);
        return false;
    }
    if (!rsvg_handle_get_intrinsic_size_in_pixels(m_handle, &m_width, &m_height)) {
        message = path + ": has no width and height in pixels";
        return false;
    }
    return collectIds(path, message);
}

bool CSvgDocument::collectIds(const std::string& path, std::string& message)
{
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_file(path.c_str());
    if (!parsed) {
        message = path + ": does not parse: " + parsed.description();
        return false;
    }
    struct Walker : pugi::xml_tree_walker {
        std::vector<std::string>* ids;
        bool for_each(pugi::xml_node& node) override
        {
            if (pugi::xml_attribute id = node.attribute("id"))
                ids->push_back(id.value());
            return true;
        }
    } walker;
    walker.ids = &m_ids;
    document.traverse(walker);
    return true;
}

bool CSvgDocument::box(const std::string& id, Box& box) const
{
    const std::string reference = "#" + id;
    if (!rsvg_handle_has_sub(m_handle, reference.c_str()))
        return false;
    const RsvgRectangle viewport{0.0, 0.0, m_width, m_height};
    RsvgRectangle ink, logical;
    GError* error = nullptr;
    if (!rsvg_handle_get_geometry_for_layer(m_handle, reference.c_str(), &viewport, &ink, &logical, &error)) {
        takeMessage(error);
        return false;
    }
    box = {logical.x, logical.y, logical.width, logical.height};
    return true;
}

bool CSvgDocument::render(const std::string& id, const Placement& placement, int32_t width, int32_t height,
                          std::vector<uint8_t>& pixels, std::string& message) const
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairo_create(surface);
    // cairo applies the last transform first: the turn, then the shift by (-x, -y), the scale and
    // the offset. With x 10, scaleX 2 and offsetX 3, an unturned point at 15 lands on pixel 13.
    cairo_translate(cairo, placement.offsetX, placement.offsetY);
    cairo_scale(cairo, placement.scaleX, placement.scaleY);
    cairo_translate(cairo, -placement.x, -placement.y);
    // The wedge is clipped before the turn is set up, so it stays put while the element rotates
    // beneath it.
    if (placement.sweep) {
        const double reach = m_width + m_height;
        cairo_move_to(cairo, placement.cx, placement.cy);
        // cairo measures angles clockwise from the right, so 90 is taken off to start from
        // straight up. The smaller angle goes first because cairo_arc raises an end below its
        // start by full turns and would cover the rest of the circle.
        cairo_arc(cairo, placement.cx, placement.cy, reach,
                  radians(std::min(placement.sweepFrom, placement.sweepTo) - 90),
                  radians(std::max(placement.sweepFrom, placement.sweepTo) - 90));
        cairo_close_path(cairo);
        cairo_clip(cairo);
    }
    cairo_translate(cairo, placement.cx, placement.cy);
    cairo_rotate(cairo, radians(placement.turn));
    cairo_translate(cairo, -placement.cx, -placement.cy);
    const RsvgRectangle viewport{0.0, 0.0, m_width, m_height};
    GError* error = nullptr;
    const std::string reference = "#" + id;
    const bool drawn = rsvg_handle_render_layer(m_handle, cairo, reference.c_str(), &viewport, &error);
    cairo_destroy(cairo);
    // Pending drawing must reach the memory before the pixels are read.
    cairo_surface_flush(surface);
    if (!drawn) {
        message = m_path + ": " + id + ": cannot be rendered: " + takeMessage(error);
        cairo_surface_destroy(surface);
        return false;
    }
    const uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // Rows are stride bytes apart, which may be more than 4 * width.
            const uint8_t* from = data + static_cast<size_t>(y) * stride + 4 * x;
            uint8_t* to = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            const uint8_t alpha = from[3];
            // The target is already zero, and unpremultiplied would divide by zero here.
            if (alpha == 0)
                continue;
            for (int c = 0; c < 3; ++c)
                to[c] = unpremultiplied(from[c], alpha);
            to[3] = alpha;
        }
    cairo_surface_destroy(surface);
    return true;
}

} // namespace zul
