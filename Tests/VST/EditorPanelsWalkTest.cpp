// A walk through every window, panel, list and control of the editor's top
// bar, EQ frame and band panel, as a producer takes it: each is reached by a
// click (or a right click, or a wheel notch) on its own control, does what it
// is for, and closes as a producer closes it, in one table.
#ifndef _WIN32

#include "EditorPanelsSupport.h"

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Wrapper/CAudioWrapper.h"
#include "Core/CObject.h"
#include "Core/TestText.h"
#include "Platform/CVisibleWindows.h"
#include "Platform/Posix/CStandInFileDialogs.h"
#include "PointerMessages.h"
#include "UI/Controls/CurveEditor/CControlSurface.h"
#include "UI/Controls/Selectors/CSelector.h"
#include "UI/Controls/Spectrum/CSpectrum.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Text/CTextView.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Windows/CWindowRenderer.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace zul::vst_test {
namespace {

const char* const kWalkBandParams = "plugin.modMain.modTavelEQ.eq-params.";

// The rows below reach the fixture through a reference to it.
class EditorPanelsWalk : public EditorPanels {
public:
    using EditorPanels::clickOn;
    using EditorPanels::curveEditor;
    using EditorPanels::find;
    using EditorPanels::mainView;
    using EditorPanels::ownSpectrum;
    using EditorPanels::waitFor;
    using EditorPanels::waitUntilGone;

