// The text view's set-up, attributes, tab group and removal.
#include "UI/Text/CTextView.h"

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Graphics/CImage.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CDynList.h"
#include "UI/Params/CValueList.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Views/CColorSlotTable.h"
#include "UI/Views/CGlobalSettings.h"
#include "UI/Views/CRenderClock.h"

namespace zul {

namespace {

// Turns a value that can't be read as a string into an empty one, so the handlers below need no
// null check and see unreadable and empty values alike.
CString stringOf(CAttrValue& value)
{
    const CString* text = value.readString();
    return text ? *text : CString();
}

// A failed read counts as false, whatever was left in result.
bool boolOf(CAttrValue& value)
{
    bool result = false;
    return value.readBool(result) && result;
}

// A failed read counts as 0, so the size handlers fall back to no spacing and no limit value.
double doubleOf(CAttrValue& value)
{
    double result = 0;
    return value.readDouble(result) ? result : 0.0;
}

// "a.b" names the list ".tab-group-value-list-a--b".
CString tabGroupListPath(const CString& group)
{
    CString path(".tab-group-value-list-");
    // Dots in the group name are replaced so that the only dot in the result is the leading one.
    // joinTabGroup() relies on this: it strips that one dot to get the bare name of the child it
    // creates.
    for (int i = 0; i < group.length(); ++i) {
        if (group.at(i) == '.')
            path += "--";
        else
            path.appendChar(group.at(i));
    }
    return path;
}

} // namespace

// Walks the chain of guards from the innermost running handler outwards and marks each one. The
// guards live on the stack of those handlers, which can then stop, and a marked guard no longer
// writes m_lifeGuards into the freed view when it goes out of scope.
CTextView::~CTextView()
{
    for (LifeGuard* guard = m_lifeGuards; guard; guard = guard->outer)
        guard->isViewDestroyed = true;
    delete wrapper;
}

// The names here must match those used elsewhere in the class: "text-source-update", for instance,
// is the message chooseTextSource() asks its source to send. Handlers that take a CAttrMap need
// the ATTRS form of the macro.
void CTextView::registerMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    ZUL_ATTR_HANDLER(info, CTextView, "font-name", attrFontName);
    ZUL_ATTR_HANDLER(info, CTextView, "is-paragraph-hoverable", attrIsParagraphHoverable);
    ZUL_ATTR_HANDLER(info, CTextView, "is-paragraph-selectable", attrIsParagraphSelectable);
    ZUL_ATTR_HANDLER(info, CTextView, "is-text-wrapped", attrIsTextWrapped);
    ZUL_ATTR_HANDLER(info, CTextView, "line-height-modifier", attrLineHeightModifier);
    ZUL_ATTR_HANDLER(info, CTextView, "max-text-height", attrMaxTextHeight);
    ZUL_ATTR_HANDLER(info, CTextView, "paragraph-hover-color", attrParagraphHoverColor);
    ZUL_ATTR_HANDLER(info, CTextView, "paragraph-select-color", attrParagraphSelectColor);
    ZUL_ATTR_HANDLER(info, CTextView, "paragraph-select-text-color", attrParagraphSelectTextColor);
    ZUL_ATTR_HANDLER(info, CTextView, "paragraph-spacing", attrParagraphSpacing);
    ZUL_ATTR_HANDLER(info, CTextView, "text-alignment", attrTextAlignment);
    ZUL_ATTR_HANDLER(info, CTextView, "text-alignment-v", attrTextAlignmentV);
    ZUL_ATTR_HANDLER(info, CTextView, "text-color", attrTextColor);
    ZUL_ATTR_HANDLER(info, CTextView, "text-color1", attrTextColor1);
    ZUL_ATTR_HANDLER(info, CTextView, "text-color2", attrTextColor2);
    ZUL_ATTR_HANDLER(info, CTextView, "title", attrTitle);
    ZUL_MESSAGE_HANDLER(info, CTextView, "text-source-update", onTextSourceUpdate);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CTextView, "auto-click", onAutoClick);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CTextView, "editbox-text-changed", onEditboxTextChanged);
    ZUL_MESSAGE_HANDLER(info, CTextView, "copy", onCopy);
    ZUL_MESSAGE_HANDLER(info, CTextView, "cursor-timer", onCursorTimer);
    ZUL_MESSAGE_HANDLER(info, CTextView, "editbox-timer", onEditboxTimer);
    ZUL_MESSAGE_HANDLER(info, CTextView, "paste", onPaste);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CTextView, "virtual-keyboard-press", onVirtualKeyboardPress);
}

