// An edit box over a preset name in real windows under wine64, built from
// the editor's own templates on the skin (xdotool-wine.sh runs it, with
// openbox managing the windows): the box's readout takes the key focus,
// which a focus loss of the window just after (within the window's short
// guard) leaves where it is, and the on-screen keyboard's window that opens
// below it leaves the focus where it is too, long past the guard; text typed with xdotool and a key
// clicked on the keyboard go into the box, and Enter hands the name back to
// the list. The keyboard is saved as keyboard-wine.png (back buffer) and
// keyboard-screen.png (the screen).
#ifdef _WIN32

#include "Core/CCompiledTreeBuilder.h"
#include "Core/CResourceIndex.h"
#include "Support/PngWriter.h"
#include "Support/UI/CSwatchView.h"
#include "UI/Controls/Buttons/ButtonsCreators.h"
#include "UI/Controls/ControlsCreators.h"
#include "UI/Params/UIParamsCreators.h"
#include "UI/Resources/ResourcesCreators.h"
#include "UI/Resources/SkinTree.h"
#include "UI/Text/CTextView.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Text/TextCreators.h"
#include "UI/Views/CDynamicPalette.h"
#include "UI/Views/CRenderClock.h"
#include "XdotoolWindowsSupport.h"
#include "skinResources.h"
#include "textTestResources.h"

#include <string>

