// A pop-up list in real windows under wine64: a top-level window's view
// opens a list of a dynamic list; the pointer, moved and clicked by xdotool
// (xdotool-wine.sh runs it, with openbox for activation and focus),
// chooses an item with a child list, whose sub-list opens to the right, and
// then an item of the sub-list, whose choice reaches the opener as
// "popup-result". The open lists are saved as PNG from the back buffer
// here and from the screen by the script (xdotool-wine.sh).
#ifdef _WIN32

#include "Platform/CGdiSurface.h"
#include "Support/PngWriter.h"
#include "Support/UI/CSwatchView.h"
#include "TextTestSupport.h"
#include "UI/CWindowClass.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CDynListObject.h"
#include "UI/Params/UIParamsCreators.h"
#include "UI/Text/CTextView.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Text/TextCreators.h"
#include "UI/Views/CDynamicPalette.h"
#include "XdotoolWindowsSupport.h"

#include <string>

namespace zul::windows_test {
namespace {

// Tag test:wine-cascade: list 0 is "Low", "Mid", "High", "Air"; "Mid" opens
// list 11 of "Narrow", "Wide".
class CWineCascade : public CDynListObject {
public:
    int32_t getChildListId(int32_t listId, int32_t position) override
    {
        // Both numbers have to match, so "Wide", which is also at position 1 but in list 11, falls
        // through to the base class and does not open list 11 again.
        return listId == 0 && position == 1 ? 11 : CDynList::getChildListId(listId, position);
    }
    // A list id other than 0 and 11 leaves the output as it came in and still returns null, so
    // asking for an unknown list is not an error here.
    CError* getListItems(int32_t listId, CStringList& out) override
    {
        const char* const root[] = {"Low", "Mid", "High", "Air"};
        const char* const wide[] = {"Narrow", "Wide"};
        if (listId == 0)
            for (const char* item : root)
                out.add(CString(item));
        if (listId == 11)
            for (const char* item : wide)
                out.add(CString(item));
        return nullptr;
    }
};

// The opener: notes every "popup-result" it receives, then forwards it as
// every view does.
class CResultOpener : public CNotingView {
public:
    CError* onPopupResult(CAttrMap& attrs) override
    {
        std::string line = "popup-result";
        for (const char* name : {"list-id", "index", "text"}) {
            const CString text = attrs.textAt(name);
            // The names are taken in a fixed order, so a choice gives one predictable line, such
            // as "popup-result list-id=11 index=1 text=Wide", which the test searches for as a
            // whole.
            line += std::string(" ") + name + "=" + textOf(text);
        }
        // Noted before forwarding, so the line is there whatever the base class makes of the
        // result.
        popupHeard().push_back(line);
        return CView::onPopupResult(attrs);
    }
};

// The text view both pop-up templates share. Its name "list" is part of the paths that list()
// looks up, and the extra attributes carry what differs between the two windows.
CodeNode listView(Attrs extra)
{
    Attrs attrs{{"placement", "overlay"},
                {"alignment-h", "left"},
                {"alignment-v", "top"},
                {"width", "100%"},
                {"height", "100%"},
                {"is-read-only", "1"},
                {"is-paragraph-selectable", "1"},
                {"is-paragraph-hoverable", "1"},
                {"text-alignment", "left"},
                {"text-alignment-v", "top"},
                {"text-source", "ui.cascade"},
                {"color", "/Panel"},
                {"text-color", "/Text"},
                {"paragraph-hover-color", "/Hover"},
                {"paragraph-select-color", "/Select"},
                {"paragraph-select-text-color", "/SelectText"},
                {"result-target", "^"}};
    // The callers pass only names absent from the defaults above, so no attribute appears twice.
    attrs.insert(attrs.end(), extra.begin(), extra.end());
    return node("ui:textview", "list", attrs);
}

Attrs listRootAttrs(Attrs extra)
{
    Attrs attrs{{"is-root-view", "1"}, {"is-popup-window", "1"},     {"width", "120"},
                {"height", "80"},      {"is-modal-window", "false"}, {"constrain-y", "-1"}};
    attrs.insert(attrs.end(), extra.begin(), extra.end());
    return attrs;
}

class PopupListWine : public XdotoolWindows {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so no window is made, and gtest then leaves out the test
        // body.
        if (!takeFolder())
            GTEST_SKIP() << "runs from xdotool-wine.sh";
        static const CCreatorRecord creators[] = {ZUL_CREATOR("test:wine-cascade", CWineCascade),
                                                  ZUL_CREATOR("test:result-opener", CResultOpener),
                                                  ZUL_CREATOR_TABLE_END};
        registerCreatorsOnce(kUIParamsCreators);
        registerCreatorsOnce(kTextCreators);
        // Both test tags must be registered before the build calls below that create objects from
        // them.
        registerCreatorsOnce(creators);
        PopupWindows::SetUp();
        // The name has to agree with the "ui.cascade" that listView gives as its text source.
        ASSERT_EQ(build(node("test:wine-cascade", "cascade", {})), "");
        auto* palette = dynamic_cast<CDynamicPalette*>(m_root->findObject(CString("ui.palette")));
        ASSERT_NE(palette, nullptr);
        struct Colour {
            const char* name;
            uint8_t red, green, blue;
        };
        // These names are the ones listView refers to with a leading slash, so a renamed entry
        // must be changed in both places.
        const Colour colours[] = {{"Panel", 40, 40, 48},
                                  {"Text", 210, 210, 210},
                                  {"Hover", 60, 60, 140},
                                  {"Select", 30, 120, 60},
                                  {"SelectText", 250, 250, 0}};
        for (const Colour& entry : colours)
            ASSERT_EQ(linesOf(palette->setColor(CString(entry.name), solidColor(entry.red, entry.green, entry.blue))),
                      std::vector<std::string>{});
        // One renderer node is copied into both templates, so the list and its sub-list run with
        // the same window settings.
        CodeNode popupRenderer = rendererNode(
            {{"popup-deactivated", "false"}, {"deactivate-fps", "30"}, {"auto-click-timeout", "-1"}}, true);
        // The list's window names the opener for its sub-lists, which
        // read it through "{original-opener}".
        addCodeTemplate(*m_ui, "test-list-popup", "ui:view",
                        node("", "",
                             listRootAttrs({{"window-alignment", "bottom"}, {"original-opener", "ui.main.opener"}}),
                             {popupRenderer, listView({{"result-target-redirect-attr", "original-opener"}})}));
        // The test names only the first template itself. This one serves the sub-list, which
        // learns its parent list and item through the "{popup-...}" references.
        addCodeTemplate(
            *m_ui, "ui:window-app-popup-list", "ui:view",
            node("", "", listRootAttrs({}),
                 {popupRenderer, listView({{"dynamic-list-parent-id", "{popup-dynamic-list-parent-id}"},
                                           {"dynamic-list-parent-item", "{popup-dynamic-list-parent-item}"},
                                           {"result-target-redirect-attr", "{popup-result-target-redirect-attr}"}})}));
        // Built under "ui.main", which makes its path "ui.main.opener": the path given as
        // "original-opener" above, toggled by the test and heading both list paths.
        ASSERT_EQ(build(node("test:result-opener", "opener",
                             {{"placement", "top"}, {"height", "20"}, {"width", "100"}, {"fill", "33CC33"}}),
                        "ui.main"),
                  "");
    }

