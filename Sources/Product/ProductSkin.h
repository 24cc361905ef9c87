#pragma once

namespace zul {

struct CApplicationParts;

// Gives the application the built-in skin: its embedded palettes, image sets,
// brushes and fonts beside the product's own resources, and the skin's
// objects ("shared::pal.*", "shared::is.*", "shared::font.*",
// "shared::bs.brushes") built into the shared root after its description,
// where every editor's views find them by path.
void addProductSkin(CApplicationParts& parts);

} // namespace zul
