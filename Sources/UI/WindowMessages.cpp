#include "UI/WindowMessages.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CString.h"
#include "Platform/CKeyboardState.h"
#include "Platform/CVisibleWindows.h"
#include "UI/CWindowEventTarget.h"
#include "UI/FocusOnClick.h"
#include "UI/KeyCodes.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

namespace M = WindowMessage;

constexpr int32_t kKeyAlt = 0x12;     // VK_MENU
constexpr int32_t kKeyControl = 0x11; // VK_CONTROL
constexpr int32_t kKeyShift = 0x10;   // VK_SHIFT
constexpr uintptr_t kLeftButton = 0x01, kRightButton = 0x02, kShift = 0x04, kControl = 0x08;
constexpr uintptr_t kXButton1 = 0x20, kXButton2 = 0x40;

// Keys that give no character, with the codes the views know them by, in
// the order they are searched.
constexpr struct {
    uint32_t virtualKey;
    int32_t code;
} kKeyCodes[] = {
    {0x2D, KeyCode::kInsert}, {0x2E, KeyCode::kDelete},   {0x24, KeyCode::kHome}, {0x23, KeyCode::kEnd},
    {0x21, KeyCode::kPageUp}, {0x22, KeyCode::kPageDown}, {0x25, KeyCode::kLeft}, {0x27, KeyCode::kRight},
    {0x26, KeyCode::kUp},     {0x28, KeyCode::kDown},     {0x12, KeyCode::kAlt},  {0x11, KeyCode::kControl},
    {0x10, KeyCode::kShift},
};

CError* passed(CError* error)
{
    return ZUL_ERROR_PASS(error, CString("Sources/UI/CWindowProc"));
}

void setInt(CAttrMap& attrs, const char* name, int32_t value)
{
    if (CAttrValue* slot = attrs.findOrInsert(CString(name)))
        slot->setInt(value);
}

int32_t lowSigned(intptr_t value)
{
    return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}

int32_t highSigned(intptr_t value)
{
    return static_cast<int16_t>(static_cast<uint16_t>((value >> 16) & 0xFFFF));
}

uint32_t highWord(uintptr_t value)
{
    return static_cast<uint32_t>((value >> 16) & 0xFFFF);
}

CError* runPlain(CWindowEventTarget& target, const char* name)
{
    return passed(target.runWindowEvent(CString(name), nullptr));
}

// Screen position of a message whose lParam holds client coordinates.
void setScreenPosition(CAttrMap& attrs, WindowHandle window, intptr_t lParam)
{
    WindowRect rect;
    CVisibleWindows::windowRect(window, rect);
    setInt(attrs, "x", lowSigned(lParam) + rect.left);
    setInt(attrs, "y", highSigned(lParam) + rect.top);
}

void setMouseFlags(CAttrMap& attrs, uintptr_t wParam)
{
    setInt(attrs, "is-button-l", (wParam & kLeftButton) != 0);
    setInt(attrs, "is-button-r", (wParam & kRightButton) != 0);
    setInt(attrs, "is-alt", CKeyboardState::isDown(kKeyAlt));
    setInt(attrs, "is-ctrl", (wParam & kControl) != 0);
    setInt(attrs, "is-shift", (wParam & kShift) != 0);
}

// The part of a window rectangle inside the laid-out content (the content
// size rounded half away from zero); empty when none is.
WindowRect cutToContent(const WindowRect& rect, CWindowEventTarget& target)
{
    double width = 0, height = 0;
    target.contentSize(width, height);
    return {std::max(rect.left, 0), std::max(rect.top, 0),
            std::min(rect.right, static_cast<int32_t>(std::round(width))),
            std::min(rect.bottom, static_cast<int32_t>(std::round(height)))};
}

// The paint's own rectangle comes with BeginPaint: asking for the update
// rectangle first would cost another round trip to the server under some
// systems, every frame. A context handed in with the message paints the
// update rectangle. Nothing outside the laid-out content is drawn: the
// rectangle is cut to it, and the context's clip is left alone, since the
// window keeps its context from paint to paint and a clip set once would
// still hold after the content grew.
CError* translatePaint(WindowHandle window, uintptr_t wParam, CWindowEventTarget& target)
{
    WindowRect update;
    PaintRecord record;
    const bool ownContext = wParam == 0;
    if (!ownContext && !CVisibleWindows::updateRect(window, update))
        return nullptr;
    DeviceContext context =
        ownContext ? CVisibleWindows::beginPaint(window, record) : reinterpret_cast<DeviceContext>(wParam);
    if (!context)
        return nullptr;
    if (ownContext)
        update = CVisibleWindows::paintRect(record);
    update = cutToContent(update, target);
    CError* error = nullptr;
    if (update.right > update.left && update.bottom > update.top) {
        CVisibleWindows::setOrigin(context, 0, 0);
        target.setPaintContext(context);
        CAttrMap attrs;
        setInt(attrs, "x", update.left);
        setInt(attrs, "y", update.top);
        setInt(attrs, "width", update.right - update.left);
        setInt(attrs, "height", update.bottom - update.top);
        error = passed(target.runWindowEvent(CString("paint"), &attrs));
    }
    if (ownContext)
        CVisibleWindows::endPaint(window, record);
    return error;
}

