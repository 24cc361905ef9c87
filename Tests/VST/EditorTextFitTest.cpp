// Every text of the editor fits its box at every UI scale the editor is
// laid out at: the product's editor opened at 0.8, 1.0, 1.25 and 1.5, and
// the ink of every shown line of every text view (its glyphs as the skin's
// font at that scale draws them, where the view draws them) measured against
// the pixels the view draws in and against the texts beside it.
#ifndef _WIN32

#include "EditorPanelsSupport.h"

#include "Core/CObject.h"
#include "Core/TestText.h"
#include "Graphics/CFont.h"
#include "Graphics/CImage.h"
#include "Graphics/CImageLayer.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Text/CTextView.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Views/CView.h"
#include "UI/Views/CViewClip.h"
#include "UI/Windows/CWindowRenderer.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace zul::vst_test {
namespace {

// One shown line of a text view and the ink its glyphs put down, in window
// pixels (right and bottom exclusive).
struct ShownLine {
    std::string view;
    std::string text;
    CRectD box;
    // The least room it needs beside another text: the space of its font,
    // in whole pixels (closer texts read as one).
    int space = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
};

int nearestPixel(double value)
{
    return int(std::floor(value + 0.5));
}

std::string describe(const ShownLine& line)
{
    std::ostringstream out;
    out << line.view << " \"" << line.text << "\" ink " << line.left << ".." << line.right << " x " << line.top << ".."
        << line.bottom << " in box " << line.box.x << ".." << line.box.x + line.box.width << " x " << line.box.y << ".."
        << line.box.y + line.box.height;
    return out.str();
}

// The ink of a laid-out line as the view draws it: each item's image at the
// rounded pen position, its coded area where it has pixels.
bool inkOf(const CTextView& view, const CTextLine& line, ShownLine& shown)
{
    const CRectD& total = view.area->total();
    double x = total.x + line.x + view.textOffsetX;
    const double y0 = std::floor(total.y + 0.5) + line.top;
    bool any = false;
    for (const CTextItem& item : line.items) {
        if (item.image) {
            const int atX = nearestPixel(x), atY = nearestPixel(y0 + line.shiftY + item.offsetY);
            for (const CImageLayer* layer : item.image->layers) {
                const CImageLayerGeometry& g = layer->geometry;
                if (g.codedWidth <= 0 || g.codedHeight <= 0)
                    continue;
                const int l = atX + g.codedX, r = l + g.codedWidth, t = atY + g.codedY, b = t + g.codedHeight;
                shown.left = any ? std::min(shown.left, l) : l;
                shown.right = any ? std::max(shown.right, r) : r;
                shown.top = any ? std::min(shown.top, t) : t;
                shown.bottom = any ? std::max(shown.bottom, b) : b;
                any = true;
            }
        }
        x += item.advance;
        if (item.isSpace)
            x += line.spaceExtra;
    }
    return any;
}

int spaceOf(const CTextView& view)
{
    const CFont* font = view.wrapper->fonts[CTextWrapper::kSlotRegular];
    const CImageLayer* space = font ? font->glyph(' ') : nullptr;
    return space ? int(std::floor(space->geometry.advance)) : 0;
}

// The shown lines of every text view of a window: its views that are
// visible, down to those of other windows (pop-ups are children of their
// openers).
void collectLines(CObject& object, const CView& root, std::vector<ShownLine>& lines)
{
    auto* view = dynamic_cast<CView*>(&object);
    if (view && view != &root && view->rootView != &root)
        return;
    if (view &&
        (!view->area || !view->area->isVisible() || view->area->clip().width <= 0 || view->area->clip().height <= 0))
        return;
    auto* text = dynamic_cast<CTextView*>(&object);
    if (text && text->wrapper) {
        text->wrapper->updateLayout();
        // The pixels the view draws in (its main clip, cut to whole
        // pixels as the clip is): ink outside them is cut.
        const CRectD& drawn = text->clip(text->mainClipIndex)->rect;
        const int32_t left = CViewClip::pixelEdge(drawn.x), top = CViewClip::pixelEdge(drawn.y);
        const CRectD clip{double(left), double(top), double(CViewClip::pixelEdge(drawn.x + drawn.width) - left),
                          double(CViewClip::pixelEdge(drawn.y + drawn.height) - top)};
        for (int32_t p = 0; p < text->wrapper->paragraphCount(); ++p) {
            const CTextParagraph& paragraph = text->wrapper->getParagraph(p);
            for (const CTextLine* line : paragraph.lines) {
                ShownLine shown;
                shown.view = test::text(text->fullName());
                shown.text = test::text(paragraph.text);
                shown.box = clip;
                shown.space = spaceOf(*text);
                // Lines a list scrolls out of its clip are not shown.
                if (!inkOf(*text, *line, shown) || shown.bottom <= clip.y || shown.top >= clip.y + clip.height)
                    continue;
                lines.push_back(shown);
            }
        }
    }
    for (int i = 0; i < object.childCount(); ++i)
        collectLines(*object.childAt(i), root, lines);
}

class EditorTextFit : public EditorPanels, public ::testing::WithParamInterface<const char*> {
protected:
    EditorTextFit() : EditorPanels(GetParam()) {}

