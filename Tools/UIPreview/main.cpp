// zul-uipreview: renders a described view tree (the XML form of zul-treec)
// into a PNG without a window, optionally after setting states and letting
// their animations run for a while.
//
//   zul-uipreview <description.xml> <picture.png> [--skin] [--state <path> <names>]...
//                 [--time <seconds>] [--ui-scale <scale>]
//
// --skin builds the built-in skin (fonts, image sets, palettes) into the
// shared root first. --ui-scale sets the process UI scale before anything is
// built, as the editor's start-up does from its "ui-scale" setting.
//
// The description's objects are built under "ui"; its root view names
// is-root-view="1" and window="ui.window". Root attributes "color:<Name>"
// ("#rrggbb") are the window's colours ("Panel" is every view's base).
// Plain views paint as swatches of their base colour.

#include "Core/CApplicationHolder.h"
#include "Core/CString.h"
#include "UIPreview/CUIPreview.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int fail(const std::string& message)
{
    std::fprintf(stderr, "zul-uipreview: %s\n", message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: zul-uipreview <description.xml> <picture.png> [--state <path> <names>]... "
                             "[--time <seconds>] [--ui-scale <scale>]\n");
        return 2;
    }
    bool withSkin = false;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--skin")
            withSkin = true;
        else if (option == "--ui-scale" && i + 1 < argc)
            zul::CApplicationHolder::applyUIScale(zul::CString(argv[++i]));
    }
    zul::CUIPreview preview;
    std::string message;
    if ((withSkin && !preview.loadSkin(message)) || !preview.load(argv[1], message) || !preview.renderAt(0, message))
        return fail(message);
    double seconds = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--skin") {
            continue;
        } else if (option == "--ui-scale" && i + 1 < argc) {
            ++i;
        } else if (option == "--state" && i + 2 < argc) {
            if (!preview.setState(argv[i + 1], argv[i + 2], message))
                return fail(message);
            i += 2;
        } else if (option == "--time" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else {
            return fail("unknown option " + option);
        }
    }
    if (!preview.renderAt(seconds, message) || !preview.writePng(argv[2], message))
        return fail(message);
    return 0;
}
