/*
 * Checks how one style object turns four on/off settings into nine derived attributes. The fixture
 * builds the style at "ui.style", and the tests switch settings through set(), which writes them
 * as the texts "1" and "0". One test walks all sixteen combinations, one shows that a change
 * overwrites values set by hand, and one shows which views a change marks for redraw.
 */
#include "UI/Views/CStyle.h"
#include "WindowAccessSupport.h"

namespace zul::views_test {

class StyleTest : public WindowAccessTest {
protected:
    void SetUp() override
    {
        WindowAccessTest::SetUp();
        ASSERT_EQ(build(node("ui:style", "style", {{"ui-flat-panels", "0"}})), "");
        // The cast gives null for a missing object as well as for one of another type, so the
        // assert below covers both cases.
        m_style = dynamic_cast<CStyle*>(m_root->findObject(CString("ui.style")));
        ASSERT_NE(m_style, nullptr);
    }
    void set(const char* name, bool on)
    {
        ASSERT_EQ(m_style->setAttrString(CString(name), CString(on ? "1" : "0"), true), nullptr);
    }
    std::string text(const char* name) { return textOf(m_style->getAttrString(CString(name))); }
    // No row expects -1, so falling back to it would show up as a mismatch.
    double number(const char* name) { return m_style->getAttrDouble(CString(name), -1); }

    CStyle* m_style = nullptr;
};

TEST_F(StyleTest, TheFourSettingsGiveTheNineAttributes)
{
    struct Row {
        bool flat, shadows, spotlight, textures;
        // Held without the "shared::is." prefix, which the check below adds.
        const char* buttons;
        // Each is the inverse of one setting: lightHidden of spotlight, shadowHidden of shadows.
        int lightHidden, shadowHidden;
        const char* spread;
        // gradient is 0 when flat, else 0.66 with the spotlight and 1 without. scrollerShadow is
        // 0.33 with shadows, else 0. texture is 1 with textures and 0.33 without; flat panels
        // lower these to 0.5 and 0.
        double gradient, scrollerShadow, texture;
        // "RealisticPanel" needs both flat panels and textures off.
        const char* panel;
        // Depends on textures alone, unlike the panel colour above.
        const char* panelGradient;
    };
    // "buttonreal" goes with flat panels.
    const Row rows[] = {
        {0, 0, 0, 0, "button", 1, 1, "0", 1, 0, 0.33, "RealisticPanel", "RealisticPanelGradient"},
        {0, 0, 0, 1, "button", 1, 1, "0", 1, 0, 1, "Panel", "PanelGradient"},
        {0, 0, 1, 0, "button", 0, 1, "0", 0.66, 0, 0.33, "RealisticPanel", "RealisticPanelGradient"},
        {0, 0, 1, 1, "button", 0, 1, "0", 0.66, 0, 1, "Panel", "PanelGradient"},
        {0, 1, 0, 0, "button", 1, 0, "0", 1, 0.33, 0.33, "RealisticPanel", "RealisticPanelGradient"},
        {0, 1, 0, 1, "button", 1, 0, "0", 1, 0.33, 1, "Panel", "PanelGradient"},
        {0, 1, 1, 0, "button", 0, 0, "0", 0.66, 0.33, 0.33, "RealisticPanel", "RealisticPanelGradient"},
        {0, 1, 1, 1, "button", 0, 0, "0", 0.66, 0.33, 1, "Panel", "PanelGradient"},
        {1, 0, 0, 0, "buttonreal", 1, 1, "1", 0, 0, 0, "Panel", "RealisticPanelGradient"},
        {1, 0, 0, 1, "buttonreal", 1, 1, "1", 0, 0, 0.5, "Panel", "PanelGradient"},
        {1, 0, 1, 0, "buttonreal", 0, 1, "1", 0, 0, 0, "Panel", "RealisticPanelGradient"},
        {1, 0, 1, 1, "buttonreal", 0, 1, "1", 0, 0, 0.5, "Panel", "PanelGradient"},
        {1, 1, 0, 0, "buttonreal", 1, 0, "1", 0, 0.33, 0, "Panel", "RealisticPanelGradient"},
        {1, 1, 0, 1, "buttonreal", 1, 0, "1", 0, 0.33, 0.5, "Panel", "PanelGradient"},
        {1, 1, 1, 0, "buttonreal", 0, 0, "1", 0, 0.33, 0, "Panel", "RealisticPanelGradient"},
        {1, 1, 1, 1, "buttonreal", 0, 0, "1", 0, 0.33, 0.5, "Panel", "PanelGradient"},
    };
    // One style goes through all rows without a reset, so the rows also cover switching settings
    // off again. Only the state after the fourth change of a row is compared.
    for (const Row& row : rows) {
        set("ui-flat-panels", row.flat);
        set("ui-shadows", row.shadows);
        set("ui-spotlight", row.spotlight);
        set("ui-textures", row.textures);
        // Names the failing row by its settings, for example "0110" for shadows and spotlight on.
        const std::string at = std::to_string(row.flat) + std::to_string(row.shadows) + std::to_string(row.spotlight) +
                               std::to_string(row.textures);
        EXPECT_EQ(text("button-image-set"), std::string("shared::is.") + row.buttons) << at;
        EXPECT_EQ(m_style->getAttrInt(CString("is-global-light-hidden"), -1), row.lightHidden) << at;
        EXPECT_EQ(m_style->getAttrInt(CString("is-shadow-hidden"), -1), row.shadowHidden) << at;
        EXPECT_EQ(text("title-frame-spread"), row.spread) << at;
        EXPECT_DOUBLE_EQ(number("overlay-gradient-opacity"), row.gradient) << at;
        EXPECT_DOUBLE_EQ(number("scroller-shadow-opacity"), row.scrollerShadow) << at;
        EXPECT_DOUBLE_EQ(number("overlay-texture-opacity"), row.texture) << at;
        EXPECT_EQ(text("panel-color"), row.panel) << at;
        EXPECT_EQ(text("panel-gradient-color"), row.panelGradient) << at;
    }
}

TEST_F(StyleTest, OneChangeResetsEveryAttribute)
{
    ASSERT_EQ(m_style->setAttrString(CString("panel-color"), CString("Changed"), true), nullptr);
    // 7 is neither of the values the style itself gives, so it cannot be mistaken for a derived
    // one.
    ASSERT_EQ(m_style->setAttrInt(CString("is-global-light-hidden"), 7, true), nullptr);
    set("ui-shadows", true);
    // Both values match row 0100 of the table above: flat panels, spotlight and textures are off.
    EXPECT_EQ(text("panel-color"), "RealisticPanel");
    EXPECT_EQ(m_style->getAttrInt(CString("is-global-light-hidden"), -1), 1);
}

TEST_F(StyleTest, OnlyWindowsWhoseRendererSitsBelowAViewAreRedrawn)
{
    ASSERT_EQ(build(windowRoot({})), "");
    CView* below = view("ui.root");
    CObject* renderer = addObject(*below, "test:window", "renderer");
    m_sharedData->registerRenderer(renderer->fullName());
    ASSERT_EQ(buildUnder("ui", node("ui:view", "other", {{"is-root-view", "1"}, {"window", "ui.window"}})), "");
    CView* other = view("ui.other");
    // Clearing both flags first makes sure that a set flag comes from the style change and not
    // from building the views.
    below->isWholeInvalid = other->isWholeInvalid = false;
    set("ui-textures", true);
    EXPECT_TRUE(below->isWholeInvalid);
    // This view's window is "ui.window", which lies beside it rather than below it.
    EXPECT_FALSE(other->isWholeInvalid);
}

} // namespace zul::views_test
