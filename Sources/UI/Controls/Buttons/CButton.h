#pragma once

#include "Core/CTarget.h"
#include "Core/CTargetListened.h"
#include "UI/Controls/CFrame.h"
#include "UI/Params/CDynListObject.h"
#include "UI/Params/CUIParamUpdateHandler.h"

#include <cstdint>

namespace zul {

class CSharedAttribute;
class CUIParam;

// Tag ui:button-base: the editor's push button, a frame that turns mouse
// input into the view states "hover", "pushed", "active" and "temp-pushed"
// and into runs of the commands bound to its mouse events; it does nothing
// of its own. Its active flag ("is-active") can follow the UI parameter
// child "ui-param-activity" and is written back to it when set from a
// command, as one undo step. A button whose parameter is inactive is
// disabled. It can stand for a choice among the items of a list
// ("item-list", "selected-item", "title"): one or two items cycle on the
// release, more open a pop-up list on the press. In picture mode
// ("is-picture") it draws the one image "image-set-index" instead of a
// frame.
class CButton : public CFrame, public CUIParamUpdateHandler {
public:
    CButton() = default;
    ~CButton() override = default;

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* init() override;

    // ---- member-table handlers
    virtual CError* attrImageSetIndex(CAttrValue& value);
    virtual CError* attrIsItemListEmpty(CAttrValue& value);
    virtual CError* attrIsActive(CAttrValue& value);
    virtual CError* attrIsTempPushed(CAttrValue& value);
    virtual CError* attrSelectedItem(CAttrValue& value);
    virtual CError* attrTitle(CAttrValue& value);
    virtual CError* attrUiStyleShadowHidden(CAttrValue& value);
    virtual CError* onItemListUpdated();
    virtual CError* onPopupToggleCheckPress(CAttrMap& attrs);
    virtual CError* onPopupToggleCheckRelease();
    virtual CError* onSharedAttrToggle();
    // Hooks of derived buttons: a step through the items (x-buttons), and
    // the start and end of the pushed look.
    virtual CError* stepSelectedItem(int32_t step);
    virtual CError* updatePushedState(bool pushed);

    CError* attrIsDisabled(CAttrValue& value) override;
    CError* setDisabled(bool disabled) override;
    CError* onMouseCancel() override;
    CError* onMouseCancelR() override;
    CError* onMouseEnter() override;
    CError* onMouseExit() override;
    CError* onMousePress(CAttrMap& attrs) override;
    CError* onMousePressR(CAttrMap& attrs) override;
    CError* onMouseRelease(CAttrMap& attrs) override;
    CError* onMouseReleaseR(CAttrMap& attrs) override;
    CError* onMouseXbuttonRelease(CAttrMap& attrs) override;
    CError* onPopupClosed() override;
    CError* onPopupToggle(CAttrMap& attrs) override;
    void draw() override;
    bool prepareDraw() override;
    CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip) override;
    CError* updateCompactSize() override;
    CError* updateRegisteredParam(const CUIParamUpdateInfo& info) override;

    CError* setActive(bool isActive, bool writeParam);
    CError* updateShadowHidden(bool pushedLook);
    CError* updateItemListFlags();

    // Picture mode: -1 left or top, 0 centre, 1 right or bottom.
    int32_t pictureAlignmentH = -1;
    int32_t pictureAlignmentV = -1;
    int32_t imageIndex = 0;
    bool active = false;
    bool inverse = false;
    bool checkbox = false;
    bool pictureMode = false;
    bool pressed = false;
    bool rightClickAllowed = false;
    bool tempPushed = false;
    bool undoDisabled = false;
    CTargetListened<CDynListObject*> itemList;
    CPointI picturePosition{0, 0};
    CTarget<CSharedAttribute*> sharedAttribute;
    int32_t activityParamId = -1;

protected:
    // The number of items of the list, false when no list resolves.
    bool itemCount(int32_t& count);
    // Runs "popup-result" on the button with the item index.
    CError* sendChoice(int32_t index);
    // Adds to a pop-up list's attributes the mark of the item the button
    // shows, unless they carry one.
    void markShownItem(CAttrMap& popupAttrs);
    // The text the button shows as its value.
    CString shownText();
    // Where that text stands in the list the path names; -1 when nowhere.
    int32_t shownItemIn(const CString& textSource);

private:
    CError* pressWith(const char* eventName);
    CError* endPressWith(const char* eventName);
    CError* showPushed();
    CError* endPushed();
    CError* followPointer(bool entering);
    void writeActivity(bool isActive);
    // Picture mode: where the image of the current range sits.
    void placePicture();
    bool pictureChanged() const;

    const CImageSet* m_placedSet = nullptr;
    CString m_placedRange;
    int32_t m_placedIndex = 0;
};

} // namespace zul
