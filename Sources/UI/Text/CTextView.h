#pragma once

#include "Core/CString.h"
#include "Core/CStringList.h"
#include "Core/CTarget.h"
#include "UI/Text/CTextWrapperOwner.h"
#include "UI/Views/CTextViewBase.h"

#include <cstdint>

namespace zul {

class CColor;
class CDynList;
class CGlobalSettings;
class CImageLayer;
class CObject;
class CTextLine;
class CTextParagraph;
class CTextWrapper;
struct CTextItem;
class CValueList;

// Tag ui:textview: paragraphs of marked-up text from the "title", from a
// dynamic list, from a value list or from the view's own paragraph children,
// laid out by a text wrapper and drawn with hover and selection bands into
// the window's tiles. It tells the layout its natural size ("compact-width",
// "compact-height"), can let its height follow its text up to a limit, and
// keeps its scroll ratios and offsets in range when it scrolls.
//
// Colour slots: 0 hover band (and the sub-list arrow), 1 selected band,
// 2 text of the selected paragraph, 3 text, 4 colour 1, 5 colour 2.
class CTextView : public CTextViewBase, public CTextWrapperOwner {
public:
    enum Slot { kHoverSlot = 0, kSelectSlot = 1, kSelectTextSlot = 2, kTextSlot = 3 };

    CTextView() = default;
    ~CTextView() override;

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* init() override;
    CError* initChilds() override;
    void removeFromParent() override;

    virtual CError* attrFontName(CAttrValue& value);
    virtual CError* attrIsParagraphHoverable(CAttrValue& value);
    virtual CError* attrIsParagraphSelectable(CAttrValue& value);
    virtual CError* attrIsTextWrapped(CAttrValue& value);
    virtual CError* attrLineHeightModifier(CAttrValue& value);
    virtual CError* attrMaxTextHeight(CAttrValue& value);
    virtual CError* attrParagraphHoverColor(CAttrValue& value);
    virtual CError* attrParagraphSelectColor(CAttrValue& value);
    virtual CError* attrParagraphSelectTextColor(CAttrValue& value);
    virtual CError* attrParagraphSpacing(CAttrValue& value);
    virtual CError* attrTextAlignment(CAttrValue& value);
    virtual CError* attrTextAlignmentV(CAttrValue& value);
    virtual CError* attrTextColor(CAttrValue& value);
    virtual CError* attrTextColor1(CAttrValue& value);
    virtual CError* attrTextColor2(CAttrValue& value);
    virtual CError* attrTitle(CAttrValue& value);
    virtual CError* onTextSourceUpdate();
    // Called after the user changed the text; raises "text-changed".
    virtual CError* commitText();

    // Brings the selected paragraph into the paragraphs' range; with notify
    // "selected-paragraph-changed" is raised first, while listeners still
    // see the old selection.
    CError* clampSelectedParagraph(bool notify);
    // Rebuilds every paragraph from the dynamic list or the value list.
    CError* updateFromTextSource();

    // Drawing and sizing.
    void draw() override;
    void updateClipRects();
    CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip) override;
    CError* updateCompactSize() override;
    CError* updateScrollRatios();
    CError* centerSelectedParagraph();
    CError* onMouseExit() override;
    CError* onMouseTopExit() override;

    // Input (CTextViewInput.cpp). Focus saves the text and blur commits it,
    // or after Escape puts the text of the moment of focus back; Enter with
    // "is-accept-enter" and Tab within the "tab-group" move the key focus.
    CError* onFocus(CAttrMap& attrs) override;
    CError* onBlur() override;
    CError* onKeyPress(CAttrMap& attrs) override;
    CError* onMouseEnter() override;
    CError* onMouseMove(CAttrMap& attrs) override;
    CError* onMousePress(CAttrMap& attrs) override;
    CError* onMouseRelease(CAttrMap& attrs) override;
    CError* onMouseReleaseR(CAttrMap& attrs) override;
    CError* onMouseWheel(CAttrMap& attrs) override;
    virtual CError* onAutoClick(CAttrMap& attrs);
    // The whole text to the clipboard (never a password's).
    virtual CError* onCopy();
    // The whole text replaced by the clipboard's text and committed; nothing
    // for a read-only view or a clipboard without text.
    virtual CError* onPaste();
    virtual CError* onCursorTimer();
    // The click-to-edit timer fired: the selected paragraph is edited.
    virtual CError* onEditboxTimer();
    // Asks the window to give the key focus to the view of that full name
    // (empty: to none).
    CError* requestKeyFocus(const CString& viewName, bool isTab);
    // To the next (previous) visible, enabled member of the tab group.
    CError* moveTabFocus(bool isBackward);
    // Requests the in-place edit box over paragraph index (-1: the selected
    // one) for the next layout pass; with ask, a view with an
    // "editbox-can-rename-event" asks its "editbox-can-rename-target" first.
    CError* editParagraph(int32_t index, bool ask);

    // The in-place edit box (CTextViewEditBox.cpp): a child "temp-editbox"
    // made from the template "editbox-popup-tag" over the view (or over the
    // edited paragraph when "is-editbox-full" is false), whose text view
    // "readout" takes the key focus with its text selected and hands the
    // text back when it loses it: trimmed, "editbox-empty-value" when
    // empty, into the paragraph that was edited, raising "text-changed" and
    // "paragraph-text-changed" unless nothing changed.
    CError* createEditBox();
    void closeEditBox();
    virtual CError* onEditboxTextChanged(CAttrMap& attrs);

