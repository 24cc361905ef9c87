// Keys reach the view in key focus: the shortcut table, blocked windows,
// disabled and far-away focus views, the whole road from the keyboard hook
// through the window procedure, and the focus changes views ask for.
#include "Platform/CKeyboardHook.h"
#include "Platform/CVisibleWindows.h"
#include "RendererTestSupport.h"
#include "UI/FocusOnClick.h"

#include <cstdio>

#ifdef _WIN32
#include "WineInputSupport.h"

#include <windows.h>
#else
#include "MouseRoutingSupport.h"
#include "Platform/Posix/CStandInKeyboardHook.h"
#include "Platform/Posix/CStandInWindows.h"
#endif

namespace zul::windows_test {
namespace {

std::vector<std::string>& keysHeard()
{
    static std::vector<std::string> entries;
    return entries;
}

std::string flag(CAttrMap& attrs, const char* name)
{
    CAttrValue* value = attrs.findValue(CString(name));
    return value ? std::to_string(value->intForm()) : "-";
}

// Notes the keys and focus changes it gets: "press field 7f16 a0 c1 s0".
class CKeyView : public CView {
public:
    static void declareMembers(CClassInfo* info) { CView::registerMembers(info); }
    CError* onKeyPress(CAttrMap& attrs) override { return note("press", attrs); }
    CError* onKeyRelease(CAttrMap& attrs) override { return note("release", attrs); }
    CError* onFocus(CAttrMap& attrs) override
    {
        bool isTab = false;
        attrs.findOrInsert("is-tab")->readBool(isTab);
        keysHeard().push_back("focus " + shortName() + (isTab ? " tab" : ""));
        return nullptr;
    }
    CError* onBlur() override
    {
        keysHeard().push_back("blur " + shortName());
        return nullptr;
    }

private:
    // The last part of the full name.
    std::string shortName() const
    {
        const std::string full = textOf(fullName());
        return full.substr(full.rfind('.') + 1);
    }
    CError* note(const char* what, CAttrMap& attrs)
    {
        if (attrs.findOrInsert("keycode")->intForm() == '!')
            return ZUL_ERROR(fullName(), "Refused");
        char code[16];
        std::snprintf(code, sizeof code, "%x", attrs.findOrInsert("keycode")->intForm());
        keysHeard().push_back(std::string(what) + " " + shortName() + " " + code + " a" + flag(attrs, "is-alt") + " c" +
                              flag(attrs, "is-ctrl") + " s" + flag(attrs, "is-shift"));
        return nullptr;
    }
};

using Heard = std::vector<std::string>;

CodeNode keyView(const char* name, bool focusable)
{
    return node("test:key-view", name, {{"is-focusable", focusable ? "1" : "0"}});
}

class KeyRouting : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        static const CCreatorRecord creators[] = {ZUL_CREATOR("test:key-view", CKeyView), ZUL_CREATOR_TABLE_END};
        registerCreatorsOnce(creators);
        prepareHost();
        const Attrs size{{"width", "300"}, {"height", "200"}, {"window-alignment", "bottom"}};
        ASSERT_EQ(build(windowNode("w", size, {{"is-main-window", "true"}},
                                   {keyView("field", true), keyView("label", false)})),
                  "");
        ASSERT_EQ(build(windowNode("o", size, {}, {keyView("far", true)}), "ui.w"), "");
        keysHeard().clear();
    }
    void TearDown() override
    {
        CKeyboardHook::remove(CKeyboardHook::target());
        setFocusOnClick(true);
        RendererTest::TearDown();
    }
    // Before the windows are built: a window of the host to put them in.
    virtual void prepareHost() {}
    std::vector<std::string> changeFocus(const char* rootPath, const std::string& viewName, bool isTab = false)
    {
        CAttrMap attrs;
        attrs.findOrInsert("key-focus-view")->setFromCString(CString(viewName.c_str()));
        attrs.findOrInsert("is-tab")->setBool(isTab);
        return linesOf(renderer(rootPath)->runEvent(CString("change-key-focus"), attrs));
    }
    void key(const char* event, int alt, int ctrl, int shift, int32_t code, const char* rootPath = "ui.w")
    {
        CAttrMap attrs;
        attrs.findOrInsert("is-alt")->setInt(alt);
        attrs.findOrInsert("is-ctrl")->setInt(ctrl);
        attrs.findOrInsert("is-shift")->setInt(shift);
        attrs.findOrInsert("keycode")->setInt(code);
        EXPECT_EQ(linesOf(renderer(rootPath)->runEvent(CString(event), attrs)), std::vector<std::string>{});
    }
};

