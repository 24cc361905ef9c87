// The scale selector in a real window under wine, over the built-in skin:
// xdotool clicks a button through the X server, and the choice reaches the
// application data.
#if defined(_WIN32) && defined(ZUL_CONTROLS_WITH_SELECTORS)
#include "ControlsTestSupport.h"
#include "Core/CLocalData.h"
#include "Core/CResourceIndex.h"
#include "Platform/CGdiSurface.h"
#include "Platform/CVisibleWindows.h"
#include "Support/AppDataFolder.h"
#include "Support/PngWriter.h"
#include "Support/UI/SkinTestSupport.h"
#include "UI/Controls/Buttons/ButtonsCreators.h"
#include "UI/Controls/Selectors/CSelector.h"
#include "UI/Controls/Selectors/SelectorsCreators.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CValueList.h"
#include "UI/Params/UIParamsCreators.h"
#include "UI/Resources/ResourcesCreators.h"
#include "XdotoolInput.h"
#include "skinResources.h"

#include <memory>

namespace zul::controls_test {
namespace {

// Runs the selector against real application data and the built-in skin. The data folder is made
// before the base set-up and dropped after the base tear-down, so it is there for as long as the
// framework may read or write the stored scale.
class RealSelectors : public ControlsTest {
protected:
    // The resource index is shared by the whole process, so the table is added once before the
    // suite's first test and cleared after its last.
    static void SetUpTestSuite() { ASSERT_TRUE(CResourceIndex::addTable(skinResources)); }
    static void TearDownTestSuite() { CResourceIndex::clear(); }
    void SetUp() override
    {
        m_folder = std::make_unique<test::AppDataFolder>("zul-real-selectors-");
        ControlsTest::SetUp();
        for (const CCreatorRecord* table :
             {kResourcesCreators, kUIParamsCreators, kButtonsCreators, kSelectorsCreators})
            windows_test::registerCreatorsOnce(table);
        // Comparing the error's lines with an empty list, here and below, makes a failure print
        // the message itself.
        ASSERT_EQ(linesOf(test::buildSkinAt(*m_shared, 1.0)), std::vector<std::string>{});
        std::vector<CodeNode> looks;
        // One view state for each look of a button, named "state-hover", "state-pushed" and
        // "state-active". The duration of 0 leaves no transition to wait for before the window is
        // captured.
        for (const auto& [state, look] : std::vector<std::pair<const char*, const char*>>{
                 {"hover", "Hover"}, {"pushed", "ActiveHover"}, {"active", "Active"}})
            looks.push_back(node("ui:view-state", (std::string("state-") + state).c_str(),
                                 {{"state-name", state}, {"color-state", look}, {"duration", "0"}}));
        addCodeTemplate(
            *m_ui, "ui:button", "ui:button-base",
            node("", "", {{"image-set", "shared::is.button"}, {"has-borders", "1"}, {"color", "Button"}}, looks));
        // These names must match the selector's "run-event-params-tag" and "view-command-tag": a
        // tag without a template fails the selector's creation.
        addCodeTemplate(*m_ui, "ui:run-event-params", "core:object", node("", "", {}));
        addCodeTemplate(*m_ui, "ui:view-command", "ui:view-command", node("", "", {}));
    }
    void TearDown() override
    {
        ControlsTest::TearDown();
        m_folder.reset();
    }
    static void pumpFor(int rounds)
    {
        // Each round handles the queued messages and then waits for more, which gives the click
        // and the repaints time to arrive without a busy loop.
        for (int round = 0; round < rounds; ++round) {
            CWindowSystem::pumpMessages();
            CWindowSystem::waitForMessages(10);
        }
    }
    static std::string storedScale()
    {
        // The fallback "absent" tells a scale that was never written from a stored one.
        return textOf(CLocalData::instance().readStringItem(CString("ui-scale-real"), CString("absent")));
    }

private:
    std::unique_ptr<test::AppDataFolder> m_folder;
};

} // namespace

TEST_F(RealSelectors, XdotoolClicksTheScaleSelectorsButtonInARealWindow)
{
    if (!test::hasXdotool())
        GTEST_SKIP() << "xdotool is not installed";
    // The selector names both siblings: "^titles" supplies its buttons and "^store" takes its
    // choice. The store ties its "scale" attribute to the data item "ui-scale-real", the same name
    // storedScale reads, and the selector's own "scale" is an expression over that attribute. The
    // title list is still empty here, so there is no button yet for the default of 1.0 to select.
    const std::vector<CodeNode> children{
        node("ui:value-list-manual", "titles", {}),
        node("core:shared-attribute", "store",
             {{"is-global", "false"}, {"attribute", "scale"}, {"data-name", "ui-scale-real"}, {"def-value", "1.0"}}),
        node("ui:selector-scale", "sel",
             {{"placement", "overlay"},
              {"alignment-h", "left"},
              {"alignment-v", "top"},
              {"outer-border", "L10 T10"},
              {"width", "180"},
              {"height", "24"},
              {"run-event-params-tag", "ui:run-event-params"},
              {"view-command-tag", "ui:view-command"},
              {"button-tag", "ui:button"},
              {"active-button", "-1"},
              {"button-count", "0"},
              {"button-width", "60"},
              {"button-height", "24"},
              {"button-color", ""},
              {"button-inner-border", ""},
              {"is-right-click-allowed", "false"},
              {"separator-char", ""},
              {"button-title-list", "^titles"},
              {"shared-attribute", "^store"},
              {"scale", "{*/ui.main.w.store scale}"}}),
    };
    ASSERT_EQ(openWindow("w", "ui:view", {{"palette", "Default"}, {"color", "Panel"}}, 200, 150, 200, 44, children),
              "");
    CWindowRenderer* made = renderer("ui.main.w");
    ASSERT_TRUE(made->isWindowCreated());
    auto* titles = dynamic_cast<CValueList*>(m_root->findObject(CString("ui.main.w.titles")));
    ASSERT_NE(titles, nullptr);
    CStringList items;
    for (const char* title : {"80%", "100%", "125%"})
        items.add(CString(title));
    // Filling the list rebuilds the row at once, with no pumping before the count is checked. That
    // check also guards the use of buttons[2] further down.
    ASSERT_EQ(linesOf(titles->setItems(items)), std::vector<std::string>{});
    auto* sel = dynamic_cast<CSelector*>(view("ui.main.w.sel"));
    ASSERT_NE(sel, nullptr);
    ASSERT_EQ(sel->buttons.count(), 3);
    // The titles came after the selector was built: it shows the stored
    // scale again (the default 1.0).
    ASSERT_EQ(sel->setAttrString(CString("scale"), CString("{*/ui.main.w.store scale}"), true), nullptr);
    // The default 1.0 matches "100%", the title at index 1.
    EXPECT_EQ(sel->activeButton, 1);
    // The first render and the pumping come before the button's area is read and the click is
    // aimed.
    ASSERT_EQ(linesOf(made->render()), std::vector<std::string>{});
    pumpFor(20);

    WindowRect rect;
    ASSERT_TRUE(CVisibleWindows::windowRect(made->window(), rect));
    // The target is "125%", the third button. Buttons are 60 wide and the row starts at 10, so it
    // spans 130 to 190 and its centre is 160 across and 22 down. The window's corner is added
    // because xdotool takes screen coordinates.
    auto* last = dynamic_cast<CView*>(sel->buttons[2]);
    ASSERT_TRUE(last && last->area);
    const CRectD& clip = last->area->clip();
    const int x = rect.left + int(clip.x + clip.width / 2);
    const int y = rect.top + int(clip.y + clip.height / 2);
    // With --sync, xdotool clicks only after the pointer has moved. The click arrives through the
    // message queue, so the test has to keep pumping to receive it.
    ASSERT_TRUE(test::startXdotool("mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1"));
    // Polls for at most 1000 rounds and stops as soon as the choice is stored. The scale is kept
    // with four decimals, so 125% reads "1.2500".
    for (int round = 0; round < 1000 && storedScale() != "1.2500"; ++round)
        pumpFor(1);
    EXPECT_EQ(storedScale(), "1.2500") << "clicked at " << x << ", " << y;
    // The active button is polled separately, since it may change later than the stored value.
    for (int round = 0; round < 500 && sel->activeButton != 2; ++round)
        pumpFor(1);
    EXPECT_EQ(sel->activeButton, 2);
    ASSERT_EQ(linesOf(made->render()), std::vector<std::string>{});
    pumpFor(20);
    // Drawing that is still batched has to reach the window before its picture is taken.
    CGdiSurface::flush();
    CLinearBitmap shot;
    ASSERT_TRUE(windows_test::captureWindow(*made, shot));
    EXPECT_TRUE(test::PngWriter::write(shot, "selector-scale-wine.png"));
}

} // namespace zul::controls_test
#endif