namespace zul::windows_test {
namespace {

const char* const kPresets = "ui.main.presets";
const char* const kBoxReadout = "ui.main.presets.temp-editbox.readout";

class KeyboardWine : public XdotoolWindows {
protected:
    void SetUp() override
    {
        if (!takeFolder())
            GTEST_SKIP() << "runs from xdotool-wine.sh";
        registerCreatorsOnce(kResourcesCreators);
        registerCreatorsOnce(kUIParamsCreators);
        registerCreatorsOnce(kTextCreators);
        registerCreatorsOnce(kControlsCreators);
        registerCreatorsOnce(kButtonsCreators);
        PopupWindows::SetUp();
        ASSERT_TRUE(CResourceIndex::addTable(skinResources));
        ASSERT_TRUE(CResourceIndex::addTable(textTestResources));
        ASSERT_EQ(linesOf(buildSkinTree(*CObject::sharedRoot())), std::vector<std::string>{});
        ASSERT_EQ(linesOf(CCompiledTreeBuilder::createFromResource(*m_ui, CString("TextTemplates.xml"), false)),
                  std::vector<std::string>{});
        // The colours the templates name, for the saved pictures.
        auto* palette = dynamic_cast<CDynamicPalette*>(m_root->findObject(CString("ui.palette")));
        ASSERT_NE(palette, nullptr);
        struct Colour {
            const char* name;
            uint32_t rgb;
        };
        const Colour colours[] = {{"Panel", 0x3C3F46},         {"Button", 0x5A6070},     {"ButtonText", 0xE8E8E8},
                                  {"Button_Active", 0x3A80C0}, {"CSReadouts", 0x202228}, {"CSReadoutsText", 0xF0F0A0},
                                  {"Action", 0x60A0E0}};
        for (const Colour& entry : colours)
            ASSERT_EQ(linesOf(palette->setColor(
                          CString(entry.name),
                          solidColor(uint8_t(entry.rgb >> 16), uint8_t(entry.rgb >> 8), uint8_t(entry.rgb)))),
                      std::vector<std::string>{});
        // The global settings with the keyboard on, in place of the window
        // tests' plain object.
        m_settings->destroyTree();
        ASSERT_EQ(build(node("ui:global-settings", "global-settings", {{"show-virtual-keyboard", "1"}})), "");
        m_settings = m_root->findObject(CString("ui.global-settings"));
        CAttrMap attrs;
        for (const auto& [name, value] : Attrs{{"placement", "overlay"},
                                               {"alignment-h", "left"},
                                               {"alignment-v", "top"},
                                               {"outer-border", "L10 T70"},
                                               {"width", "200"},
                                               {"height", "60"},
                                               {"font-name", "shared::font.base"},
                                               {"text-alignment", "left"},
                                               {"text-alignment-v", "top"},
                                               {"inner-border", "L6"},
                                               {"title", "Vocal"}})
            attrs.findOrInsert(CString(name.c_str()))->setFromChars(value.c_str());
        CObject* made = nullptr;
        ASSERT_EQ(linesOf(view("ui.main")->createChild(made, CString("ui:editbox-preset-list"), CString("presets"),
                                                       true, &attrs, nullptr)),
                  std::vector<std::string>{});
    }
    CTextView* text(const char* path) const { return dynamic_cast<CTextView*>(m_root->findObject(CString(path))); }
    // The keyboard's window once it is shown.
    CWindowRenderer* shownKeyboard()
    {
        CWindowRenderer* window = nullptr;
        pumpUntil([&] {
            CTextView* readout = text(kBoxReadout);
            window = readout && !readout->popupName.isEmpty()
                         ? dynamic_cast<CWindowRenderer*>(m_root->findObject(readout->popupName))
                         : nullptr;
            return window && window->isWindowCreated();
        });
        return window;
    }
    bool clickKey(CWindowRenderer& keyboard, const char* name)
    {
        const std::string path = textOf(keyboard.rootView()->fullName()) + ".main.alpha." + name;
        CView* key = view(path);
        return key && clickView(keyboard, *key, key->area->total().width / 2, key->area->total().height / 2);
    }
    bool readoutHasTheFocus() const
    {
        CView* focused = m_sharedData->keyFocusView();
        return focused && textOf(focused->fullName()) == kBoxReadout;
    }
    std::string typed() const
    {
        CTextView* readout = text(kBoxReadout);
        return readout ? textOf(readout->wrapper->getParagraph(0).text) : "no edit box";
    }
};

TEST_F(KeyboardWine, TheKeyboardKeepsTheFocusInTheBoxAndTypedTextIsHandedBack)
{
    // The user has clicked into the editor's window before.
    ASSERT_TRUE(clickView(*renderer("ui.main"), *view("ui.main.other"), 20, 10));
    CTextView* presets = text(kPresets);
    ASSERT_NE(presets, nullptr);
    ASSERT_EQ(linesOf(presets->editParagraph(0, false)), std::vector<std::string>{});
    ASSERT_TRUE(pumpUntil([&] { return readoutHasTheFocus(); })) << "the box's readout takes the key focus";
    // The system's focus goes to another window just after, as it may when
    // the keyboard's window opens: within the guard the box keeps the key
    // focus. The focus loss arrives within the call, at the clock of the
    // last pass; a machine too slow to get here within the guard skips
    // this step.
    const double guard = renderer("ui.main")->focusLostGuardTime;
    EXPECT_GT(guard, 0) << "the focus came with the guard against the keyboard's opening";
    if (CRenderClock::now() <= guard) {
        CVisibleWindows::setFocus(m_host);
        EXPECT_TRUE(readoutHasTheFocus()) << "a focus loss within the guard";
        CVisibleWindows::setFocus(renderer("ui.main")->window());
    }
    EXPECT_EQ(typed(), "Vocal");
    CWindowRenderer* keyboard = shownKeyboard();
    ASSERT_NE(keyboard, nullptr) << "the keyboard opens below the box: " << ::testing::PrintToString(otherLogLines())
                                 << " " << (text(kBoxReadout) ? textOf(text(kBoxReadout)->popupName) : "no box");
    EXPECT_TRUE(keyboard->isHelperWindow());
    // Past the guard, the focus is still the box's.
    ASSERT_TRUE(pumpUntil([&] { return CRenderClock::now() > guard; }));
    pumpFor(10);
    EXPECT_TRUE(readoutHasTheFocus());
    CLinearBitmap composed;
    EXPECT_TRUE(composeTiles(*keyboard, composed) && test::PngWriter::write(composed, "keyboard-wine.png"));
    ASSERT_TRUE(ask("screenshot keyboard-screen.png"));

    // Typing replaces the selected name; a key of the keyboard adds to it.
    ASSERT_TRUE(ask("type Bass"));
    ASSERT_TRUE(ask("key space"));
    ASSERT_TRUE(ask("type lift"));
    ASSERT_TRUE(pumpUntil([&] { return typed() == "Bass lift"; })) << typed();
    ASSERT_TRUE(clickKey(*keyboard, "caps"));
    ASSERT_TRUE(clickKey(*keyboard, "x"));
    ASSERT_TRUE(pumpUntil([&] { return typed() == "Bass liftX"; })) << typed();
    EXPECT_TRUE(readoutHasTheFocus()) << "a click on the keyboard leaves the focus in the box";
    ASSERT_TRUE(ask("key BackSpace"));
    ASSERT_TRUE(ask("key Return"));
    ASSERT_TRUE(pumpUntil([&] {
        return presets->wrapper->paragraphCount() == 1 && textOf(presets->wrapper->getParagraph(0).text) == "Bass lift";
    })) << textOf(presets->wrapper->getParagraph(0).text);
    EXPECT_TRUE(presets->editBoxPath.isEmpty());
    EXPECT_TRUE(pumpUntil([&] { return !m_root->findObject(CString(kBoxReadout)); }))
        << "the box goes, and its keyboard with it";
}

} // namespace
} // namespace zul::windows_test

#endif