TEST_F(KeyRouting, TheShortcutTableGivesTheFocusViewItsCodes)
{
    ASSERT_EQ(changeFocus("ui.w", "ui.w.field"), std::vector<std::string>{});
    const struct {
        const char* keys;
        int alt, ctrl, shift;
        int32_t code;
        const char* delivered; // "" for nothing
    } cases[] = {
        {"Ctrl+C", 0, 1, 0, 'C', "7f16 a0 c1 s0"},
        {"Ctrl+c", 0, 1, 0, 'c', "7f16 a0 c1 s0"},
        {"Ctrl+Insert", 0, 1, 0, 0x7F02, "7f16 a0 c1 s0"},
        {"Shift+Insert", 0, 0, 1, 0x7F02, "7f17 a0 c0 s1"},
        {"Ctrl+V", 0, 1, 0, 'V', "7f17 a0 c1 s0"},
        {"Ctrl+A", 0, 1, 0, 'A', "7f14 a0 c1 s0"},
        {"Ctrl+X", 0, 1, 0, 'x', "7f15 a0 c1 s0"},
        {"Ctrl+Z", 0, 1, 0, 'Z', "7f18 a0 c1 s0"},
        {"Ctrl+Shift+Z", 0, 1, 1, 'Z', "7f19 a0 c1 s1"},
        {"Ctrl+Y", 0, 1, 0, 'y', "7f19 a0 c1 s0"},
        {"Ctrl+Left", 0, 1, 0, 0x7F0B, ""},
        {"Ctrl+Backspace", 0, 1, 0, 0x7F04, ""},
        {"Ctrl+Q", 0, 1, 0, 'Q', ""},
        {"Ctrl alone", 0, 1, 0, 0x7F12, ""},
        {"Ctrl alone as the hook reads it", 0, 0, 0, 0x7F12, ""},
        {"Shift alone", 0, 0, 1, 0x7F13, "7f13 a0 c0 s1"},
        {"Alt alone", 1, 0, 0, 0x7F11, "7f11 a1 c0 s0"},
        {"Shift+Left", 0, 0, 1, 0x7F0B, "7f0b a0 c0 s1"},
        {"a", 0, 0, 0, 'a', "61 a0 c0 s0"},
        {"code 0", 0, 0, 0, 0, ""},
        {"reserved 7f0f", 0, 0, 0, 0x7F0F, ""},
        {"reserved 7f10", 0, 0, 0, 0x7F10, ""},
        // AltGr arrives as Ctrl+Alt: its characters are typed text.
        {"AltGr+Q", 1, 1, 0, '@', "40 a1 c1 s0"},
        {"AltGr+E", 1, 1, 0, 0x20AC, "20ac a1 c1 s0"},
        {"AltGr+7", 1, 1, 0, '{', "7b a1 c1 s0"},
        {"Ctrl+Alt+C", 1, 1, 0, 'C', "7f16 a1 c1 s0"},
        {"Ctrl+Alt+Left", 1, 1, 0, 0x7F0B, ""},
        {"Ctrl+Alt+Insert", 1, 1, 0, 0x7F02, "7f16 a1 c1 s0"},
    };
    for (const auto& row : cases) {
        keysHeard().clear();
        key("key-press", row.alt, row.ctrl, row.shift, row.code);
        key("key-release", row.alt, row.ctrl, row.shift, row.code);
        const std::string delivered = row.delivered;
        const Heard expected =
            delivered.empty() ? Heard{} : Heard{"press field " + delivered, "release field " + delivered};
        EXPECT_EQ(keysHeard(), expected) << row.keys;
    }
}