    // The virtual keyboard (CTextViewKeyboard.cpp): the pop-up of a view
    // that allows it while the global settings show it, opened by the
    // layout pass after the focus, one per window ("last-virtual-keyboard"
    // of the renderer); its keys ("virtual-keyboard-press" {key,
    // caps-button}) become the view's own "key-press".
    CError* openVirtualKeyboard();
    virtual CError* onVirtualKeyboardPress(CAttrMap& attrs);

    // Pop-up lists (CTextViewPopupList.cpp). A list view reports a choice as
    // "popup-result" {list-id, index, text, and the dynamic list's item
    // attributes} to the object named by the attribute
    // "result-target-redirect-attr" of its "result-target", and/or writes
    // the index into the target's "result-target-index-attr". An item with a
    // child list opens it as a sub-list to the right instead; at most one
    // sub-list is open per list. openSubList closes the open sub-list and
    // opens the item's own when it has one (opened tells which).
    CError* openSubList(int32_t index, bool& opened);
    CError* deliverChoice(int32_t index);

    // "" for colour slot 0, else the slot in square brackets ("[2]").
    static CString getLayerColorSuffix(const CImageLayer& layer);

    // What the wrapper asks of its view.
    void invalidateTextRect(const CRectD& rect) override;
    void invalidateWholeText() override;
    void queueTextClipUpdate() override;

    int32_t textClip = 1;
    CTextWrapper* wrapper = nullptr;
    double textOffsetX = 0.0;
    int32_t caretClip = 0;
    double disabledParagraphOpacity = 0.0;
    CDynList* textSourceList = nullptr;
    const CImageLayer* listArrowImage = nullptr;
    int32_t textSourceListId = 0;
    int32_t textSourceParentId = -1;
    int32_t textSourceParentItem = 0;
    CString editBoxPath;
    int32_t pendingEditParagraph = -1;
    CObject* editBoxTimer = nullptr;
    int32_t editedParagraph = -1;
    // The paragraph the open edit box hands its text back to.
    int32_t handBackParagraph = -1;
    CString fontName;
    CTarget<CGlobalSettings*> globalSettings;
    uint8_t isSelectionShown = 0;
    int32_t hoverClip = 0;
    uint8_t isAcceptEnter = 0;
    uint8_t isEditboxOnClick = 0;
    uint8_t isNextClickIgnored = 0;
    uint8_t isEditboxOnDblclick = 0;
    uint8_t isEditboxOnSingleclick = 0;
    uint8_t hasFocus = 0;
    uint8_t isShowingNoItems = 0;
    uint8_t isSelectAllOnFocus = 0;
    uint8_t isTextWrapped = 0;
    uint8_t isVirtualKeyboardAllowed = 0;
    double lastTextHeight = 0.0;
    int32_t maxParagraphLength = 0;
    double maxTextHeight = 0.0;
    uint8_t isEditRequested = 0;
    uint8_t isVirtualKeyboardRequested = 0;
    CString focusText;
    // Every paragraph at focus time, which Escape puts back.
    CStringList focusParagraphs;
    double remeasureUntil = 0.0;
    const CRectD* selectionRects = nullptr;
    int32_t selectedClip = 0;
    int32_t selectionClips[3] = {0, 0, 0};
    CString separatorText;
    CString tabGroupPath;
    CValueList* textSourceValueList = nullptr;
    CStringList textSourceItems;
    // The item a single-value view shows ("text-source-single-value"), -1 none.
    int32_t textSourceSingleValue = -1;
    CString title;

private:
    // Marks a handler under way, so that it stops when something it raised
    // destroyed the view (the destructor marks every guard).
    struct LifeGuard {
        explicit LifeGuard(CTextView& owner) : view(owner), outer(owner.m_lifeGuards), context(owner.fullName())
        {
            owner.m_lifeGuards = this;
        }
        ~LifeGuard()
        {
            if (!isViewDestroyed)
                view.m_lifeGuards = outer;
        }
        LifeGuard(const LifeGuard&) = delete;
        LifeGuard& operator=(const LifeGuard&) = delete;
        CTextView& view;
        LifeGuard* outer;
        // The view's full name, for the errors returned once it is gone.
        CString context;
        bool isViewDestroyed = false;
    };
    LifeGuard* m_lifeGuards = nullptr;

    CObject* findWindowRenderer();
    void setFocusLostGuard(double time);
    bool isShowVirtualKeyboard();
    CError* restoreFocusText();
    CTextView* tabCandidate(const CString& name, const CTextView& owner);
    int32_t hoveredParagraph();
    bool isCancelClick(int32_t paragraph);
    CError* rearmEditBoxTimer(bool sameClick);
    void releaseEditBoxTimer();
    CError* fillChoiceAttrs(int32_t index, CAttrMap& attrs);
    void fillEditBoxAttrs(CAttrMap& attrs);
    CError* handBack(const CString& typed, int32_t paragraph);
    CError* handBackOpenEditBox();
    CString choiceText(int32_t index);
    int32_t reportedIndex(int32_t index) const;
    CError* joinTabGroup();
    void leaveTabGroup();
    CValueList* findTabGroupList();
    void configureWrapper();
    CError* chooseTextSource();
    CError* setSlotColor(int slot, CAttrValue& value);
    CError* applyMaxItemCount();
    CString separated(const CString& text) const;
    void fillFromDynamicList();
    void fillFromValueList();
    // Drawing helpers.
    bool isBandColor(int slot);
    const CColor* itemColor(const CTextParagraph& paragraph, const CTextItem& item, const CImageLayer& layer,
                            bool selectedText);
    void drawLine(const CTextLine& line, double left, double right, int32_t selected);
    void drawArrow(const CTextLine& line);
    CError* followTextHeight(double textHeight);
};

} // namespace zul
