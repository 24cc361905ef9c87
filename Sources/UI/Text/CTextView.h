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
    double remeasureUntil = 0.0;
    const CRectD* selectionRects = nullptr;
    int32_t selectedClip = 0;
    int32_t selectionClips[3] = {0, 0, 0};
    CString separatorText;
    CString tabGroupPath;
    CValueList* textSourceValueList = nullptr;
    CStringList textSourceItems;
    CString title;

private:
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