// The focus view of another window gets the key; a disabled one gets none,
// and neither does any view while the receiving window is blocked, though
// the editor's modifier state follows the key.
TEST_F(KeyRouting, KeysGoToTheFocusViewUnlessItIsDisabledOrTheWindowBlocked)
{
    ASSERT_EQ(changeFocus("ui.w.o", "ui.w.o.far"), std::vector<std::string>{});
    keysHeard().clear();
    key("key-press", 0, 0, 0, 'k');
    EXPECT_EQ(keysHeard(), Heard({"press far 6b a0 c0 s0"}));
    ASSERT_EQ(linesOf(renderer("ui.w")->setAttrString(CString("is-blocked"), CString("1"), true)),
              std::vector<std::string>{});
    key("key-press", 0, 0, 1, 'K');
    EXPECT_TRUE(m_sharedData->pointer().isShift);
    key("key-release", 0, 0, 0, 'K');
    EXPECT_FALSE(m_sharedData->pointer().isShift);
    EXPECT_EQ(keysHeard().size(), 1u) << "a blocked window passes no key on";
    CAttrMap refused;
    refused.findOrInsert("keycode")->setInt('!');
    EXPECT_EQ(linesOf(renderer("ui.w.o")->runEvent(CString("key-press"), refused)).front(), "Refused")
        << "the view's error goes back to the window procedure";
    key("key-press", 0, 0, 0, 'm', "ui.w.o");
    ASSERT_EQ(linesOf(view("ui.w.o")->setDisabled(true)), std::vector<std::string>{});
    key("key-press", 0, 0, 0, 'n', "ui.w.o");
    EXPECT_EQ(keysHeard(), Heard({"press far 6b a0 c0 s0", "press far 6d a0 c0 s0"}));
    ASSERT_EQ(changeFocus("ui.w.o", ""), std::vector<std::string>{});
    key("key-press", 0, 0, 0, 'p', "ui.w.o");
    EXPECT_EQ(keysHeard().size(), 2u) << "no focus view, no key";
}

TEST_F(KeyRouting, ChangeKeyFocusMovesTheFocusAndTheHook)
{
    const WindowHandle window = renderer("ui.w")->window();
    ASSERT_EQ(changeFocus("ui.w", "ui.w.field", true), std::vector<std::string>{});
    EXPECT_EQ(CKeyboardHook::target(), window);
    EXPECT_TRUE(CKeyboardHook::isInstalled());
    ASSERT_EQ(changeFocus("ui.w", ""), std::vector<std::string>{});
    EXPECT_EQ(m_sharedData->keyFocusView(), nullptr);
    EXPECT_FALSE(CKeyboardHook::isInstalled()) << "keys go to the host again";
    ASSERT_EQ(changeFocus("ui.w", "ui.w.field"), std::vector<std::string>{});
    ASSERT_EQ(changeFocus("ui.w", "ui.w.label"), std::vector<std::string>{});
    EXPECT_EQ(m_sharedData->keyFocusView(), nullptr) << "a view that cannot take the focus leaves none";
    EXPECT_FALSE(CKeyboardHook::isInstalled());
    ASSERT_EQ(changeFocus("ui.w", "ui.w.field"), std::vector<std::string>{});
    ASSERT_EQ(changeFocus("ui.w", "ui.w.nothing-here"), std::vector<std::string>{});
    ASSERT_EQ(changeFocus("ui.w", "ui.w.field"), std::vector<std::string>{});
    ASSERT_EQ(changeFocus("ui.w", "ui.window-shared-data"), std::vector<std::string>{}); // not a view
    EXPECT_EQ(keysHeard(), Heard({"focus field tab", "blur field", "focus field", "blur field", "focus field",
                                  "blur field", "focus field", "blur field"}));
    EXPECT_EQ(m_sharedData->keyFocusView(), nullptr);
}

#ifndef _WIN32