// ---- set-up

CError* CTextView::init()
{
    // The wrapper is made near the end, after the steps that can fail. A first init that returns
    // an error therefore leaves it null, which is why initChilds() and the attribute handlers test
    // for it.
    if (CError* error = CView::init())
        return ZUL_ERROR_PASS(error, fullName());
    disabledParagraphOpacity = getAttrDouble(CString("disabled-paragraph-opacity"), 0.0);
    separatorText = getAttrStringCopy(CString("separator-char"));
    textClip = mainClipIndex;
    isAcceptEnter = getAttrBool(CString("is-accept-enter"), false);
    isEditboxOnDblclick = getAttrBool(CString("is-editbox-on-dblclick"), false);
    // Editing on double click rules out both single-click modes: their attributes are not even
    // read then.
    if (isEditboxOnDblclick) {
        isEditboxOnSingleclick = 0;
        isEditboxOnClick = 0;
    } else {
        isEditboxOnSingleclick = getAttrBool(CString("is-editbox-on-singleclick"), false);
        isEditboxOnClick = getAttrBool(CString("is-editbox-on-click"), false);
    }
    isSelectAllOnFocus = getAttrBool(CString("is-select-all-on-focus"), false);
    isVirtualKeyboardAllowed = getAttrBool(CString("is-virtual-keyboard-allowed"), false);
    maxParagraphLength = getAttrInt(CString("max-paragraph-length"), 0);
    if (!getAttrStringCopy(CString("tab-group")).isEmpty()) {
        if (CError* error = joinTabGroup())
            return ZUL_ERROR_PASS(error, fullName());
    }
    caretClip = addClip();
    hoverClip = addClip();
    selectedClip = addClip();
    for (int32_t& clipIndex : selectionClips)
        clipIndex = addClip();
    // Deleting first lets init run again without leaking the earlier wrapper; on the first run the
    // pointer is null and the delete does nothing.
    delete wrapper;
    wrapper = new CTextWrapper(this);
    configureWrapper();
    globalSettings.bindPath(this, CString("ui.global-settings"), CString(), this);
    return nullptr;
}

// Needs a new wrapper and the maxParagraphLength that init() has already read. It copies the
// view's attributes into the wrapper before any text is added.
void CTextView::configureWrapper()
{
    wrapper->isPassword = getAttrBool(CString("is-password"), false);
    wrapper->isReadOnly = getAttrBool(CString("is-read-only"), false);
    wrapper->setAcceptChars(getAttrStringCopy(CString("accept-chars")));
    wrapper->setMarkerText(getAttrStringCopy(CString("active-paragraph-prefix")));
    wrapper->allowNoParagraphs = getAttrBool(CString("allow-no-paragraphs"), false);
    isTextWrapped = getAttrBool(CString("is-text-wrapped"), false);
    wrapper->setWrapped(isTextWrapped);
    wrapper->maxParagraphLength = maxParagraphLength;
    // Taken from the current wrapper, so it has to be set again whenever the wrapper is replaced.
    selectionRects = wrapper->selectionRects;
}