    // Looked up afresh on each call because the pop-ups come and go. The result is null when the
    // path names nothing or something other than a text view.
    CTextView* list(const std::string& rootPath) const
    {
        return dynamic_cast<CTextView*>(m_root->findObject(CString((rootPath + ".list").c_str())));
    }
    // The list's window, shown and laid out with the solid-block fonts.
    CWindowRenderer* shownList(const std::string& rootPath)
    {
        CWindowRenderer* window = nullptr;
        // The renderer is sought again on every try, since neither it nor its window need exist
        // when the wait starts.
        if (!pumpUntil([&] {
                window = renderer(rootPath);
                return window && window->isWindowCreated();
            }))
            return nullptr;
        CTextView* view = list(rootPath);
        if (!view)
            return nullptr;
        // New fonts change the height of the items, so the layout is forced and run at once;
        // clickItem later reads the item positions that come out of it.
        view->wrapper->setFonts(m_fonts.slots, 1.0);
        view->area->forceAreaUpdate();
        // The returned error is owned by the caller and dropped unread; deleting null does
        // nothing.
        delete view->area->update();
        view->invalidate();
        // Lets the window handle its messages and repaint before it is clicked or its back buffer
        // is saved.
        pumpFor(200);
        return window;
    }
    // Moves the pointer onto the item and rests there, then clicks it.
    bool clickItem(const std::string& rootPath, int32_t item)
    {
        CWindowRenderer* window = renderer(rootPath);
        CTextView* view = list(rootPath);
        if (!window || !view)
            return false;
        const CTextParagraph& paragraph = view->wrapper->getParagraph(item);
        // Aims at the middle of the item's height, 10 in from the left edge: an item with top 20
        // and height 10 is clicked at y 25.
        return clickView(*window, *view, 10, paragraph.top + paragraph.height / 2);
    }
    bool saveBackBuffer(const std::string& rootPath, const char* name)
    {
        CLinearBitmap composed;
        CWindowRenderer* window = renderer(rootPath);
        // The steps run left to right and stop at the first failure, so a missing window is never
        // composed and a failed composition writes no file.
        return window && composeTiles(*window, composed) && test::PngWriter::write(composed, name);
    }

