// Keys and the key focus: the keys the keyboard hook sends to a window go to
// the view that holds the key focus, wherever it is, after Ctrl and Shift
// combinations have become the editing shortcuts' own codes.
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "UI/KeyCodes.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Windows/CWindowRenderer.h"

namespace zul {

namespace {

using namespace KeyCode;

bool isLetter(int32_t code)
{
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

// Windows reports AltGr as Ctrl+Alt, so the characters of many layouts
// ('@', '\', '{', the euro sign) come with both held. A character that the
// layout gave for the combination is typed text, not a shortcut; letters
// stay shortcuts, as no layout puts a plain letter on AltGr and a Ctrl
// letter arrives as its capital.
bool isAltGrCharacter(int32_t code)
{
    const bool ownCode = code >= kFirstOwnCode && code <= kLastOwnCode;
    return code >= 0x20 && code != 0x7F && !ownCode && !isLetter(code);
}

// With Ctrl held only the editing shortcuts reach a view.
int32_t controlShortcut(int32_t code)
{
    switch (code) {
    case 'A':
    case 'a':
        return kSelectAll;
    case 'X':
    case 'x':
        return kCut;
    case 'C':
    case 'c':
    case kInsert:
        return kCopy;
    case 'V':
    case 'v':
        return kPaste;
    case 'Z':
    case 'z':
        return kUndo;
    case 'Y':
    case 'y':
        return kRedo;
    default:
        return 0;
    }
}

int32_t shortcutCode(bool alt, bool ctrl, bool shift, int32_t code)
{
    if (ctrl && !(alt && isAltGrCharacter(code)))
        code = controlShortcut(code);
    if (shift && code == kInsert)
        code = kPaste;
    if (shift && code == kUndo)
        code = kRedo;
    return code;
}

} // namespace

CError* CWindowRenderer::onKeyPress(CAttrMap& attrs)
{
    return ZUL_ERROR_PASS(handleKey(attrs, true), fullName());
}

CError* CWindowRenderer::onKeyRelease(CAttrMap& attrs)
{
    return ZUL_ERROR_PASS(handleKey(attrs, false), fullName());
}

// Keys for a window under a modal window are dropped, but the modifiers
// they carry are noted all the same.
CError* CWindowRenderer::handleKey(CAttrMap& attrs, bool isPress)
{
    CWindowSharedData* shared = m_windowSharedData.resolve();
    if (shared)
        shared->pointer().updateFromKeyEvent(attrs);
    if (isInputBlocked(true) || !shared)
        return nullptr;
    return routeKey(*shared, attrs, isPress);
}

CError* CWindowRenderer::routeKey(CWindowSharedData& shared, CAttrMap& attrs, bool isPress)
{
    const bool alt = attrs.boolAt("is-alt");
    const bool shift = attrs.boolAt("is-shift");
    const int32_t typed = attrs.intAt("keycode");
    // The key state the hook reads does not have the Ctrl key down yet
    // while its own press is delivered; Ctrl alone gives no key.
    const bool ctrl = attrs.boolAt("is-ctrl") || typed == kControl;
    const int32_t code = shortcutCode(alt, ctrl, shift, typed);
    if (code == 0 || code == kReservedFirst || code == kReservedLast)
        return nullptr;
    // The focus view may lie in another window of the editor.
    CView* focused = shared.keyFocusView();
    if (!focused || focused->isDisabled())
        return nullptr;
    CAttrMap key;
    key.findOrInsert("is-alt")->setInt(alt);
    key.findOrInsert("is-ctrl")->setInt(ctrl);
    key.findOrInsert("is-shift")->setInt(shift);
    key.findOrInsert("keycode")->setInt(code);
    return focused->runEvent(CString(isPress ? "key-press" : "key-release"), key);
}

// An empty or unknown name, or an object that is no view, takes the focus
// away from every view.
CError* CWindowRenderer::onChangeKeyFocus(CAttrMap& attrs)
{
    CWindowSharedData* shared = m_windowSharedData.resolve();
    if (!shared)
        return nullptr;
    const CString name = attrs.textAt("key-focus-view");
    CView* view = name.isEmpty() ? nullptr : dynamic_cast<CView*>(findObject(name));
    return ZUL_ERROR_PASS(shared->setKeyFocusView(this, view, attrs.boolAt("is-tab")), fullName());
}

} // namespace zul
