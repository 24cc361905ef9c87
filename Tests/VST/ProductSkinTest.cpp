// The built-in skin in the product's editor: the colour scheme the user
// chose (the local store's "ui-color-scheme", "Default" when none is stored)
// colours the editor, a new choice recolours an open editor, and every editor
// has the built-in colour swatches.
#ifndef _WIN32

#include "Core/CLocalData.h"
#include "Core/CObject.h"
#include "Core/TestText.h"
#include "Graphics/CPalette.h"
#include "OpenProductEditorTest.h"
#include "Platform/CWindowSystem.h"
#include "UI/Controls/Selectors/CSelectorPalette.h"
#include "UI/Resources/CColorSwatch.h"
#include "UI/Resources/CPaletteObject.h"
#include "UI/Resources/SkinTree.h"
#include "UI/Views/CColorSlotTable.h"
#include "UI/Views/CDynamicPalette.h"
#include "UI/Views/CView.h"

#include <map>
#include <string>
#include <vector>

namespace zul::vst_test {
namespace {

constexpr const char* kContentPath = "ui.main-window.c";

class ProductSkinTest : public OpenProductEditorTest {
protected:
    static void storeScheme(const char* name)
    {
        ASSERT_TRUE(CLocalData::instance().writeStringItem(CString("ui-color-scheme"), CString(name), nullptr));
    }
    static const CColor* schemeColor(const char* scheme, const char* color)
    {
        CString path("pal.");
        path.append(scheme);
        auto* palette = dynamic_cast<CPaletteObject*>(CObject::sharedRoot()->findObject(path));
        return palette && palette->dataSet() ? palette->dataSet()->getColor(CString(color), 0) : nullptr;
    }
    // The panel colour as the window-wide palette and the window's content
    // give it.
    const CColor* paletteColor() const
    {
        auto* palette = dynamic_cast<CDynamicPalette*>(find("ui.palette"));
        return palette ? palette->getColor(CString("Panel"), 0) : nullptr;
    }
    const CColor* contentColor() const
    {
        auto* content = dynamic_cast<CView*>(find(kContentPath));
        return content && content->colorSlotTable ? content->colorSlotTable->getSlotColor(0) : nullptr;
    }
};

TEST_F(ProductSkinTest, TheStoredSchemeColoursTheEditorAndDefaultStandsInForNoneOrAnUnknownOne)
{
    struct Case {
        const char* stored; // null: nothing stored
        const char* shown;
        // The first line logged (the error's location follows it), "" for none.
        const char* logged;
    };
    const Case cases[] = {
        {nullptr, "Default", ""},
        {"Blue", "Blue", ""},
        {"Military", "Military", ""},
        // Names are exact: the selector stores them as the palettes are named.
        {"blue", "Default", "Unable to find palette object 'blue'."},
        {"Purple", "Default", "Unable to find palette object 'Purple'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "nothing stored");
        if (c.stored)
            storeScheme(c.stored);
        {
            LogLines log;
            ASSERT_TRUE(openEditor()) << shownError();
            const std::string first = log.lines.empty() ? "" : log.lines[0];
            EXPECT_EQ(first.substr(0, first.find(" //")), c.logged);
            if (!*c.logged) {
                EXPECT_EQ(log.lines, std::vector<std::string>{});
            }
        }
        EXPECT_NE(schemeColor(c.shown, "Panel"), nullptr);
        EXPECT_EQ(paletteColor(), schemeColor(c.shown, "Panel"));
        EXPECT_EQ(contentColor(), schemeColor(c.shown, "Panel"));
        closeEditor();
    }
}

// The palette selector stores the choice in the local store; every holder of
// the item hears of it on its editor's thread and the open window resolves
// its colours again.
TEST_F(ProductSkinTest, ANewChoiceRecoloursTheOpenEditor)
{
    ASSERT_TRUE(openEditor()) << shownError();
    ASSERT_EQ(contentColor(), schemeColor("Default", "Panel"));
    storeScheme("Red");
    CWindowSystem::pumpMessages();
    EXPECT_EQ(paletteColor(), schemeColor("Red", "Panel"));
    EXPECT_EQ(contentColor(), schemeColor("Red", "Panel"));
    EXPECT_EQ(firstLine(renderer()->render()), "");
    storeScheme("Default");
    CWindowSystem::pumpMessages();
    EXPECT_EQ(contentColor(), schemeColor("Default", "Panel"));
}

CSelectorPalette* paletteSelectorIn(CObject& object)
{
    if (auto* selector = dynamic_cast<CSelectorPalette*>(&object))
        return selector;
    for (int i = 0; i < object.childCount(); ++i) {
        if (CSelectorPalette* selector = paletteSelectorIn(*object.childAt(i)))
            return selector;
    }
    return nullptr;
}

// The user's way: a button of the editor's palette selector stores its
// scheme, and the editor shows it.
TEST_F(ProductSkinTest, ThePaletteSelectorsChoiceRecoloursTheEditor)
{
    ASSERT_TRUE(openEditor()) << shownError();
    CSelectorPalette* selector = paletteSelectorIn(*editor->uiRoot());
    ASSERT_NE(selector, nullptr) << "the editor has no palette selector";
    // The buttons stand for the palettes in the shared tree's order.
    for (int index = 0; index < 5; ++index) {
        const char* scheme = kSkinPaletteTreeOrder[index];
        SCOPED_TRACE(scheme);
        ASSERT_EQ(firstLine(selector->selectButton(index, true)), "");
        CWindowSystem::pumpMessages();
        EXPECT_EQ(narrowOf(CLocalData::instance().readStringItem(CString("ui-color-scheme"), CString())), scheme);
        EXPECT_EQ(contentColor(), schemeColor(scheme, "Panel"));
    }
}

std::map<int, std::string> entries(const CColorSwatch* swatch)
{
    std::map<int, std::string> names;
    if (swatch) {
        for (auto entry = swatch->colorNames().begin(); entry; entry.next())
            names[entry.key()] = narrowOf(entry.value());
    }
    return names;
}

// The editor's swatches are the built-in ones, at the editor's top level.
TEST_F(ProductSkinTest, EveryEditorHasTheBuiltInSwatches)
{
    ASSERT_EQ(firstLine(buildSkinSwatches(*CObject::sharedRoot())), "");
    ASSERT_TRUE(openEditor()) << shownError();
    for (const char* name : {"color-swatch", "color-swatch-spectrum", "color-swatch-csurface", "cs-color-swatch"}) {
        SCOPED_TRACE(name);
        auto* swatch = dynamic_cast<CColorSwatch*>(find((std::string("ui.") + name).c_str()));
        ASSERT_NE(swatch, nullptr);
        const auto* builtIn = dynamic_cast<CColorSwatch*>(CObject::sharedRoot()->findObject(CString(name)));
        ASSERT_NE(builtIn, nullptr);
        EXPECT_FALSE(entries(swatch).empty());
        EXPECT_EQ(entries(swatch), entries(builtIn));
    }
}

} // namespace
} // namespace zul::vst_test

#endif