    double param(const std::string& name, int element = 0) const
    {
        CAudioParam* found = effectObject(effect)->collector->getParam(CString(name.c_str()));
        if (!found)
            return std::nan("");
        CAudioParamGuard guard(*found, nullptr);
        return found->current().value(0, element);
    }
    double band(const char* name, int element) const { return param(std::string(kWalkBandParams) + name, element); }
    // A view of the main window, clicked.
    void click(const std::string& path, bool right = false)
    {
        CView* view = mainView(path);
        ASSERT_NE(view, nullptr) << path;
        clickOn(*view, right);
    }
    // Button index of a selector row of the main window.
    CView* selectorButton(const std::string& path, int index) const
    {
        auto* row = dynamic_cast<CSelector*>(mainView(path));
        return row && index < row->buttons.count() ? dynamic_cast<CView*>(row->buttons[index]) : nullptr;
    }
    // One wheel notch over the view, up (or down).
    void wheel(CView& view, bool up)
    {
        CWindowRenderer* window = windowOf(view);
        ASSERT_NE(window, nullptr);
        const CRectD& total = view.area->total();
        const int x = int(total.x + total.width / 2), y = int(total.y + total.height / 2);
        sendTo(*window, kMouseMove, 0, x, y);
        waitFor([] { return true; });
        WindowRect rect;
        ASSERT_TRUE(CVisibleWindows::windowRect(window->window(), rect));
        const int16_t notch = up ? 120 : -120;
        CVisibleWindows::sendMessage(window->window(), kWheel, uintptr_t(uint16_t(notch)) << 16,
                                     intptr_t(uint32_t(rect.top + y) << 16 | uint32_t(rect.left + x)));
        waitFor([] { return true; });
    }
    // The rows of a pop-up list window.
    static std::vector<std::string> rowsOf(CWindowRenderer& window)
    {
        std::vector<std::string> rows;
        auto* list = dynamic_cast<CTextView*>(viewIn(window, ".list"));
        for (int32_t i = 0; list && list->wrapper && i < list->wrapper->paragraphCount(); ++i)
            rows.push_back(test::text(list->wrapper->getParagraph(i).text));
        return rows;
    }
    // Row i of a pop-up list window, clicked.
    void clickRow(CWindowRenderer& window, int32_t row)
    {
        auto* list = dynamic_cast<CTextView*>(viewIn(window, ".list"));
        ASSERT_NE(list, nullptr);
        list->wrapper->updateLayout();
        const CRectD& total = list->area->total();
        const int x = int(total.x + total.width / 2);
        const int y = int(total.y + list->wrapper->getParagraph(row).top + 4);
        sendTo(window, kMouseMove, 0, x, y);
        waitFor([] { return true; });
        sendTo(window, kLeftDown, kLeftButtonFlag, x, y);
        if (editor->uiRoot()->findObject(window.fullName()) == &window)
            sendTo(window, kLeftUp, 0, x, y);
    }
    // The first view of the window named name, depth first.
    static CView* namedIn(CObject& from, const char* name)
    {
        for (int i = 0; i < from.childCount(); ++i) {
            CObject* child = from.childAt(i);
            auto* view = dynamic_cast<CView*>(child);
            if (view && view->getAttrStringCopy(CString("name")) == name)
                return view;
            if (CView* found = namedIn(*child, name))
                return found;
        }
        return nullptr;
    }
    // The text of the window's title strip.
    static std::string titleOf(CWindowRenderer& window)
    {
        auto* strip = dynamic_cast<CTextView*>(viewIn(window, ".title"));
        if (!strip || !strip->wrapper || strip->wrapper->paragraphCount() < 1)
            return "";
        return test::text(strip->wrapper->getParagraph(0).text);
    }
    // The window's own Close (or OK) button, clicked.
    void clickClose(CWindowRenderer& window)
    {
        CView* close = namedIn(*window.rootView(), "close");
        ASSERT_NE(close, nullptr) << titleOf(window);
        clickOn(*close);
    }
    // A second click on the opener of the open pop-up, as a real mouse
    // gives it: a press that closes the pop-up (the current one) has its
    // window and tree gone before the button comes up, as they are a
    // moment into a producer's click; the release closes a pop-up the
    // press left and opens nothing new.
    void clickOpenerAgain(CView& opener, const CString& popup)
    {
        CWindowRenderer* window = windowOf(opener);
        ASSERT_NE(window, nullptr);
        const CRectD& total = opener.area->total();
        const int x = int(total.x + total.width / 2), y = int(total.y + total.height / 2);
        sendTo(*window, kMouseMove, 0, x, y);
        waitFor([] { return true; });
        auto* shared = dynamic_cast<CWindowSharedData*>(find("ui.window-shared-data"));
        ASSERT_NE(shared, nullptr);
        const int32_t opened = shared->popupCounter;
        sendTo(*window, kLeftDown, kLeftButtonFlag, x, y);
        waitFor([&] {
            auto* closing = dynamic_cast<CWindowRenderer*>(editor->uiRoot()->findObject(popup));
            return !closing || closing->isWindowCreated();
        });
        sendTo(*window, kLeftUp, 0, x, y);
        EXPECT_TRUE(waitUntilGone(popup));
        EXPECT_EQ(shared->popupCounter, opened) << "the release opened the pop-up again";
        EXPECT_TRUE(opener.popupName.isEmpty());
    }
    // The selected band's marker on the curve editor, right-clicked.
    void rightClickBand(int32_t point)
    {
        auto* surface = dynamic_cast<CControlSurface*>(curveEditor());
        ASSERT_NE(surface, nullptr);
        const CSPointMarker* marker = nullptr;
        for (const CSPointMarker* candidate : surface->markers)
            if (candidate->point.point == point)
                marker = candidate;
        ASSERT_NE(marker, nullptr);
        const CRectD& total = surface->area->total();
        const int x = int(total.x + marker->centreX), y = int(total.y + marker->centreY);
        sendTo(*renderer(), kMouseMove, 0, x, y);
        waitFor([] { return true; });
        sendTo(*renderer(), kRightDown, kRightButtonFlag, x, y);
        sendTo(*renderer(), kRightUp, 0, x, y);
    }
};

// One row of the walk: the control a producer takes, what it opens (null
// for a control that opens nothing) and checks there, what the producer
// does with it and sees, and how it closes.
struct WalkRow {
    const char* name;
    std::function<CView*(EditorPanelsWalk&)> control;
    // What reaches the control in place of a click on its centre (a right
    // click on a band's marker); null: that click.
    std::function<void(EditorPanelsWalk&)> reach;
    // Whether it opens a window (a list, a panel) or acts at once.
    bool opens;
    std::function<void(EditorPanelsWalk&, CWindowRenderer*)> use;
    // Closes what the control opened; null: a second click on the control.
    std::function<void(EditorPanelsWalk&, CWindowRenderer&)> close;
};

TEST_F(EditorPanelsWalk, EveryWindowPanelAndListOpensFromItsControlDoesItsWorkAndCloses)
{
    using W = EditorPanelsWalk;
    ASSERT_TRUE(playUntilSpectrumDrawn());
    const std::filesystem::path unreadable =
        std::filesystem::temp_directory_path() / ("zul-walk-" + std::to_string(::getpid()) + ".csf");
    std::ofstream(unreadable) << "not a spectrum";
    // The type band 1 has as the instance starts, which undo and Reset
    // bring back.
    const double firstMode = band("mode", 0);
    auto at = [](const char* path) { return [path](W& t) { return t.mainView(path); }; };
    auto closeButton = [](W& t, CWindowRenderer& w) { t.clickClose(w); };
    const WalkRow rows[] = {
        {"Presets", at("c.top-bar.presets.row1.quick-preset-list"), nullptr, true,
         [](W& t, CWindowRenderer* w) {
             ASSERT_NE(w, nullptr);
             EXPECT_TRUE(t.waitFor([&] { return !rowsOf(*w).empty() && rowsOf(*w)[0] == "Session Bank"; }));
         },
         nullptr},
        {"Routing", at("c.top-bar.presets.row2.routing.quick-preset-list"), nullptr, true,
         [](W& t, CWindowRenderer* w) {
             ASSERT_NE(w, nullptr);
             EXPECT_TRUE(t.waitFor([&] { return !rowsOf(*w).empty(); }));
         },
         nullptr},
        {"Manager", at("c.top-bar.presets.row2.preset-manager"), nullptr, true,
         [](W& t, CWindowRenderer* w) {
             ASSERT_NE(w, nullptr);
             auto* banks = dynamic_cast<CTextView*>(viewIn(*w, ".c.banks.frame.list"));
             ASSERT_NE(banks, nullptr);
             EXPECT_TRUE(t.waitFor([&] { return banks->wrapper->paragraphCount() >= 1; }));
         },
         nullptr},
        {"Global settings", at("c.top-bar.presets.row2.global-settings"), nullptr, true,
         [](W&, CWindowRenderer* w) {
             ASSERT_NE(w, nullptr);
             EXPECT_EQ(titleOf(*w), "Global Plug-In Settings");
         },
         closeButton},
        {"A/B", at("c.top-bar.controls.buttons.ab"), nullptr, false,
         [](W& t, CWindowRenderer* w) {
             EXPECT_EQ(w, nullptr);
             EXPECT_TRUE(t.waitFor([&] { return t.param("plugin.modMain.ab-state") == 1.0; }));
             t.click("c.top-bar.controls.buttons.ab");
             EXPECT_TRUE(t.waitFor([&] { return t.param("plugin.modMain.ab-state") == 0.0; }));
         },
         nullptr},
        {"A->B", at("c.top-bar.controls.buttons.copy"), nullptr, false,
         [](W& t, CWindowRenderer* w) {
             EXPECT_EQ(w, nullptr);
             // B now holds A: a swap to it keeps band 1 where it is.
             const double gain = t.band("gain", 0);
             t.click("c.top-bar.controls.buttons.ab");
             EXPECT_TRUE(t.waitFor([&] { return t.param("plugin.modMain.ab-state") == 1.0; }));
             EXPECT_EQ(t.band("gain", 0), gain);
             t.click("c.top-bar.controls.buttons.ab");
             EXPECT_TRUE(t.waitFor([&] { return t.param("plugin.modMain.ab-state") == 0.0; }));
         },
         nullptr},
        {"Band selection", at("c.band-panel.band.select.knob"), nullptr, false,
         [](W& t, CWindowRenderer* w) {
             EXPECT_EQ(w, nullptr);
             // The knob steps to the first band on a notch.
             t.wheel(*t.mainView("c.band-panel.band.select.knob"), true);
             EXPECT_TRUE(t.waitFor([&] { return t.band("band-sel", 0) == 1.0; })) << t.band("band-sel", 0);
         },
         nullptr},
        {"Band type list", at("c.band-panel.band.controls.type.open"), nullptr, true,
         [](W& t, CWindowRenderer* w) {
             ASSERT_NE(w, nullptr);
             ASSERT_TRUE(t.waitFor([&] { return rowsOf(*w).size() > 3; }));
             EXPECT_EQ(rowsOf(*w)[0], "Remove Band");
             // A choice retypes the band and closes the list.
             const double before = t.band("mode", 0);
             t.clickRow(*w, 4);
             EXPECT_TRUE(t.waitFor([&] { return t.band("mode", 0) != before; }));
         },
         [](W& t, CWindowRenderer& w) { EXPECT_TRUE(t.waitUntilGone(w.fullName())); }},
        {"Undo", at("c.top-bar.controls.history.button-undo"), nullptr, false,
         [firstMode](W& t, CWindowRenderer* w) {
             EXPECT_EQ(w, nullptr);
             // Back to the type before the list's choice, then forward.
             EXPECT_TRUE(t.waitFor([&] { return t.band("mode", 0) == firstMode; })) << t.band("mode", 0);
             t.click("c.top-bar.controls.history.button-redo");
             EXPECT_TRUE(t.waitFor([&] { return t.band("mode", 0) != firstMode; }));
         },
         nullptr},
        {"History", at("c.top-bar.controls.history.button-select"), nullptr, true,
         [](W& t, CWindowRenderer* w) {
             ASSERT_NE(w, nullptr);
             EXPECT_TRUE(t.waitFor([&] { return rowsOf(*w).size() >= 2; }));
         },
         nullptr},
        {"Right-click type list", [](W& t) { return t.curveEditor(); }, [](W& t) { t.rightClickBand(0); }, true,
         [](W& t, CWindowRenderer* w) {
             ASSERT_NE(w, nullptr);
             ASSERT_TRUE(t.waitFor([&] { return rowsOf(*w).size() > 3; }));
             EXPECT_EQ(rowsOf(*w)[0], "Remove Band");
             // "Remove Band" removes it and closes the list.
             const double count = t.band("band-count", 0);
             t.clickRow(*w, 0);
             EXPECT_TRUE(t.waitFor([&] { return t.band("band-count", 0) == count - 1; }));
         },
         [](W& t, CWindowRenderer& w) { EXPECT_TRUE(t.waitUntilGone(w.fullName())); }},
        {"Reset", at("c.top-bar.controls.buttons.reset"), nullptr, false,
         [firstMode](W& t, CWindowRenderer* w) {
             EXPECT_EQ(w, nullptr);
             EXPECT_TRUE(t.waitFor([&] { return t.band("band-count", 0) == 5.0 && t.band("mode", 0) == firstMode; }));
         },
         nullptr},
        {"Bypass", at("c.top-bar.controls.bypass-row.bypass"), nullptr, false,
         [](W& t, CWindowRenderer* w) {
             EXPECT_EQ(w, nullptr);
             EXPECT_TRUE(t.waitFor([&] { return t.param("plugin.modMain.modBypass.enable") == 1.0; }));
             t.click("c.top-bar.controls.bypass-row.bypass");
             EXPECT_TRUE(t.waitFor([&] { return t.param("plugin.modMain.modBypass.enable") == 0.0; }));
         },
         nullptr},
        {"Oversampling", at("c.top-bar.controls.oversampling-column.oversampling"), nullptr, false,
         [](W& t, CWindowRenderer* w) {
             EXPECT_EQ(w, nullptr);
             const double before = t.param("plugin.modMain.oversampling");
             t.wheel(*t.mainView("c.top-bar.controls.oversampling-column.oversampling"), true);
             EXPECT_TRUE(t.waitFor([&] { return t.param("plugin.modMain.oversampling") == before + 1; }));
         },
         nullptr},
        {"Group", [](W& t) { return t.selectorButton("c.top-bar.controls.group-row.group-selector", 0); }, nullptr,
         false,
         [](W& t, CWindowRenderer* w) {
             EXPECT_EQ(w, nullptr);
             EXPECT_TRUE(t.waitFor([&] {
                 return t.selectorButton("c.top-bar.controls.group-row.group-selector", 0)
                     ->isStateActive(CString("active"));
             }));
         },
         nullptr},
        {"Scale", [](W& t) { return t.selectorButton("c.top-bar.controls.look.scale-selector", 2); }, nullptr, false,
         [](W& t, CWindowRenderer* w) {
             EXPECT_EQ(w, nullptr);
             EXPECT_EQ(test::text(t.find("ui.local-data.ui-scale")->getAttrStringCopy(CString("scale"))), "1.2500");
         },
         nullptr},
        {"Colour scheme", [](W& t) { return t.selectorButton("c.top-bar.controls.look.palette-selector", 3); }, nullptr,
         false,
         [](W& t, CWindowRenderer* w) {
             EXPECT_EQ(w, nullptr);
             EXPECT_EQ(test::text(t.find("ui.color-scheme")->getAttrStringCopy(CString("palette-name"))), "Blue");
             t.clickOn(*t.selectorButton("c.top-bar.controls.look.palette-selector", 1));
         },
         nullptr},
        {"Freeze", at("c.eq-frame.tools.freeze"), nullptr, false,
         [](W& t, CWindowRenderer* w) {
             EXPECT_EQ(w, nullptr);
             EXPECT_TRUE(t.waitFor([&] { return t.ownSpectrum()->isFrozen(); }));
             t.click("c.eq-frame.tools.freeze");
             EXPECT_TRUE(t.waitFor([&] { return !t.ownSpectrum()->isFrozen(); }));
         },
         nullptr},
        {"Spectrum Mode Editor", at("c.eq-frame.tools.spectrum"), nullptr, true,
         [](W& t, CWindowRenderer* w) {
             ASSERT_NE(w, nullptr);
             EXPECT_EQ(titleOf(*w), "Spectrum Mode Editor");
             // Its Reset restarts the analysis.
             const double before = t.param("plugin.modMain.modTavelEQ.spectrum-params.reset");
             CView* reset = viewIn(*w, ".c.buttons.reset");
             ASSERT_NE(reset, nullptr);
             t.clickOn(*reset);
             EXPECT_TRUE(
                 t.waitFor([&] { return t.param("plugin.modMain.modTavelEQ.spectrum-params.reset") != before; }));
         },
         nullptr},
        {"Dynamics modes", at("c.band-panel.dynamics.title-row.mode"), nullptr, true,
         [](W& t, CWindowRenderer* w) {
             ASSERT_NE(w, nullptr);
             ASSERT_TRUE(t.waitFor([&] { return rowsOf(*w).size() == 3; }));
             EXPECT_EQ(rowsOf(*w)[1], "Fast");
             t.clickRow(*w, 1);
             EXPECT_TRUE(t.waitFor([&] { return t.param("plugin.modMain.modTavelEQ.dynmode") == 1.0; }));
         },
         [](W& t, CWindowRenderer& w) { EXPECT_TRUE(t.waitUntilGone(w.fullName())); }},
        {"Static Spectrums Editor and its error window", at("c.eq-frame.tools.snapshots"), nullptr, true,
         [&unreadable](W& t, CWindowRenderer* w) {
             ASSERT_NE(w, nullptr);
             EXPECT_EQ(titleOf(*w), "Static Spectrums Editor");
             // A file that is no spectrum: the error window says so, and
             // its OK closes it.
             const std::string name = unreadable.generic_string();
             CStandInFileDialogs::instance().answerNext({std::u16string(name.begin(), name.end())});
             CView* load = viewIn(*w, ".c.v.title-frame.view0.row.load");
             ASSERT_NE(load, nullptr);
             t.clickOn(*load);
             CWindowRenderer* message = nullptr;
             ASSERT_TRUE(t.waitFor([&] { return (message = shownPopupOf(*w->rootView())) != nullptr; }));
             EXPECT_EQ(titleOf(*message), "Spectrum file load");
             auto* text = dynamic_cast<CTextView*>(namedIn(*message->rootView(), "text"));
             ASSERT_NE(text, nullptr);
             EXPECT_EQ(test::text(text->wrapper->getParagraph(0).text), "Unsupported file or file read error.");
             const CString messageName = message->fullName();
             t.clickClose(*message);
             EXPECT_TRUE(t.waitUntilGone(messageName));
         },
         nullptr},
    };
    for (const WalkRow& row : rows) {
        SCOPED_TRACE(row.name);
        CView* control = row.control(*this);
        ASSERT_NE(control, nullptr);
        if (row.reach)
            row.reach(*this);
        else
            clickOn(*control);
        CWindowRenderer* window = nullptr;
        if (row.opens)
            EXPECT_TRUE(waitFor([&] { return (window = shownPopupOf(*control)) != nullptr; })) << "nothing opened";
        else
            EXPECT_EQ(shownPopupOf(*control), nullptr);
        const CString name = window ? window->fullName() : CString();
        if (window)
            firstLine(window->render());
        row.use(*this, window);
        if (!window)
            continue;
        if (editor->uiRoot()->findObject(name) != window) {
            // The use closed it (a chosen row).
            EXPECT_TRUE(row.close) << "closed while in use";
            continue;
        }
        if (row.close)
            row.close(*this, *window);
        else
            clickOpenerAgain(*control, name);
        EXPECT_TRUE(waitUntilGone(name));
    }
    std::error_code ignored;
    std::filesystem::remove(unreadable, ignored);
}

} // namespace
} // namespace zul::vst_test

#endif