CError* translateMouseMove(WindowHandle window, uintptr_t wParam, intptr_t lParam, CWindowEventTarget& target)
{
    if (!target.isTrackingLeave()) {
        target.setTrackingLeave(true);
        CVisibleWindows::trackMouseLeave(window);
    }
    CAttrMap attrs;
    setScreenPosition(attrs, window, lParam);
    setMouseFlags(attrs, wParam);
    return passed(target.runWindowEvent(CString("mouse-move"), &attrs));
}

struct ButtonMessage {
    uint32_t message;
    int32_t button;
    bool down;
    bool doubleClick;
};

constexpr ButtonMessage kButtonMessages[] = {
    {M::kLeftDown, 'L', true, false},   {M::kLeftUp, 'L', false, false},   {M::kLeftDoubleClick, 'L', true, true},
    {M::kRightDown, 'R', true, false},  {M::kRightUp, 'R', false, false},  {M::kRightDoubleClick, 'R', true, true},
    {M::kMiddleDown, 'M', true, false}, {M::kMiddleUp, 'M', false, false}, {M::kMiddleDoubleClick, 'M', true, true},
    {M::kXDown, 'X', true, false},      {M::kXUp, 'X', false, false},      {M::kXDoubleClick, 'X', true, true},
};

const ButtonMessage* buttonMessage(uint32_t message)
{
    for (const ButtonMessage& entry : kButtonMessages)
        if (entry.message == message)
            return &entry;
    return nullptr;
}

// The extended buttons count the other way round from the system: its
// first is the framework's button 2.
void setExtendedButtonFlags(CAttrMap& attrs, uintptr_t wParam)
{
    setInt(attrs, "is-ctrl", (wParam & kControl) != 0);
    setInt(attrs, "is-shift", (wParam & kShift) != 0);
    setInt(attrs, "is-xbutton1", (wParam & kXButton2) != 0);
    setInt(attrs, "is-xbutton2", (wParam & kXButton1) != 0);
    if (highWord(wParam) == 1)
        setInt(attrs, "xbutton", 2);
    else if (highWord(wParam) == 2)
        setInt(attrs, "xbutton", 1);
}

CError* translateButton(const ButtonMessage& entry, WindowHandle window, uintptr_t wParam, intptr_t lParam,
                        CWindowEventTarget& target)
{
    const bool extended = entry.button == 'X';
    CAttrMap attrs;
    setScreenPosition(attrs, window, lParam);
    if (extended)
        setExtendedButtonFlags(attrs, wParam);
    else
        setMouseFlags(attrs, wParam);
    setInt(attrs, "button", entry.button);
    setInt(attrs, "is-button-down", entry.down);
    setInt(attrs, "is-double-click", entry.doubleClick);
    if (!extended && entry.down && focusOnClick())
        CVisibleWindows::setFocus(window);
    return passed(target.runWindowEvent(CString(extended ? "mouse-xbutton" : "mouse-button"), &attrs));
}

CError* translateWheel(uintptr_t wParam, intptr_t lParam, CWindowEventTarget& target)
{
    CAttrMap attrs;
    // A distance of 0 counts as a step toward the user.
    setInt(attrs, "delta", static_cast<int16_t>(highWord(wParam)) > 0 ? 1 : -1);
    setInt(attrs, "x", lowSigned(lParam));
    setInt(attrs, "y", highSigned(lParam));
    setMouseFlags(attrs, wParam);
    return passed(target.runWindowEvent(CString("mouse-wheel"), &attrs));
}

int32_t keyCodeOf(char16_t character, bool control)
{
    switch (character) {
    case 8:
        return KeyCode::kBackspace;
    case 9:
        return KeyCode::kTab;
    case 13:
        return KeyCode::kEnter;
    case 27:
        return KeyCode::kEscape;
    default:
        break;
    }
    // Control letters become their capitals: Ctrl+A gives 65.
    return control && character >= 1 && character <= 26 ? character + 64 : character;
}

