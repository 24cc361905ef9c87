/*
 * Runs selectors over the built-in skin and checks which palette button is shown, what a click
 * writes to the application data and how the rows look when drawn. SetUp fills the shared object
 * tree with the skin and adds the button templates; a test may then change rootPalette, and builds
 * its views last. The palette name travels in a circle: a click stores it under "ui-color-scheme",
 * the shared attribute "scheme" takes it up, and the selector's "palette-name" is bound to that
 * attribute.
 */
#include "SelectorsTestSupport.h"

#include "Core/CLocalData.h"
#include "Core/CResourceIndex.h"
#include "Support/AppDataFolder.h"
#include "Support/PngWriter.h"
#include "Support/UI/SkinTestSupport.h"
#include "UI/Controls/Selectors/CSelectorPalette.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Text/TextCreators.h"
#include "skinResources.h"

#include <memory>

namespace zul::selectors_test {

namespace {

using Texts = std::vector<std::string>;

// Selectors over the built-in skin: its five palettes under "shared::pal",
// its image sets at UI scale 1, and button templates as the editor's
// description gives them.
class SkinSelectorTest : public SelectorTest {
protected:
    // The resource table is added once for the suite, ahead of the per-test SetUp that builds the
    // skin, and cleared so that later suites start without it.
    static void SetUpTestSuite() { ASSERT_TRUE(CResourceIndex::addTable(skinResources)); }
    static void TearDownTestSuite() { CResourceIndex::clear(); }
    void SetUp() override
    {
        // The folder has to exist before the interface is set up, so that stored choices land in
        // it and not in the user's own application data.
        m_folder = std::make_unique<test::AppDataFolder>("zul-selector-skin-");
        views_test::ViewsTest::SetUp();
        rootPalette = "Default";
        registerControlClasses();
        registerSelectorClasses();
        buttons_test::registerOnce(kTextCreators);
        addRecorder();
        ASSERT_EQ(linesOf(test::buildSkinAt(*m_shared, 1.0)), std::vector<std::string>{});
        const std::vector<CodeNode> looks = buttonLooks();
        // The buttons carry their titles as the editor's do: a caption that
        // follows the button's own "title".
        std::vector<CodeNode> buttonChildren = looks;
        // The caption goes into a copy of the looks, so the plain buttons get it and the palette
        // buttons below, built from looks, do not.
        buttonChildren.push_back(node("ui:textview", "caption",
                                      {{"placement", "full"},
                                       {"width", "100%"},
                                       {"height", "100%"},
                                       {"is-click-through", "1"},
                                       {"is-read-only", "1"},
                                       {"title", "{*/^ title}"},
                                       {"text-color", "/ButtonText"},
                                       {"font-name", "shared::font.small"},
                                       {"text-alignment", "center"},
                                       {"text-alignment-v", "center"}}));
        addCodeTemplate(*m_ui, "ui:button", "ui:button-base",
                        node("", "", {{"image-set", "shared::is.button"}, {"has-borders", "1"}, {"color", "Button"}},
                             buttonChildren));
        addCodeTemplate(*m_ui, "ui:selector-palette-button", "ui:button-base",
                        node("", "",
                             {{"image-set", "shared::is.palicon"},
                              {"is-picture", "1"},
                              {"pic-alignment-h", "center"},
                              {"pic-alignment-v", "center"},
                              {"color-slots", ".|Inner|Outer"}},
                             looks));
        addCodeTemplate(*m_ui, "ui:run-event-params", "core:object", node("", "", {}));
        addCodeTemplate(*m_ui, "ui:view-command", "ui:view-command", node("", "", {}));
    }
    void TearDown() override
    {
        // The interface goes first, while its folder is still there; the order is the reverse of
        // SetUp.
        SelectorTest::TearDown();
        m_folder.reset();
    }
    // Each button state another colour state, as in the editor.
    static std::vector<CodeNode> buttonLooks()
    {
        std::vector<CodeNode> states;
        for (const auto& [state, look] : std::vector<std::pair<const char*, const char*>>{
                 {"hover", "Hover"}, {"pushed", "ActiveHover"}, {"active", "Active"}, {"temp-pushed", "Hover"}})
            states.push_back(node("ui:view-state", (std::string("state-") + state).c_str(),
                                  {{"state-name", state}, {"color-state", look}, {"duration", "0"}}));
        return states;
    }
    CSelectorPalette* buildPalettes(Attrs more = {})
    {
        // The defaults are put in front of the caller's entries and nothing is removed, so a name
        // given in both occurs twice. The gallery test passes "palette-name" as "Red" and expects
        // button 2, which relies on the later entry winning over the binding.
        more.insert(more.begin(), {{"button-tag", "ui:selector-palette-button"},
                                   {"button-title-list", ""},
                                   {"separator-char", ""},
                                   {"button-width", "24"},
                                   {"button-height", "24"},
                                   {"shared-attribute", "^scheme"},
                                   {"palette-name", "{*/ui.root.scheme color-scheme}"},
                                   {"outer-border", "L8 T40"}});
        buildWith({node("core:shared-attribute", "scheme",
                        {{"is-global", "false"},
                         {"attribute", "color-scheme"},
                         {"data-name", "ui-color-scheme"},
                         {"def-value", "Default"}}),
                   selectorNode("ui:selector-palette", "palettes", more)},
                  256, 80);
        return dynamic_cast<CSelectorPalette*>(selector("palettes"));
    }
    static std::string scheme()
    {
        // The fallback "absent" differs from the attribute's own default "Default", so a test can
        // tell an unwritten item from a stored default.
        return textOf(CLocalData::instance().readStringItem(CString("ui-color-scheme"), CString("absent")));
    }

private:
    std::unique_ptr<test::AppDataFolder> m_folder;
};

} // namespace

// One button per palette of the skin, coloured with its PalIcon colour; the
// name shows a button exactly, and a click stores the palette's name.
TEST_F(SkinSelectorTest, ThePaletteSelectorOffersTheSkinsPalettes)
{
    CSelectorPalette* palettes = buildPalettes();
    ASSERT_NE(palettes, nullptr);
    // The order of this list gives the indices used below: 0 Military, 1 Default, 2 Red, 3 Blue, 4
    // Green.
    EXPECT_EQ(titles(*palettes, "color"),
              (Texts{"PalIconMilitary", "PalIconDefault", "PalIconRed", "PalIconBlue", "PalIconGreen"}));
    EXPECT_EQ(palettes->getAttrInt(CString("button-count"), -1), 5);
    EXPECT_EQ(palettes->activeButton, 1) << "the default scheme";
    struct Row {
        const char* name;
        int shown;
    } rows[] = {{"Blue", 3}, {"blue", -1}, {"Purple", -1}, {"", -1}, {"Military", 0}};
    // The match is on the whole name and on case: "Blue" gives 3 and "blue" gives -1. The last row
    // leaves button 0 active, so the click on button 1 after the loop is a change and is stored.
    for (const Row& row : rows) {
        ASSERT_EQ(palettes->setAttrString(CString("palette-name"), CString(row.name), true), nullptr);
        EXPECT_EQ(palettes->activeButton, row.shown) << row.name;
    }
    EXPECT_EQ(scheme(), "absent") << "showing stores nothing";
    clickButton(*palettes, 1);
    EXPECT_EQ(scheme(), "Default");
    // Delivers the notification of the write; the bound name comes back as "Default" and must
    // leave button 1 active.
    pump();
    EXPECT_EQ(palettes->activeButton, 1);
    // The mark is written past the selector and not pumped, so button 1 is still the active one. A
    // click that stored again would replace "mark" with "Default".
    ASSERT_TRUE(CLocalData::instance().writeStringItem(CString("ui-color-scheme"), CString("mark"), nullptr));
    clickButton(*palettes, 1);
    EXPECT_EQ(scheme(), "mark") << "the active palette again stores nothing";
}

// Without "shared::pal" the palette selector cannot be made.
TEST_F(SkinSelectorTest, ThePaletteSelectorNeedsThePalettes)
{
    // SetUp has already built the skin, so the palettes are taken out again before the views are
    // made. rootPalette is emptied too, since SetUp left it at "Default", one of the palettes just
    // destroyed.
    m_shared->findChild(CString("pal"))->destroyTree();
    rootPalette = "";
    const std::string error =
        build(views_test::rootNode({{"width", "100"}, {"height", "40"}},
                                   {selectorNode("ui:selector-palette", "palettes", {{"button-title-list", ""}})}));
    EXPECT_NE(error.find("Unable to locate palette object 'shared::pal'."), std::string::npos) << error;
}

// A group row and the palette row in the skin's looks, saved as
// selectors-gallery.png for a person to look at: the active button, one
// hovered and the opposite's temporarily pushed one.
TEST_F(SkinSelectorTest, GalleryOfAGroupRowAndThePaletteRow)
{
    buildPalettes({{"palette-name", "Red"}});
    ASSERT_EQ(buildUnder("ui.root", node("ui:param-group-selector", "groups",
                                         {{"interface-client", ""}, {"active-groups-list", ""}})),
              "");
    ASSERT_EQ(buildUnder("ui.root", selectorNode("ui:selector-group", "groupsel",
                                                 {{"group-selector", "^groups"},
                                                  {"button-width", "48"},
                                                  {"button-height", "24"},
                                                  {"outer-border", "L8 T8"}})),
              "");
    ASSERT_EQ(linesOf(setTitles({"Main;1", "Side;2", "Low;3", "High;4"})), Texts{});
    CSelector* groups = selector("groupsel");
    ASSERT_EQ(groups->buttons.count(), 4);
    ASSERT_EQ(linesOf(mouse(*dynamic_cast<CView*>(groups->buttons[2]), "mouse-enter")), Texts{});
    // No opposite selector exists here, so the temporary push is set by hand instead of through a
    // right-button gesture.
    ASSERT_EQ(groups->buttons[3]->setAttrInt(CString("is-temp-pushed"), 1, true), nullptr);
    render();
    EXPECT_TRUE(test::PngWriter::write(window, "selectors-gallery.png"));
    // The active group button and the red palette's button are drawn.
    EXPECT_EQ(groups->activeButton, 0);
    EXPECT_EQ(selector("palettes")->activeButton, 2);
}

// The palette row in every scheme, Red chosen, saved as
// selectors-palettes-<scheme>.png: each palette's icon keeps its own colours
// whatever the scheme around it.
TEST_F(SkinSelectorTest, ThePaletteIconsLookAlikeInEveryScheme)
{
    std::vector<std::vector<uint8_t>> icons;
    for (const char* scheme : {"Default", "Military", "Red", "Blue", "Green"}) {
        SCOPED_TRACE(scheme);
        // Each scheme gets a fresh interface and folder. SetUp puts rootPalette back to "Default",
        // so the scheme has to be set after it, and before buildPalettes creates the views.
        TearDown();
        SetUp();
        rootPalette = scheme;
        CSelectorPalette* palettes = buildPalettes({{"palette-name", "Red"}});
        ASSERT_NE(palettes, nullptr);
        render();
        EXPECT_TRUE(test::PngWriter::write(window, (std::string("selectors-palettes-") + scheme + ".png").c_str()));
        std::vector<uint8_t> row;
        for (int i = 0; i < palettes->buttons.count(); ++i) {
            auto* button = dynamic_cast<CView*>(palettes->buttons[i]);
            const CRectD& clip = button->area->clip();
            // The middle of the visible rectangle is sampled: for a 24 by 24 clip at (x, y) that
            // is the pixel at (x + 12, y + 12).
            const uint8_t* centre = window.pixelAt(int(clip.x + clip.width / 2), int(clip.y + clip.height / 2));
            // Three bytes per button are kept, so five palettes give a row of 15.
            row.insert(row.end(), centre, centre + 3);
        }
        icons.push_back(row);
    }
    for (size_t i = 1; i < icons.size(); ++i)
        EXPECT_EQ(icons[i], icons[0]) << "scheme " << i;
}

} // namespace zul::selectors_test
