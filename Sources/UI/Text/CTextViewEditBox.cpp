// The in-place edit box of a text view: made at the layout pass after a
// request, focused with its text selected, and its text taken back into the
// edited paragraph when it loses the key focus.
#include "UI/Text/CTextView.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Text/CTextWrapper.h"

namespace zul {

namespace {

constexpr int32_t kEditBoxZIndexStep = 10000;

// Listening, unlistening, focusing and reading the typed text all go through this path, so the
// popup needs a child named "readout" that holds the text.
CString readoutPathOf(const CString& editBoxPath)
{
    CString path(editBoxPath);
    path.append(".readout");
    return path;
}

} // namespace

// Lengths in the set are unscaled, as the description writes them: the
// left inner border is divided by the UI scale like the paragraph's top.
void CTextView::fillEditBoxAttrs(CAttrMap& attrs)
{
    const CTextParagraph& paragraph = wrapper->getParagraph(editedParagraph);
    CString keyboard = getAttrStringCopy(CString("virtual-keyboard-tag"));
    if (keyboard.isEmpty())
        keyboard = CString("ui:virtual-keyboard");
    attrs.findOrInsert("accept-chars")->setFromCString(getAttrStringCopy(CString("accept-chars")));
    attrs.findOrInsert("virtual-keyboard-tag")->setFromCString(keyboard);
    attrs.findOrInsert("max-paragraph-length")->setInt(maxParagraphLength);
    attrs.findOrInsert("placement")->setFromCString(getAttrStringCopy(CString("editbox-placement"), CString("match")));
    attrs.findOrInsert("placement-match")->setFromCString(fullName());
    attrs.findOrInsert("readout-placement")
        ->setFromCString(getAttrStringCopy(CString("editbox-readout-placement"), CString("match")));
    attrs.findOrInsert("readout-placement-match")->setFromCString(fullName());
    attrs.findOrInsert("tab-group")->setFromCString(getAttrStringCopy(CString("tab-group")));
    attrs.findOrInsert("text-alignment")
        ->setFromCString(getAttrStringCopy(CString("text-alignment"), CString("center")));
    attrs.findOrInsert("temp-editbox-owner")->setFromCString(fullName());
    // An empty paragraph is passed as one space, which handBack trims off again.
    attrs.findOrInsert("title")->setFromCString(paragraph.text.isEmpty() ? CString(" ") : paragraph.text);
    attrs.findOrInsert("z-index")->setInt(zIndex + kEditBoxZIndexStep);
    const bool full = getAttrBool(CString("is-editbox-full"), true);
    attrs.findOrInsert("width")->setFromChars(full ? "100%" : "compact");
    attrs.findOrInsert("height")->setFromChars(full ? "100%" : "compact");
    // A full box is done here; only a compact one needs borders to place it over the paragraph.
    if (full)
        return;
    const double scale = uiScale();
    const double left = area ? area->value(CViewArea::kInnerLeft) : 0.0;
    CString border("L");
    // With a UI scale of 2, an inner left of 30 and a paragraph top of 80 become 15 and 40.
    border.append(CString::fromDouble(left / scale, 4));
    border.append(" T");
    border.append(CString::fromDouble(paragraph.top / scale, 4));
    attrs.findOrInsert("outer-border")->setFromCString(border);
    const CString innerBorder = getAttrStringCopy(CString("editbox-inner-border"));
    if (!innerBorder.isEmpty())
        attrs.findOrInsert("inner-border")->setFromCString(innerBorder);
}

// A new request while a box is open keeps what was typed there: it is
// handed back before the box goes.
CError* CTextView::handBackOpenEditBox()
{
    auto* readout = editBoxPath.isEmpty() ? nullptr : dynamic_cast<CTextView*>(findObject(readoutPathOf(editBoxPath)));
    if (!readout || !readout->wrapper)
        return nullptr;
    // The text is copied out first because closeEditBox releases the box that holds it.
    const CString typed = readout->wrapper->getParagraph(0).text;
    const int32_t paragraph = handBackParagraph;
    closeEditBox();
    return ZUL_ERROR_PASS(handBack(typed, paragraph), fullName());
}

CError* CTextView::createEditBox()
{
    if (!wrapper)
        return nullptr;
    // Handing text back and moving the focus can end in this view's destruction. The guard is
    // checked after each before members are touched again, and their errors are passed on with
    // guard.context in place of fullName().
    LifeGuard guard(*this);
    if (CError* error = handBackOpenEditBox())
        return ZUL_ERROR_PASS(error, guard.context);
    if (guard.isViewDestroyed)
        return nullptr;
    // Needed even after the hand-back, which returns without closing anything when it finds no
    // readout with a wrapper.
    closeEditBox();
    // A requested paragraph wins; a negative request falls back to the selected one. It is set
    // before fillEditBoxAttrs, which reads it, and keeps draw from painting that paragraph under
    // the box.
    editedParagraph = pendingEditParagraph >= 0 ? pendingEditParagraph : wrapper->selectedParagraph;
    CAttrMap attrs;
    fillEditBoxAttrs(attrs);
    CObject* box = nullptr;
    if (CError* error = createChild(box, getAttrStringCopy(CString("editbox-popup-tag")), CString("temp-editbox"), true,
                                    &attrs, nullptr))
        return ZUL_ERROR_PASS(error, fullName());
    if (!box)
        return nullptr;
    editBoxPath = box->fullName();
    // Kept apart from editedParagraph, which closeEditBox resets to -1 before the text is handed
    // back.
    handBackParagraph = editedParagraph;
    const CString readout = readoutPathOf(editBoxPath);
    listenObject(readout, CString("editbox-text-changed"), CString("editbox-text-changed"));
    if (CError* error = requestKeyFocus(readout, true))
        return ZUL_ERROR_PASS(error, guard.context);
    if (guard.isViewDestroyed)
        return nullptr;
    wrapper->trackPointer(-1, -1, false);
    invalidate();
    return nullptr;
}

void CTextView::closeEditBox()
{
    // The box is kept by path and looked up again, so one that is already gone is skipped while
    // the members are still reset.
    if (!editBoxPath.isEmpty()) {
        if (CObject* box = findObject(editBoxPath)) {
            unlistenObject(readoutPathOf(editBoxPath), CString("editbox-text-changed"));
            box->releaseBridged();
        }
    }
    editBoxPath = CString();
    editedParagraph = -1;
    invalidate();
}

// The text goes into the paragraph that was edited, which need not be the
// selected one any more.
CError* CTextView::handBack(const CString& typed, int32_t paragraph)
{
    CString text = typed.trim();
    if (text.isEmpty())
        text = getAttrStringCopy(CString("editbox-empty-value")).trim();
    // The paragraph may have gone while the box was open, or be -1 after an earlier event; the
    // text is then dropped.
    if (paragraph < 0 || paragraph >= wrapper->paragraphCount())
        return nullptr;
    // Both sides are trimmed, so " 12 " against "12" counts as unchanged: nothing is committed and
    // no event is sent.
    if (text == wrapper->getParagraph(paragraph).text.trim())
        return nullptr;
    LifeGuard guard(*this);
    wrapper->updateParagraphText(paragraph, text);
    if (CError* error = updateCompactSize())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = commitText())
        return ZUL_ERROR_PASS(error, guard.context);
    if (guard.isViewDestroyed)
        return nullptr;
    invalidate();
    if (CError* error = updateScroller())
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(sendEvent(CString("paragraph-text-changed"), false), fullName());
}

CError* CTextView::onEditboxTextChanged(CAttrMap& attrs)
{
    if (!wrapper)
        return nullptr;
    isNextClickIgnored = 1;
    // The index is taken and cleared before the box closes, so a repeated event finds -1 and
    // handBack ignores it.
    const int32_t paragraph = handBackParagraph;
    handBackParagraph = -1;
    closeEditBox();
    // A cancelled edit has closed the box by now but leaves the paragraph's text alone; the next
    // click is marked as ignored in both cases.
    if (attrs.boolAt("is-cancelled"))
        return nullptr;
    return ZUL_ERROR_PASS(handBack(attrs.textAt("text"), paragraph), fullName());
}

} // namespace zul