    // Held by the fixture and not by shownList, since the lists go on drawing with these fonts
    // after that call returns.
    test::SyntheticFonts m_fonts;
};

const char* const kList = "ui.main.opener.popup-1";
// The sub-list's window lies below the text view that opened it, so its path runs on from kList
// through ".list".
const char* const kSubList = "ui.main.opener.popup-1.list.popup-2";

TEST_F(PopupListWine, AChoiceInASubListReachesTheOpener)
{
    ASSERT_EQ(toggle("ui.main.opener", "test-list-popup"), "");
    // Has to come before clickItem, which needs the window created and the items laid out.
    ASSERT_NE(shownList(kList), nullptr);
    ASSERT_EQ(list(kList)->wrapper->paragraphCount(), 4);
    ASSERT_TRUE(clickItem(kList, 1));
    ASSERT_NE(shownList(kSubList), nullptr)
        << "the item with a child list opens it: " << ::testing::PrintToString(popupHeard()) << " "
        << ::testing::PrintToString(otherLogLines()) << " selected " << list(kList)->wrapper->selectedParagraph
        << " hovered " << list(kList)->wrapper->hoveredParagraph;
    WindowRect outer, inner;
    ASSERT_TRUE(CVisibleWindows::windowRect(renderer(kList)->window(), outer));
    ASSERT_TRUE(CVisibleWindows::windowRect(renderer(kSubList)->window(), inner));
    // 60 is half the list's width of 120: with the list at 100, the sub-list must start beyond
    // 160, so one opened on top of the list fails.
    EXPECT_GT(inner.left, outer.left + 60) << "to the right of the list";
    EXPECT_EQ(list(kSubList)->wrapper->paragraphCount(), 2);
    // The pictures are taken while both lists are open, before the click that makes the final
    // choice.
    EXPECT_TRUE(saveBackBuffer(kList, "popup-list-wine.png"));
    EXPECT_TRUE(saveBackBuffer(kSubList, "popup-sublist-wine.png"));
    ASSERT_TRUE(ask("screenshot popup-lists-screen.png"));
    // The notes may hold other lines too, so only those starting with "popup-result" are counted;
    // rfind with position 0 tests just the start.
    EXPECT_EQ(std::count_if(popupHeard().begin(), popupHeard().end(),
                            [](const std::string& line) { return line.rfind("popup-result", 0) == 0; }),
              0)
        << "an item with a child list is no result";
    ASSERT_TRUE(clickItem(kSubList, 1));
    // The result comes through the message loop, so it is waited for. The failure text checks the
    // sub-list for null, as the choice may have closed it, and prints -9 in that case.
    ASSERT_TRUE(pumpUntil([] {
        return std::find(popupHeard().begin(), popupHeard().end(), "popup-result list-id=11 index=1 text=Wide") !=
               popupHeard().end();
    })) << ::testing::PrintToString(popupHeard())
        << " " << ::testing::PrintToString(otherLogLines()) << " selected "
        << (list(kSubList) ? list(kSubList)->wrapper->selectedParagraph : -9) << " list "
        << (list(kSubList) ? list(kSubList)->textSourceListId : -9);
}

} // namespace
} // namespace zul::windows_test

#endif