// The characters of a key: ToUnicode's, or the code of a key that gives
// none; 0 for no event (a dead key, or an unknown key without a character).
int keyCharacters(uint32_t message, uintptr_t wParam, intptr_t lParam, char16_t* characters, int capacity)
{
    uint8_t states[CKeyboardState::kKeyCount] = {};
    CKeyboardState::keyboardState(states);
    // The key's own scan code, with the release bit for a key-up: a zero
    // scan code makes the system lose a pending dead key's accent.
    uint32_t scanCode = static_cast<uint32_t>((lParam >> 16) & 0xFF);
    if (message == M::kHookKeyUp)
        scanCode |= 0x8000;
    const auto virtualKey = static_cast<uint32_t>(wParam);
    const int count = CKeyboardState::toUnicode(virtualKey, scanCode, states, characters, capacity, 0);
    if (count != 0)
        return count < 0 ? 0 : std::min(count, capacity);
    for (const auto& entry : kKeyCodes)
        if (entry.virtualKey == virtualKey) {
            characters[0] = static_cast<char16_t>(entry.code);
            return 1;
        }
    return 0;
}

CError* translateKey(uint32_t message, uintptr_t wParam, intptr_t lParam, CWindowEventTarget& target)
{
    char16_t characters[8];
    const int count = keyCharacters(message, wParam, lParam, characters, 8);
    const bool alt = CKeyboardState::isDown(kKeyAlt);
    const bool control = CKeyboardState::isDown(kKeyControl);
    const bool shift = CKeyboardState::isDown(kKeyShift);
    const CString name(message == M::kHookKeyDown ? "key-press" : "key-release");
    for (int index = 0; index < count; ++index) {
        CAttrMap attrs;
        setInt(attrs, "is-alt", alt);
        setInt(attrs, "is-ctrl", control);
        setInt(attrs, "is-shift", shift);
        setInt(attrs, "keycode", keyCodeOf(characters[index], control));
        if (CError* error = target.runWindowEvent(name, &attrs))
            return passed(error);
    }
    return nullptr;
}

CError* translateActivateApp(uintptr_t wParam, CWindowEventTarget& target)
{
    if (wParam != 0)
        return nullptr;
    CWindowEventTarget* popup = target.popupWindow();
    return popup ? runPlain(*popup, "close-window") : nullptr;
}

CError* translateFocusLoss(uintptr_t wParam, CWindowEventTarget& target)
{
    if (target.keepsFocusWith(reinterpret_cast<WindowHandle>(wParam)))
        return nullptr;
    return runPlain(target, "focus-lost");
}

// The capture went to another window, or was taken away (a host dialog,
// Alt+Tab): a held button's gesture ends. The renderer's own release of the
// capture arrives here too, after it has let the button go, and changes
// nothing.
CError* translateCaptureLoss(WindowHandle window, intptr_t lParam, CWindowEventTarget& target)
{
    if (reinterpret_cast<WindowHandle>(lParam) == window)
        return nullptr;
    return runPlain(target, "mouse-button-reset");
}

// Every other message: the default processing, with its result.
CError* translateOther(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t& result)
{
    result = CWindowSystem::defaultProcedure(window, message, wParam, lParam);
    return nullptr;
}

} // namespace

CError* translateWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                               CWindowEventTarget& target, intptr_t& result)
{
    if (const ButtonMessage* button = buttonMessage(message))
        return translateButton(*button, window, wParam, lParam, target);
    switch (message) {
    case M::kActivate:
        return runPlain(target, (wParam & 0xFFFF) != 0 ? "activate-window" : "deactivate-window");
    case M::kKillFocus:
        return translateFocusLoss(wParam, target);
    case M::kPaint:
        return translatePaint(window, wParam, target);
    case M::kClose:
        return runPlain(target, "close-app");
    case M::kActivateApp:
        return translateActivateApp(wParam, target);
    case M::kMouseMove:
        return translateMouseMove(window, wParam, lParam, target);
    case M::kWheel:
        return translateWheel(wParam, lParam, target);
    case M::kCaptureChanged:
        return translateCaptureLoss(window, lParam, target);
    case M::kMouseLeave:
        target.setTrackingLeave(false);
        return runPlain(target, "mouse-exit");
    case M::kHookKeyDown:
    case M::kHookKeyUp:
        return translateKey(message, wParam, lParam, target);
    default:
        return translateOther(window, message, wParam, lParam, result);
    }
}

} // namespace zul