CError* CTextView::initChilds()
{
    if (CError* error = CView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    // A view whose init failed has no wrapper to fill.
    if (!wrapper)
        return nullptr;
    // Slots 3 to 5 are kTextSlot and the two after it, the same ones attrTextColor(),
    // attrTextColor1() and attrTextColor2() write later.
    colorSlotTable->setSlotColorName(3, getAttrStringCopy(CString("text-color")));
    colorSlotTable->setSlotColorName(4, getAttrStringCopy(CString("text-color1")));
    colorSlotTable->setSlotColorName(5, getAttrStringCopy(CString("text-color2")));
    // A title takes precedence: when there is one, no text source is looked up and no listener is
    // registered.
    if (getAttrStringCopy(CString("title")).isEmpty()) {
        if (CError* error = chooseTextSource())
            return ZUL_ERROR_PASS(error, fullName());
    }
    if (CError* error = applyMaxItemCount())
        return ZUL_ERROR_PASS(error, fullName());
    // Comes after the text is filled in, since chooseTextSource() clears the wrapper and an index
    // means nothing before its paragraph exists. The default of -1 selects none.
    wrapper->setSelectedParagraph(getAttrInt(CString("selected-paragraph"), -1));
    remeasureUntil = CRenderClock::now() + 1;
    if (area)
        area->queueCompactSizeUpdate();
    return nullptr;
}

// Tries three sources in turn and stops at the first that fits: a dynamic list, a value list, then
// the view's own children. The wrapper is emptied first, so paragraphs from an earlier source
// don't stay in front of the new ones.
CError* CTextView::chooseTextSource()
{
    wrapper->clear();
    CObject* source = findObject(getAttrStringCopy(CString("text-source")));
    // The cast gives null both when nothing was found and when the object is of another type;
    // either way the value list is tried next.
    textSourceList = dynamic_cast<CDynList*>(source);
    if (textSourceList) {
        textSourceParentId = getAttrInt(CString("dynamic-list-parent-id"), -1);
        textSourceParentItem = getAttrInt(CString("dynamic-list-parent-item"), 0);
        // The list's own event comes back to this view as "text-source-update", so
        // onTextSourceUpdate() rebuilds the text on each change.
        listenObject(source->fullName(), CString("dynamic-list-updated"), CString("text-source-update"));
        const CImage* arrow = CImageSetObject::findImage(CString("is.button"), CString("DynListArrow"), false);
        // The arrow is optional: a missing image, or one without layers, leaves the pointer null.
        listArrowImage = arrow && !arrow->layers.isEmpty() ? arrow->layers[0] : nullptr;
        return ZUL_ERROR_PASS(updateFromTextSource(), fullName());
    }
    const bool forced = getAttrBool(CString("is-text-source-forced"), false);
    if (CError* error = findObjectByAttr(textSourceValueList, CString("text-source"), forced))
        return ZUL_ERROR_PASS(error, fullName());
    if (textSourceValueList) {
        listenObject(textSourceValueList->fullName(), CString("values-changed"), CString("text-source-update"));
        return ZUL_ERROR_PASS(updateFromTextSource(), fullName());
    }
    // Child texts are collected once here. No listener is registered for them, unlike for the two
    // kinds of list.
    CStringList texts;
    CValueList::collectChildTexts(*this, texts);
    for (const CString* text : texts)
        wrapper->addParagraph(*text);
    return ZUL_ERROR_PASS(updateCompactSize(), fullName());
}

// The limit is a height like "height", in unscaled pixels, so that the
// following height compares like with like at every UI scale.
CError* CTextView::applyMaxItemCount()
{
    const int32_t count = getAttrInt(CString("max-item-count"), 0);
    if (count <= 0 || isReadOnly())
        return nullptr;
    // The layout is brought up to date before the font's ascent and descent are read for the sum
    // below.
    wrapper->updateLayout();
    // There is one gap fewer than there are items. With 3 items, a spacing of 4, an ascent of 12
    // and a descent of 4, this gives 2 * 4 + 3 * 16 = 56 pixels, stored as 28 at a UI scale of 2.
    // The division is needed because paragraphSpacing was already scaled by
    // attrParagraphSpacing().
    const double pixels = (count - 1) * wrapper->paragraphSpacing + count * (wrapper->ascent + wrapper->descent);
    return ZUL_ERROR_PASS(setAttrDouble(CString("max-text-height"), pixels / uiScale(), true), fullName());
}

// ---- the tab group

CValueList* CTextView::findTabGroupList()
{
    // Members of a group must search from the same object to share one list, hence the root view.
    // Without a root the view searches below itself, and joinTabGroup() creates the list under
    // that same object.
    CObject* root = rootView ? static_cast<CObject*>(rootView) : this;
    return dynamic_cast<CValueList*>(root->findObject(tabGroupPath));
}

// The first view of a group creates the shared value list; later ones find it by its path and add
// themselves.
CError* CTextView::joinTabGroup()
{
    tabGroupPath = tabGroupListPath(getAttrStringCopy(CString("tab-group")));
    CValueList* list = findTabGroupList();
    if (!list) {
        CObject* created = nullptr;
        CObject* root = rootView ? static_cast<CObject*>(rootView) : this;
        // The path without its leading dot is the name of the new child.
        if (CError* error = root->createChild(created, getAttrStringCopy(CString("value-list-manual-tag")),
                                              tabGroupPath.mid(1), true, nullptr, nullptr))
            return ZUL_ERROR_PASS(error, fullName());
        list = dynamic_cast<CValueList*>(created);
        if (!list)
            return ZUL_ERROR(fullName(),
                             "@zulstr_CTextView_init_FailTabGroupValueList Unable to create tab group value list");
    }
    // Works on a copy and hands the whole list back through setItems(). The new member goes to the
    // end.
    CStringList names(list->texts());
    names.add(fullName());
    return ZUL_ERROR_PASS(list->setItems(names), fullName());
}

void CTextView::leaveTabGroup()
{
    // An empty path means the view never joined a group, so there is nothing to search for.
    CValueList* list = tabGroupPath.isEmpty() ? nullptr : findTabGroupList();
    if (!list)
        return;
    CStringList names(list->texts());
    for (int i = 0; i < names.count(); ++i) {
        // Only the first entry with this name is removed; the loop must stop there because
        // removing shifts the later indexes.
        if (*names[i] == fullName()) {
            names.removeAt(i);
            break;
        }
    }
    // This runs during removal and returns nothing, so an error is logged and the removal goes on.
    if (CError* error = ZUL_ERROR_PASS(list->setItems(names), list->fullName())) {
        CString text;
        CError::extractText(error, text, true);
        writeLogLine(text);
    }
}

void CTextView::removeFromParent()
{
    // Has to come before the base class takes the view out: the list is found through rootView and
    // the entry by fullName(), both of which depend on the view's place in the tree.
    leaveTabGroup();
    CView::removeFromParent();
}

// ---- attributes

CError* CTextView::attrFontName(CAttrValue& value)
{
    const CString name = stringOf(value);
    if (name.isEmpty())
        return ZUL_ERROR(fullName(), "@zulstr_CTextView_attrFontName_FontNameEmpty Attribute 'font-name' is empty");
    // Setting the same name again skips the lookup and the new measurement.
    if (name == fontName)
        return nullptr;
    fontName = name;
    auto* font = dynamic_cast<CFontObject*>(findObject(name));
    if (!font)
        return ZUL_ERROR(fullName(), "@zulstr_CTextView_attrFontName_NoFont Font '%1' not found.", name);
    if (!wrapper)
        return nullptr;
    if (CError* error = wrapper->setFontObject(font))
        return ZUL_ERROR_PASS(error, fullName());
    // Another font changes the size of the text, so the natural size is measured again.
    return ZUL_ERROR_PASS(updateCompactSize(), fullName());
}

CError* CTextView::attrIsParagraphHoverable(CAttrValue& value)
{
    if (wrapper)
        wrapper->isHoverable = boolOf(value);
    return nullptr;
}

CError* CTextView::attrIsParagraphSelectable(CAttrValue& value)
{
    if (wrapper)
        wrapper->isSelectable = boolOf(value);
    return nullptr;
}

CError* CTextView::attrIsTextWrapped(CAttrValue& value)
{
    const bool wrapped = boolOf(value);
    // The field is a uint8_t, so it is converted to bool to compare truth values, not numbers.
    if (wrapped != bool(isTextWrapped)) {
        isTextWrapped = wrapped;
        if (wrapper)
            wrapper->setWrapped(wrapped);
    }
    return nullptr;
}

CError* CTextView::attrLineHeightModifier(CAttrValue& value)
{
    if (wrapper)
        wrapper->setLineHeightModifier(doubleOf(value) * uiScale());
    return nullptr;
}

CError* CTextView::attrParagraphSpacing(CAttrValue& value)
{
    if (wrapper)
        wrapper->setParagraphSpacing(doubleOf(value) * uiScale());
    return nullptr;
}

CError* CTextView::attrMaxTextHeight(CAttrValue& value)
{
    // Kept unscaled, unlike the spacing and the line height modifier. The forced area update makes
    // the layout take the new limit into account.
    maxTextHeight = doubleOf(value);
    if (area)
        area->forceAreaUpdate();
    return nullptr;
}

// Shared by all the colour handlers, which differ only in their slot. An unreadable value arrives
// as an empty colour name, and the view is redrawn even when there is no slot table.
CError* CTextView::setSlotColor(int slot, CAttrValue& value)
{
    if (colorSlotTable)
        colorSlotTable->setSlotColorName(slot, stringOf(value));
    invalidate();
    return nullptr;
}

CError* CTextView::attrParagraphHoverColor(CAttrValue& value)
{
    return setSlotColor(kHoverSlot, value);
}

CError* CTextView::attrParagraphSelectColor(CAttrValue& value)
{
    return setSlotColor(kSelectSlot, value);
}

CError* CTextView::attrParagraphSelectTextColor(CAttrValue& value)
{
    return setSlotColor(kSelectTextSlot, value);
}

CError* CTextView::attrTextColor(CAttrValue& value)
{
    return setSlotColor(kTextSlot, value);
}

CError* CTextView::attrTextColor1(CAttrValue& value)
{
    return setSlotColor(kTextSlot + 1, value);
}

CError* CTextView::attrTextColor2(CAttrValue& value)
{
    return setSlotColor(kTextSlot + 2, value);
}

// Only the exact words choose; anything else, "Left" included, centres.
CError* CTextView::attrTextAlignment(CAttrValue& value)
{
    const CString text = stringOf(value);
    int32_t code = CTextWrapper::kAlignCentre;
    if (text == "left")
        code = CTextWrapper::kAlignLeft;
    else if (text == "right")
        code = CTextWrapper::kAlignRight;
    else if (text == "justify")
        code = CTextWrapper::kAlignJustify;
    // An unchanged alignment is ignored, which saves the wrapper the work and the view a redraw.
    if (wrapper && code != wrapper->alignment) {
        wrapper->setAlignment(code);
        invalidate();
    }
    return nullptr;
}

CError* CTextView::attrTextAlignmentV(CAttrValue& value)
{
    // Only the exact word "top" gives 1; other values, the empty one included, give 0.
    const int32_t top = stringOf(value) == "top" ? 1 : 0;
    if (wrapper && top != wrapper->isTopAligned) {
        wrapper->setTopAligned(top);
        invalidate();
    }
    return nullptr;
}

// The text being edited is not replaced while the view has the focus.
CError* CTextView::attrTitle(CAttrValue& value)
{
    if (hasFocus || !wrapper)
        return nullptr;
    const CString text = stringOf(value);
    wrapper->updateLayout();
    // When the text is already there as the only paragraph, nothing is rebuilt. Two or more
    // paragraphs are replaced even if the first one matches.
    if (wrapper->paragraphCount() < 2 && text == wrapper->getParagraph(0).text)
        return nullptr;
    title = text;
    wrapper->clear();
    wrapper->addParagraph(text);
    if (CError* error = updateCompactSize())
        return ZUL_ERROR_PASS(error, fullName());
    invalidate();
    return nullptr;
}

CError* CTextView::onTextSourceUpdate()
{
    return ZUL_ERROR_PASS(updateFromTextSource(), fullName());
}

// ---- selection and commits

CError* CTextView::clampSelectedParagraph(bool notify)
{
    if (!wrapper)
        return nullptr;
    const int32_t old = wrapper->selectedParagraph;
    wrapper->updateLayout();
    const int32_t count = wrapper->paragraphCount();
    // Starts from the last paragraph, which stays the target when the old index is past the end.
    // With 3 paragraphs, 5 becomes 2, -1 becomes 0 and 1 stays 1; with none the result is -1.
    int32_t target = count - 1;
    if (count == 0)
        target = -1;
    else if (old < 0)
        target = 0;
    else if (old < count)
        target = old;
    // An unchanged index still goes on to the event and the selection call when its paragraph is
    // disabled. The test for a negative target comes first so that getParagraph() is not called
    // with -1.
    if (target == old && (target < 0 || !wrapper->getParagraph(target).isDisabled))
        return nullptr;
    if (notify) {
        // If raising the event fails, the function returns here and the selection keeps its old
        // value.
        if (CError* error = sendEvent(CString("selected-paragraph-changed"), false))
            return ZUL_ERROR_PASS(error, fullName());
    }
    wrapper->setSelectedParagraph(target);
    return nullptr;
}

CError* CTextView::commitText()
{
    return ZUL_ERROR_PASS(sendEvent(CString("text-changed"), false), fullName());
}

// ---- the wrapper's requests

void CTextView::invalidateTextRect(const CRectD& rect)
{
    // The clip rectangles are updated before the area is marked for redrawing.
    updateClipRects();
    invalidateRect(rect);
}

void CTextView::invalidateWholeText()
{
    invalidate();
}

void CTextView::queueTextClipUpdate()
{
    // Goes through the layout area instead of calling updateClipRects() directly; a view without
    // an area ignores the request.
    if (area)
        area->forceAreaUpdate();
}

} // namespace zul
