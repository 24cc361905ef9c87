#pragma once

#include "Graphics/CLinearBitmap.h"

#include <string>
#include <utility>
#include <vector>

namespace zul {

class CError;
class CHeadlessRenderer;
class CObject;

// An editor without a window for one described tree: the window shared data,
// a headless renderer at "ui.window" and a dynamic palette at "ui.palette"
// under "ui", into which the description's objects are built. Plain views
// ("ui:view") paint as swatches of their base colour, so that placement,
// opacity, states and look fades show before the real view classes exist.
class CUIPreview {
public:
    CUIPreview();
    ~CUIPreview();
    CUIPreview(const CUIPreview&) = delete;
    CUIPreview& operator=(const CUIPreview&) = delete;

    // Builds the description's objects under "ui"; its root's attributes
    // "color:<Name>" ("#rrggbb") become colours of the dynamic palette.
    // False with a message.
    bool load(const std::string& path, std::string& message);
    // Builds the built-in skin (fonts "font.<name>", image sets "is.<name>",
    // palettes "pal.<scheme>") into the shared root; before load.
    bool loadSkin(std::string& message);
    // Sets space-separated states of the view at a path below "ui".
    bool setState(const std::string& path, const std::string& names, std::string& message);
    // Renders until the render event has seen the clock at seconds.
    bool renderAt(double seconds, std::string& message);
    bool writePng(const std::string& path, std::string& message);

private:
    bool failed(CError* error, std::string& message);

    CObject* m_root = nullptr;
    CObject* m_ui = nullptr;
    CHeadlessRenderer* m_renderer = nullptr;
};

} // namespace zul