    // What of the window's texts leaves its box or comes closer to another
    // than the least gap.
    std::vector<std::string> misfits(CWindowRenderer& window) const
    {
        std::vector<ShownLine> lines;
        collectLines(*window.rootView(), *window.rootView(), lines);
        std::vector<std::string> found;
        for (const ShownLine& line : lines)
            if (line.left < line.box.x - 1e-9 || line.right > line.box.x + line.box.width + 1e-9 ||
                line.top < line.box.y - 1e-9 || line.bottom > line.box.y + line.box.height + 1e-9)
                found.push_back(std::string("at ") + GetParam() + " cut by its box: " + describe(line));
        for (size_t i = 0; i < lines.size(); ++i)
            for (size_t j = i + 1; j < lines.size(); ++j) {
                const ShownLine& a = lines[i];
                const ShownLine& b = lines[j];
                if (a.view == b.view || a.bottom <= b.top || b.bottom <= a.top)
                    continue;
                const int apart = std::max(b.left - a.right, a.left - b.right);
                if (apart < std::min(a.space, b.space))
                    found.push_back(std::string("at ") + GetParam() + " too close (" + std::to_string(apart) +
                                    " px): " + describe(a) + " and " + describe(b));
            }
        return found;
    }
};

TEST_P(EditorTextFit, EveryTextOfTheMainWindowFitsItsBox)
{
    ASSERT_NE(renderer(), nullptr);
    ASSERT_EQ(firstLine(renderer()->render()), "");
    for (const std::string& misfit : misfits(*renderer()))
        ADD_FAILURE() << misfit;
    writePicture(*renderer(), std::string("text-fit-") + GetParam() + ".png");
}

// The windows the editor opens from its own controls, each checked as it
// shows and closed again by its opener.
TEST_P(EditorTextFit, EveryTextOfTheWindowsTheEditorOpensFitsItsBox)
{
    const char* const openers[] = {
        "c.top-bar.presets.row1.quick-preset-list",
        "c.top-bar.presets.row2.routing.quick-preset-list",
        "c.top-bar.presets.row2.preset-manager",
        "c.top-bar.presets.row2.global-settings",
        "c.top-bar.controls.history.button-select",
        "c.band-panel.dynamics.title-row.mode",
        "c.eq-frame.tools.spectrum",
        "c.eq-frame.tools.snapshots",
    };
    for (const char* path : openers) {
        SCOPED_TRACE(path);
        CView* opener = mainView(path);
        ASSERT_NE(opener, nullptr);
        CWindowRenderer* window = openFrom(*opener);
        ASSERT_NE(window, nullptr);
        // Lists fill in as their sources answer.
        waitFor([] { return true; });
        for (const std::string& misfit : misfits(*window))
            ADD_FAILURE() << misfit;
        std::string stem = path;
        std::replace(stem.begin(), stem.end(), '.', '-');
        writePicture(*window, std::string("text-fit-") + GetParam() + "-" + stem + ".png");
        const CString name = window->fullName();
        clickOn(*opener);
        ASSERT_TRUE(waitUntilGone(name));
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, EditorTextFit, ::testing::Values("0.8", "1.0", "1.25", "1.5"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = std::string("Scale") + info.param;
                             name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
                             return name;
                         });

} // namespace
} // namespace zul::vst_test

#endif