// Key data of the hook: repeat count 1, scan code 0x10; a release sets the
// previous-state and transition bits.
constexpr intptr_t kPressData = 0x00100001;
constexpr intptr_t kReleaseData = static_cast<intptr_t>(0xC0100001u);
constexpr int16_t kDown = int16_t(0x8000);

class KeyRoad : public KeyRouting {
protected:
    CStandInKeyboardHook& hook = CStandInKeyboardHook::instance();
    CStandInWindows& system = CStandInWindows::instance();
    void SetUp() override
    {
        KeyRouting::SetUp();
        hook.reset();
    }
    // A key of the keyboard as the system hands it to the hook.
    void type(uint32_t virtualKey, std::u16string characters)
    {
        {
            std::lock_guard<std::mutex> guard(system.lock);
            system.translations[virtualKey] = {int(characters.size()), characters};
        }
        hook.deliver(CKeyboardHook::kCodeAction, virtualKey, kPressData);
        hook.deliver(CKeyboardHook::kCodeAction, virtualKey, kReleaseData);
    }
    void hold(uint32_t virtualKey, bool down)
    {
        std::lock_guard<std::mutex> guard(system.lock);
        system.keyStates[virtualKey] = down ? kDown : 0;
    }
};

// AltGr sets Ctrl and Alt, and the layout gives the character for the
// combination; it reaches the text view, while Ctrl+C still copies.
TEST_F(KeyRoad, AltGrCharactersComeThroughTheHookAsText)
{
    ASSERT_EQ(changeFocus("ui.w", "ui.w.field"), std::vector<std::string>{});
    hold(0x11, true);
    hold(0x12, true);
    type('Q', u"@");
    type('E', u"\u20AC");
    hold(0x12, false);
    type('C', u"\x03");
    hold(0x11, false);
    EXPECT_EQ(keysHeard(),
              Heard({"focus field", "press field 40 a1 c1 s0", "release field 40 a1 c1 s0", "press field 20ac a1 c1 s0",
                     "release field 20ac a1 c1 s0", "press field 7f16 a0 c1 s0", "release field 7f16 a0 c1 s0"}));
    EXPECT_TRUE(hook.passedOn.empty()) << "the host saw a key";
}

// Without focus on click, a host keeps the keyboard focus on a press and
// never says when the user turns back to it: the key focus then takes no
// hook, and the host keeps its keys.
TEST_F(KeyRoad, WithoutFocusOnClickOnlyAFocusedWindowTakesTheKeys)
{
    setFocusOnClick(false);
    CVisibleWindows::setFocus(nullptr);
    ASSERT_EQ(changeFocus("ui.w", "ui.w.field"), std::vector<std::string>{});
    EXPECT_EQ(m_sharedData->keyFocusView(), view("ui.w.field"));
    EXPECT_FALSE(CKeyboardHook::isInstalled());
    type('H', u"h");
    EXPECT_EQ(hook.passedOn.size(), 2u) << "the host keeps its keys";
    CVisibleWindows::setFocus(renderer("ui.w.o")->window()); // another window of the editor
    ASSERT_EQ(changeFocus("ui.w", ""), std::vector<std::string>{});
    ASSERT_EQ(changeFocus("ui.w", "ui.w.field"), std::vector<std::string>{});
    EXPECT_EQ(CKeyboardHook::target(), renderer("ui.w")->window());
    type('I', u"i");
    EXPECT_EQ(keysHeard(), Heard({"focus field", "blur field", "focus field", "press field 69 a0 c0 s0",
                                  "release field 69 a0 c0 s0"}));
    CVisibleWindows::setFocus(nullptr);
}

// The same on the road of a click: without focus on click the press leaves
// the keyboard focus where it was, and the key focus it gives takes no
// hook; with it, the window procedure focuses the window first.
using FocusOnClickRoad = MouseRoutingTest;

