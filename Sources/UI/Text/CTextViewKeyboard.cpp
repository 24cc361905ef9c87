// The on-screen keyboard of a text view: opened as the view's pop-up after
// it gains the key focus, one per window, its keys turned into key presses.
#include "UI/Text/CTextView.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "UI/KeyCodes.h"

namespace zul {

namespace {

struct NamedKey {
    const char* text;
    int32_t code;
};

// Captions that stand for a key and not for a character. They are compared whole, so "Tab" is the
// Tab key while "T" falls through to the character branch.
const NamedKey kNamedKeys[] = {
    {"OK", KeyCode::kEnter},
    {"Cancel", KeyCode::kEscape},
    {"Bkspace", KeyCode::kBackspace},
    {"Tab", KeyCode::kTab},
};

} // namespace

CError* CTextView::openVirtualKeyboard()
{
    CObject* window = findWindowRenderer();
    // The window remembers the name of the last keyboard opened by any of its views. Closing that
    // one first keeps a single keyboard per window.
    const CString last = window ? window->getAttrStringCopy(CString("last-virtual-keyboard")) : CString();
    if (CObject* open = last.isEmpty() ? nullptr : findObject(last)) {
        if (CError* error = open->runEvent(CString("close-window")))
            return ZUL_ERROR_PASS(error, fullName());
    }
    CAttrMap attrs;
    attrs.findOrInsert("popup-tag")->setFromCString(getAttrStringCopy(CString("virtual-keyboard-tag")));
    attrs.findOrInsert("is-popup-toggle-always-create")->setInt(1);
    attrs.findOrInsert("window-alignment")->setFromChars("bottom-local-center");
    if (CError* error = runEvent(CString("popup-toggle"), attrs))
        return ZUL_ERROR_PASS(error, fullName());
    // Looked up afresh, because the events above run other code and the earlier pointer may no
    // longer hold.
    window = findWindowRenderer();
    if (!window)
        return nullptr;
    return ZUL_ERROR_PASS(window->setAttrString(CString("last-virtual-keyboard"), popupName, true), fullName());
}

CError* CTextView::onVirtualKeyboardPress(CAttrMap& attrs)
{
    const CString key = attrs.textAt("key");
    if (key.isEmpty())
        return nullptr;
    CObject* capsButton = findObject(attrs.textAt("caps-button"));
    const bool caps =
        capsButton && capsButton->hasAttr(CString("is-active")) && capsButton->getAttrBool(CString("is-active"), false);
    int32_t code = -1;
    for (const NamedKey& named : kNamedKeys) {
        if (key == named.text)
            code = named.code;
    }
    // CAPS flips the button's is-active attribute and sends no key press; the state lives in the
    // button, not in this view.
    if (key == "CAPS") {
        if (!capsButton || capsButton->isReadOnly())
            return nullptr;
        return ZUL_ERROR_PASS(capsButton->setAttrInt(CString("is-active"), caps ? 0 : 1, true), fullName());
    }
    if (code < 0) {
        // The first character of the caption is the key. Capitals become small letters while caps
        // is off: 'A' is 65, and 65 + 32 = 97 is 'a'. Digits and signs stay as they are.
        code = static_cast<int32_t>(key.at(0));
        if (!caps && code >= 'A' && code <= 'Z')
            code += 32;
    }
    CAttrMap press;
    press.findOrInsert("is-ctrl")->setInt(0);
    // Shift is reported as up even for a capital, because the case is already in the code.
    press.findOrInsert("is-shift")->setInt(0);
    press.findOrInsert("keycode")->setInt(code);
    return ZUL_ERROR_PASS(runEvent(CString("key-press"), press), fullName());
}

} // namespace zul
