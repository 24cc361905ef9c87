// The text view's answers to the window's input: focus and blur, keys, the
// pointer, the wheel, the clipboard messages and the caret blink.
#include "UI/Text/CTextView.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CSystem.h"
#include "UI/KeyCodes.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CDynList.h"
#include "UI/Params/CValueList.h"
#include "UI/Text/CTextLine.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Views/CGlobalSettings.h"
#include "UI/Views/CRenderClock.h"
#include "UI/Views/ViewLog.h"
#include "UI/Windows/CWindowRenderer.h"

namespace zul {

namespace {

// The window renderer's caret timer, below the root view.
const char* const kCursorTimerPath = ".window-renderer.cursor-timer";
// How long after the keyboard's window opens a "focus-lost" keeps the focus.
constexpr double kVirtualKeyboardGuardSeconds = 0.2;
// Interval of the timer that rearmEditBoxTimer creates: the wait between a second click on the
// selected paragraph and the edit request made in onEditboxTimer.
constexpr double kEditBoxTimerSeconds = 0.5;

// Stops at the first character that is not a line break and that the wrapper accepts. Line breaks
// alone do not count: "\r\n" gives false, "\r\na" gives true if 'a' is accepted. An empty text
// skips the loop and gives false.
bool hasPastableText(const CString& text, const CTextWrapper& wrapper)
{
    for (int32_t i = 0; i < text.length(); ++i) {
        const uint32_t code = text.at(i);
        if (code != '\r' && code != '\n' && wrapper.isAccepted(code))
            return true;
    }
    return false;
}

} // namespace

// ---- the window

CObject* CTextView::findWindowRenderer()
{
    // The path is read from the root view's attribute on every call, so no pointer to the window
    // is kept. Null comes back without a root view, without a path or when the lookup fails;
    // callers have to test for it.
    const CString window = rootView ? rootView->getAttrStringCopy(CString("window")) : CString();
    return window.isEmpty() ? nullptr : findObject(window);
}

void CTextView::setFocusLostGuard(double time)
{
    // The cast passes null through, so a window that is not found, or an object of another type,
    // leaves the guard time as it was without an error.
    if (auto* renderer = dynamic_cast<CWindowRenderer*>(findWindowRenderer()))
        renderer->focusLostGuardTime = time;
}

bool CTextView::isShowVirtualKeyboard()
{
    // The view's own permission is tested first; the global setting has the last word, and a
    // missing settings object counts as no.
    if (!isVirtualKeyboardAllowed)
        return false;
    CGlobalSettings* settings = globalSettings.getTarget();
    return settings && settings->isShowVirtualKeyboard();
}

// Asks the window to move the key focus by an event instead of changing hasFocus here; onFocus and
// onBlur do that. An empty viewName, as the Enter key passes, names no view to receive the focus.
// A missing window is logged and is not an error for the caller.
CError* CTextView::requestKeyFocus(const CString& viewName, bool isTab)
{
    CObject* renderer = findWindowRenderer();
    if (!renderer) {
        writeObjectLogLine(CString("Window renderer not found: the key focus stays"), *this);
        return nullptr;
    }
    CAttrMap attrs;
    attrs.findOrInsert("key-focus-view")->setFromCString(viewName);
    attrs.findOrInsert("is-tab")->setInt(isTab ? 1 : 0);
    return ZUL_ERROR_PASS(renderer->runEvent(CString("change-key-focus"), attrs), fullName());
}

// ---- focus

CError* CTextView::onFocus(CAttrMap& attrs)
{
    // A view without a wrapper has no text to edit: its focus commands run, but hasFocus and the
    // saved texts stay untouched.
    if (!wrapper)
        return ZUL_ERROR_PASS(runCommands(CString("focus"), nullptr), fullName());
    hasFocus = 1;
    // The texts are copied before any key can change them. onBlur goes back to them after Escape,
    // by way of restoreFocusText.
    focusText = wrapper->getParagraph(0).text;
    focusParagraphs.clear();
    for (int32_t p = 0; p < wrapper->paragraphCount(); ++p)
        focusParagraphs.add(wrapper->getParagraph(p).text);
    const CObject* root = rootView ? static_cast<CObject*>(rootView) : this;
    // The caret blinks by the window's shared timer, and the view listens to it just while it has
    // the focus. onBlur has to build the same path to undo this.
    listenObject(root->resolveFullName(CString(kCursorTimerPath)), CString("tick"), CString("cursor-timer"));
    if (area) {
        if (CError* error = area->update())
            return ZUL_ERROR_PASS(error, fullName());
    }
    // Arriving by Tab sets the first argument alone, while the select-all option sets both.
    wrapper->showCaret(isSelectAllOnFocus || attrs.boolAt("is-tab"), isSelectAllOnFocus);
    if (isShowVirtualKeyboard()) {
        // The keyboard is not opened here. The flag waits for handleViewAreaUpdate, which clears
        // it and calls openVirtualKeyboard; the forced area update below brings that pass about.
        isVirtualKeyboardRequested = 1;
        setFocusLostGuard(CRenderClock::now() + kVirtualKeyboardGuardSeconds);
        if (area)
            area->forceAreaUpdate();
    }
    return ZUL_ERROR_PASS(runCommands(CString("focus"), nullptr), fullName());
}

// The title handler keeps one paragraph; a view that had more at focus
// time gets them all back, so Escape loses nothing of a longer text.
CError* CTextView::restoreFocusText()
{
    // For a view that had one paragraph, setting the title is the whole restore. With three
    // paragraphs at focus time the code goes on, empties the wrapper and adds the three saved
    // texts in order.
    if (CError* error = setAttrString(CString("title"), focusText, true))
        return ZUL_ERROR_PASS(error, fullName());
    if (focusParagraphs.count() < 2)
        return nullptr;
    // Drops the paragraph the title handler has just set; without this the first text would stand
    // there twice.
    wrapper->clear();
    for (const CString* text : focusParagraphs)
        wrapper->addParagraph(*text);
    if (CError* error = updateCompactSize())
        return ZUL_ERROR_PASS(error, fullName());
    invalidate();
    return nullptr;
}

CError* CTextView::onBlur()
{
    if (!wrapper)
        return ZUL_ERROR_PASS(runCommands(CString("blur"), nullptr), fullName());
    // The events and commands below run code of other objects, which may destroy this view. After
    // such a call isViewDestroyed is tested before a member is touched, and errors take
    // guard.context, since fullName() would read the view itself.
    LifeGuard guard(*this);
    if (isShowVirtualKeyboard()) {
        // The keyboard was opened through this same event with a tag and an alignment; here it is
        // sent bare, while the view still counts as focused.
        if (CError* error = runEvent(CString("popup-toggle")))
            return ZUL_ERROR_PASS(error, fullName());
        if (guard.isViewDestroyed)
            return nullptr;
    }
    wrapper->hideCaret();
    hasFocus = 0;
    const CObject* root = rootView ? static_cast<CObject*>(rootView) : this;
    unlistenObject(root->resolveFullName(CString(kCursorTimerPath)), CString("tick"));
    // Kept in a local because the blur commands run before it is needed. It decides between
    // restore and commit, and is reported in the event at the end.
    const bool cancelled = wrapper->escapePressed;
    if (CError* error = runCommands(CString("blur"), nullptr))
        return ZUL_ERROR_PASS(error, guard.context);
    if (guard.isViewDestroyed)
        return nullptr;
    if (CError* error = cancelled ? restoreFocusText() : commitText())
        return ZUL_ERROR_PASS(error, guard.context);
    if (guard.isViewDestroyed)
        return nullptr;
    // Built after the restore or commit, so the event carries the settled text: after Escape the
    // one from focus time, with is-cancelled 1. Further paragraphs are not reported.
    CAttrMap event;
    event.findOrInsert("text")->setFromCString(wrapper->getParagraph(0).text);
    event.findOrInsert("is-cancelled")->setInt(cancelled ? 1 : 0);
    return ZUL_ERROR_PASS(sendEvent(CString("editbox-text-changed"), event, false), guard.context);
}

// ---- keys

CError* CTextView::onKeyPress(CAttrMap& attrs)
{
    if (!wrapper)
        return nullptr;
    const int32_t code = attrs.intAt("keycode");
    const bool ctrl = attrs.boolAt("is-ctrl");
    const bool shift = attrs.boolAt("is-shift");
    // Enter does not reach the wrapper in such a view: it gives the focus up by asking for an
    // empty view name. Without isAcceptEnter it is handled like other keys below.
    if (isAcceptEnter && code == KeyCode::kEnter)
        return ZUL_ERROR_PASS(requestKeyFocus(CString(), false), fullName());
    // Tab moves through the tab group, backwards with Shift. Ctrl+Tab falls through to the
    // wrapper.
    if (code == KeyCode::kTab && !ctrl)
        return ZUL_ERROR_PASS(moveTabFocus(shift), fullName());
    bool leave = false;
    // The wrapper edits the text and sets leave when the key asks to quit the field. The size is
    // updated before leave is looked at, because the key may have changed the text.
    wrapper->handleKey(code, ctrl, shift, leave);
    if (CError* error = updateCompactSize())
        return ZUL_ERROR_PASS(error, fullName());
    if (!leave)
        return nullptr;
    // Escape: the window takes the focus away now, and the blur restores.
    setFocusLostGuard(0);
    return ZUL_ERROR_PASS(sendFocusLost(), fullName());
}

// ---- the tab group

// A missing member is a fault of the description and is logged; hidden and
// disabled members are passed over quietly.
CTextView* CTextView::tabCandidate(const CString& name, const CTextView& owner)
{
    auto* view = dynamic_cast<CTextView*>(findObject(name));
    if (!view) {
        CString line("Tab group member not found: ");
        line.append(name);
        writeObjectLogLine(line, *this);
        return nullptr;
    }
    // Both the owner and this view are passed over. When a temporary edit box acts for its owner
    // they are two different views, and picking either would bring the focus back to where it
    // started.
    if (view == &owner || view == this || !view->area || !view->area->isVisible() || view->isDisabled())
        return nullptr;
    return view;
}

CError* CTextView::moveTabFocus(bool isBackward)
{
    CTextView* owner = this;
    // A temporary edit box has no place in a tab group of its own, so the search starts from the
    // view it edits for. If that view is not found, this one stands in.
    if (hasAttr(CString("temp-editbox-owner"))) {
        if (auto* named = dynamic_cast<CTextView*>(findObject(getAttrStringCopy(CString("temp-editbox-owner")))))
            owner = named;
    }
    CValueList* list = owner->tabGroupPath.isEmpty() ? nullptr : owner->findTabGroupList();
    if (!list || list->texts().count() < 2)
        return nullptr;
    const CStringList names(list->texts());
    const int32_t count = names.count();
    int32_t i = 0;
    // The starting place is found by comparing full names, so the group has to list its members by
    // full name. A view missing from its own group moves nowhere.
    while (i < count && *names[i] != owner->fullName())
        ++i;
    if (i == count)
        return nullptr;
    const int32_t step = isBackward ? -1 : 1;
    // The bound ends the search when no member can take the focus; otherwise the loop would run
    // round the group forever.
    for (int32_t n = 0; n < 2 * count; ++n) {
        // Adding count keeps the left side from going negative on a backward step. With 4 members,
        // going back from 0 gives (0 - 1 + 4) % 4 = 3, and going forward from 3 gives (3 + 1 + 4)
        // % 4 = 0.
        i = (i + step + count) % count;
        CTextView* candidate = tabCandidate(*names[i], *owner);
        if (!candidate)
            continue;
        // A member that is edited through an edit box does not take the key focus itself. It gets
        // an edit request for paragraph 0, with its can-rename event asked first.
        if (candidate->isEditboxOnDblclick || candidate->isEditboxOnSingleclick)
            return ZUL_ERROR_PASS(candidate->editParagraph(0, true), fullName());
        return ZUL_ERROR_PASS(requestKeyFocus(candidate->fullName(), true), fullName());
    }
    return nullptr;
}

// ---- the pointer

CError* CTextView::onMouseEnter()
{
    if (CError* error = setState(CString("hover"), false))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(runCommands(CString("mouse-enter"), nullptr), fullName());
}

// A hovered index past the paragraphs (they were replaced) counts as none.
int32_t CTextView::hoveredParagraph()
{
    // The layout is brought up to date before the index is checked against the paragraphs. There
    // is no null test: callers make sure of the wrapper first.
    wrapper->updateLayout();
    if (wrapper->hoveredParagraph >= wrapper->paragraphCount())
        wrapper->hoveredParagraph = -1;
    return wrapper->hoveredParagraph;
}

CError* CTextView::onMouseMove(CAttrMap& attrs)
{
    if (wrapper) {
        // Read through hoveredParagraph() both before and after the tracking, so an outdated index
        // counts as -1 in the comparison and not as a paragraph of its own.
        const int32_t before = hoveredParagraph();
        wrapper->trackPointer(attrs.doubleAt("x"), attrs.doubleAt("y"), attrs.boolAt("is-button-l"));
        // Moving on to another paragraph restarts the window's wait for an automatic click; moving
        // within one paragraph leaves it running.
        if (hoveredParagraph() != before) {
            if (CObject* renderer = findWindowRenderer()) {
                if (CError* error = renderer->runEvent(CString("reset-auto-click")))
                    return ZUL_ERROR_PASS(error, fullName());
            }
        }
    }
    return ZUL_ERROR_PASS(runCommands(CString("mouse-move"), &attrs), fullName());
}

CError* CTextView::onMousePress(CAttrMap& attrs)
{
    if (!wrapper)
        return ZUL_ERROR_PASS(runCommands(CString("mouse-press"), &attrs), fullName());
    // An edit request may run another object's event, and the double click sends one too, so
    // either can destroy this view before pressAt is reached.
    LifeGuard guard(*this);
    const double x = attrs.doubleAt("x");
    const double y = attrs.doubleAt("y");
    const bool isDouble = attrs.boolAt("is-double-click");
    if (wrapper->isReadOnly) {
        // The press flagged as a double click is excluded here, so one press cannot ask for the
        // edit box in both this branch and the next.
        if (isEditboxOnSingleclick && !isDouble) {
            if (CError* error = editParagraph(0, true))
                return ZUL_ERROR_PASS(error, guard.context);
        }
        if (isDouble && !wrapper->isDisabledAt(x, y)) {
            CError* error = nullptr;
            if (isEditboxOnDblclick) {
                // The paragraph under the double click is the one edited.
                const CTextLine* line = wrapper->getLineAt(y, false);
                // A double click where no line is found edits paragraph 0.
                error = editParagraph(line ? line->paragraph : 0, true);
            } else {
                // The button release that ends this double click would look like a second click on
                // the selected paragraph. The flag makes rearmEditBoxTimer swallow it, so no edit
                // box follows.
                isNextClickIgnored = 1;
                error = sendEvent(CString("paragraph-dbl-clicked"), false);
            }
            if (error)
                return ZUL_ERROR_PASS(error, guard.context);
        }
        if (guard.isViewDestroyed)
            return nullptr;
    }
    wrapper->pressAt(x, y, isDouble);
    return ZUL_ERROR_PASS(runCommands(CString("mouse-press"), &attrs), fullName());
}

bool CTextView::isCancelClick(int32_t paragraph)
{
    if (!getAttrBool(CString("is-selected-paragraph-click-cancels"), false))
        return false;
    // In a dynamic list an item with a sub-list does not cancel, since a click on it is there to
    // open that list; -1 means it has none. Without a dynamic list any paragraph qualifies.
    return !textSourceList || textSourceList->getChildListId(textSourceListId, paragraph) == -1;
}

void CTextView::releaseEditBoxTimer()
{
    if (!editBoxTimer)
        return;
    // Listening ends while the timer still exists, because its full name is needed for that.
    // Clearing the pointer last makes a repeated call do nothing.
    unlistenObject(editBoxTimer->fullName(), CString("tick"));
    editBoxTimer->releaseBridged();
    editBoxTimer = nullptr;
}

// A second click on the selected paragraph arms the timer; any release
// first kills the one armed before.
CError* CTextView::rearmEditBoxTimer(bool sameClick)
{
    // Done ahead of the tests below, so a click that arms nothing, or an ignored one, still stops
    // a pending edit.
    releaseEditBoxTimer();
    // The flag is used up by one release, the one that ends a double click; the next click counts
    // normally.
    if (isNextClickIgnored) {
        isNextClickIgnored = 0;
        return nullptr;
    }
    if (!sameClick || !isEditboxOnClick)
        return nullptr;
    CAttrMap timerAttrs;
    timerAttrs.findOrInsert("interval")->setDouble(kEditBoxTimerSeconds);
    CObject* timer = nullptr;
    if (CError* error = createChild(timer, getAttrStringCopy(CString("timer-tag")), CString("editbox-timer"), true,
                                    &timerAttrs, nullptr))
        return ZUL_ERROR_PASS(error, fullName());
    // Stored so that releaseEditBoxTimer can find it later. It may be null even without an error,
    // in which case there is nothing to listen to.
    editBoxTimer = timer;
    if (timer)
        listenObject(timer->fullName(), CString("tick"), CString("editbox-timer"));
    return nullptr;
}

CError* CTextView::onMouseRelease(CAttrMap& attrs)
{
    if (!wrapper)
        return ZUL_ERROR_PASS(runCommands(CString("mouse-release"), &attrs), fullName());
    const double x = attrs.doubleAt("x");
    const double y = attrs.doubleAt("y");
    // A release over a disabled paragraph ends here: the selection stays and the mouse-release
    // commands do not run.
    if (wrapper->isDisabledAt(x, y))
        return nullptr;
    LifeGuard guard(*this);
    const int32_t before = wrapper->selectedParagraph;
    wrapper->releaseAt(x, y);
    const int32_t after = wrapper->selectedParagraph;
    const int32_t hovered = hoveredParagraph();
    // True for a click on what was already selected. With paragraph 2 selected before and after
    // and the pointer on an enabled paragraph it holds; with nothing selected (-1) or the pointer
    // over no paragraph (hovered -1) it does not.
    const bool sameClick = after == before && after >= 0 && hovered >= 0 && !wrapper->getParagraph(hovered).isDisabled;
    // Listeners hear of the new selection before the choice is delivered. Either step may close
    // the pop-up and with it this view, hence the two tests of the guard.
    if (after != before) {
        if (CError* error = sendEvent(CString("selected-paragraph-changed"), false))
            return ZUL_ERROR_PASS(error, guard.context);
        if (guard.isViewDestroyed)
            return nullptr;
        if (CError* error = deliverChoice(after))
            return ZUL_ERROR_PASS(error, guard.context);
        if (guard.isViewDestroyed)
            return nullptr;
    }
    if (sameClick && isCancelClick(after)) {
        if (CError* error = runEvent(CString("close-window")))
            return ZUL_ERROR_PASS(error, guard.context);
        if (guard.isViewDestroyed)
            return nullptr;
    }
    // Called for every release that gets this far, also when sameClick is false, because it must
    // stop the timer of an earlier click.
    if (CError* error = rearmEditBoxTimer(sameClick))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(runCommands(CString("mouse-release"), &attrs), fullName());
}

CError* CTextView::onMouseReleaseR(CAttrMap& attrs)
{
    LifeGuard guard(*this);
    // With this attribute a right release goes through the whole left-button path, its
    // mouse-release commands included, before the right-button commands run.
    if (getAttrBool(CString("is-right-click-selects"), false)) {
        if (CError* error = onMouseRelease(attrs))
            return ZUL_ERROR_PASS(error, guard.context);
        if (guard.isViewDestroyed)
            return nullptr;
    }
    return ZUL_ERROR_PASS(runCommands(CString("mouse-release-r"), &attrs), fullName());
}

// The bar scrolls the text; the hover then follows what came under the
// pointer.
CError* CTextView::onMouseWheel(CAttrMap& attrs)
{
    if (!wrapper || !area || !area->isScrollable() || state() < kChildsInitialized)
        return nullptr;
    if (CError* error = forwardMouseWheel(attrs))
        return ZUL_ERROR_PASS(error, fullName());
    // The area takes over the new scroll position before the pointer is read, so the hover is
    // worked out against the scrolled text.
    if (CError* error = area->update())
        return ZUL_ERROR_PASS(error, fullName());
    double x = 0;
    double y = 0;
    getCursorPos(x, y, false);
    const CRectD& total = area->total();
    // The right and bottom edges are outside: in a view 100 wide, x = 99.5 is tracked and x = 100
    // is not. A pointer elsewhere leaves the hover as it was.
    if (x >= 0 && x < total.width && y >= 0 && y < total.height)
        wrapper->trackPointer(x, y, false);
    return nullptr;
}

// Resting on an item chooses it without delivering it, which opens its
// sub-list.
CError* CTextView::onAutoClick(CAttrMap& attrs)
{
    if (!wrapper)
        return nullptr;
    const int32_t before = wrapper->selectedParagraph;
    wrapper->releaseAt(attrs.doubleAt("x"), attrs.doubleAt("y"));
    // Resting on the item already selected does nothing; otherwise its open sub-list would be
    // toggled again.
    if (wrapper->selectedParagraph == before)
        return nullptr;
    // Required by openSubList but not needed here, as there is no delivery to hold back.
    bool opened = false;
    return ZUL_ERROR_PASS(openSubList(wrapper->selectedParagraph, opened), fullName());
}

// ---- the clipboard and the caret

CError* CTextView::onCopy()
{
    if (!wrapper)
        return nullptr;
    // Copies the whole text, whatever part was selected before; the selection is collapsed
    // afterwards, so the earlier one is not kept.
    wrapper->selectAll(false);
    wrapper->copySelection();
    wrapper->collapseSelection(true);
    return nullptr;
}

// A clipboard without text the view would take (empty, not text, or only
// characters it refuses) leaves the text alone: replacing it would delete it.
CError* CTextView::onPaste()
{
    if (!wrapper || wrapper->isReadOnly)
        return nullptr;
    CString clipboard;
    getClipboardText(clipboard);
    if (!hasPastableText(clipboard, *wrapper))
        return nullptr;
    // Gives the selection a paragraph to work on even if the view had none. The three calls after
    // it select everything, delete it and insert the clipboard, so a paste replaces the text
    // instead of adding to it.
    wrapper->addParagraph(CString());
    wrapper->selectAll(false);
    wrapper->deleteSelection(true);
    wrapper->pasteText();
    if (CError* error = updateCompactSize())
        return ZUL_ERROR_PASS(error, fullName());
    // The pasted text is committed at once, without waiting for the view to lose the focus.
    return ZUL_ERROR_PASS(commitText(), fullName());
}

CError* CTextView::onCursorTimer()
{
    if (wrapper)
        wrapper->blinkCaret();
    return nullptr;
}

// ---- edit requests

CError* CTextView::editParagraph(int32_t index, bool ask)
{
    if (ask) {
        // When the view names a can-rename event, the decision passes to the target: its event
        // runs and no edit is requested here. If the target is not found, the request ends without
        // an error. Without such an event the edit goes ahead.
        const CString event = getAttrStringCopy(CString("editbox-can-rename-event"));
        if (!event.isEmpty()) {
            CObject* target = findObject(getAttrStringCopy(CString("editbox-can-rename-target")));
            return target ? ZUL_ERROR_PASS(target->runEvent(event), fullName()) : nullptr;
        }
    }
    // Just notes the request. handleViewAreaUpdate clears the flag and creates the edit box on the
    // next area pass, which is forced below.
    pendingEditParagraph = index;
    isEditRequested = 1;
    if (area)
        area->forceAreaUpdate();
    return nullptr;
}

CError* CTextView::onEditboxTimer()
{
    // Releasing the timer on its first tick makes it fire once; the edit request comes after that.
    releaseEditBoxTimer();
    return ZUL_ERROR_PASS(editParagraph(-1, true), fullName());
}

} // namespace zul
