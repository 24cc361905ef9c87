#pragma once

#include "Audio/InterfaceClient/CAudioInterfaceRegistryListener.h"
#include "Core/CTarget.h"
#include "UI/Controls/Buttons/CButton.h"
#include "UI/Params/CDynList.h"
#include "UI/Params/CSharedBankList.h"
#include "UI/Params/CSharedBanksBridge.h"

namespace zul {

class CAudioInterfaceClient;
class CQuickPresetSelector;

using CQuickPresetSelectorListBridge = CSharedBanksBridge<CQuickPresetSelector>;

// Tag ui:quick-preset-selector: a button whose pop-up list (list 0 of this
// object) offers the presets of the first bank of two preset stores, the
// main one ("store-name") and the user's ("store-name-user", after a rule),
// and sends the chosen one to the registry "param-registry" of the
// instance. The button shows the display text of its UI parameter child
// "ui-param-title" (the current mode's name), or "forced-title" when there
// is no such parameter or its text matches "forced-title-filter".
class CQuickPresetSelector : public CButton, public CDynList, public CAudioInterfaceRegistryListener {
public:
    // The pop-up's separator between the main and the user presets.
    static constexpr const char* kSeparatorItem = "[IMG=is.button#HR:Action]";

    CQuickPresetSelector() = default;
    ~CQuickPresetSelector() override;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;
    void deinit() override;
    CError* onPopupResult(CAttrMap& attrs) override;
    // The mouse's extra buttons do not step through presets.
    CError* stepSelectedItem(int32_t step) override;
    CError* updateRegisteredParam(const CUIParamUpdateInfo& info) override;

    virtual CError* onSharedBanksUpdate();
    virtual CError* attrForcedTitle(CAttrValue& value);
    virtual CError* attrForcedTitleFilter(CAttrValue& value);

    CError* getListAttributes(int32_t listId, int32_t position, CAttrMap& out) override;
    CError* getListItems(int32_t listId, CStringList& out) override;

    void onRegistryAttached() override {}

    int32_t registryId() const { return m_registryId; }

private:
    // One preset store: its banks and the titles of its first bank's
    // presets, as the pop-up offers them.
    struct Store {
        CSharedBankList banks;
        CStringList titles;
    };

    CError* updateTitle();
    CError* readBankStore(const CString& itemName, Store& store, bool force);
    CError* rebuildTitles(Store& store);
    CUIParam* titleParam() const;
    void attachStore(CQuickPresetSelectorListBridge& bridge, const char* attrName);
    void activateChosen(const Store& store, int32_t index, CUIParam& title);

    CTarget<CAudioInterfaceClient*> m_client;
    int32_t m_registryId = -1;
    int32_t m_titleParamId = -1;
    bool m_globalData = false;
    Store m_main;
    Store m_user;
    CQuickPresetSelectorListBridge m_mainBridge;
    CQuickPresetSelectorListBridge m_userBridge;
};

} // namespace zul