TEST_F(FocusOnClickRoad, AClickTakesTheKeysOnlyWhenItFocusesTheWindow)
{
    setFocusOnClick(false);
    CVisibleWindows::setFocus(m_stranger);
    perform(press('L', "main.focus"));
    perform(release('L', at("main.focus")));
    EXPECT_EQ(keyFocusName(), "main.focus");
    EXPECT_FALSE(CKeyboardHook::isInstalled()) << "the host's keys would be swallowed";
    setFocusOnClick(true);
    perform(press('L', "main.text"));
    perform(release('L', at("main.text")));
    EXPECT_EQ(keyFocusName(), "main.text");
    EXPECT_EQ(CKeyboardHook::target(), renderer("ui.main")->window());
    EXPECT_TRUE(CKeyboardHook::isInstalled());
    CKeyboardHook::remove(CKeyboardHook::target());
}

#else

// The host's window: the keys it is sent, by name.
std::vector<std::string>& hostKeys()
{
    static std::vector<std::string> entries;
    return entries;
}

intptr_t ZUL_WINDOW_CALLBACK hostProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR)
        hostKeys().push_back(message == WM_KEYDOWN ? "down" : message == WM_KEYUP ? "up" : "char");
    return CWindowSystem::defaultProcedure(window, message, wParam, lParam);
}

using test::sendKeys;

// The message loop as a host runs it, until the count of key events has
// been seen by the views and the host together, or time runs out.
void pumpUntil(size_t count)
{
    for (int round = 0; round < 100 && keysHeard().size() + hostKeys().size() < count; ++round) {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        CWindowSystem::pumpMessages();
        Sleep(10);
    }
    CWindowSystem::pumpMessages();
}

// The plug-in window inside a plain window standing for the host's, which
// has the keyboard focus as a host's window has.
class RealKeys : public KeyRouting {
protected:
    void prepareHost() override
    {
        CWindowSystem::registerClass(u"KeyRoutingHost", &hostProcedure);
        m_host = CVisibleWindows::createWindow(u"KeyRoutingHost", u"host",
                                               CVisibleWindows::kStylePopup | CVisibleWindows::kStyleVisible,
                                               {100, 100, 500, 400}, nullptr);
        ASSERT_NE(m_host, nullptr);
        m_root->setAttrPtr(CString("ParentWindow"), m_host, false);
    }
    void TearDown() override
    {
        KeyRouting::TearDown();
        CWindowSystem::destroyWindow(m_host);
        CWindowSystem::unregisterClass(u"KeyRoutingHost");
    }
    WindowHandle m_host = nullptr;
};

TEST_F(RealKeys, KeysReachTheFocusViewAndNotTheHost)
{
    ASSERT_TRUE(renderer("ui.w")->isChildWindow());
    SetForegroundWindow(m_host);
    SetFocus(m_host);
    CWindowSystem::pumpMessages();
    ASSERT_EQ(changeFocus("ui.w", "ui.w.field"), std::vector<std::string>{});
    keysHeard().clear();
    hostKeys().clear();
    sendKeys({{'A', true}, {'A', false}, {VK_CONTROL, true}, {'C', true}, {'C', false}, {VK_CONTROL, false}});
    pumpUntil(2);
    // Wine's ToUnicode gives no character for a key-up, so the releases of
    // character keys give no event there; the presses are the road's test.
    Heard presses;
    for (const std::string& entry : keysHeard())
        if (entry.compare(0, 5, "press") == 0)
            presses.push_back(entry);
    EXPECT_EQ(presses, Heard({"press field 61 a0 c0 s0", "press field 7f16 a0 c1 s0"}));
    EXPECT_EQ(hostKeys(), std::vector<std::string>{}) << "the host saw keys the view took";
    ASSERT_EQ(changeFocus("ui.w", ""), std::vector<std::string>{});
    keysHeard().clear();
    sendKeys({{'B', true}, {'B', false}});
    pumpUntil(3);
    EXPECT_EQ(keysHeard(), Heard{});
    EXPECT_EQ(hostKeys(), std::vector<std::string>({"down", "char", "up"}))
        << "without a focus view keys go to the host";
}

#endif

} // namespace
} // namespace zul::windows_test
