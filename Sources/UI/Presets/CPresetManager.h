#pragma once

#include "Audio/InterfaceClient/CAudioInterfaceRegistryListener.h"
#include "Core/CMap.h"
#include "Core/CStringList.h"
#include "Core/CTarget.h"
#include "UI/Controls/CWinDrag.h"
#include "UI/Params/CSharedBankList.h"
#include "UI/Presets/CPresetManagerListBridge.h"
#include "UI/Presets/CPresetRequest.h"

#include <memory>

namespace zul {

class CApplicationData;
class CAudioInterfaceClient;
class CParamGroupSelector;
class CPresetListView;
class CTextViewPresetList;
class CViewBasePlacement;

// Tag ui:preset-manager: the window for the banks and presets of one
// parameter registry of the instance. The bank list shows "Session Bank"
// and "Factory ROM" (both on the audio side, reached through the interface
// client) and then the user's shared banks (kept here and in the shared bank
// item of "store-name"); the preset list shows the presets of the selected
// bank. Without a bank list the manager works on shared bank 0.
//
// Every change of the shared banks is written to the item at once; the
// item's notification comes back as "shared-banks-update" to every manager
// of the process naming it, this one included, and that re-read rebuilds
// the lists.
class CPresetManager : public CWinDrag, public CAudioInterfaceRegistryListener {
public:
    // Bank list rows before the shared banks.
    static constexpr int32_t kSessionRow = 0;
    static constexpr int32_t kFactoryRow = 1;
    static constexpr int32_t kFirstSharedRow = 2;

    CPresetManager();
    ~CPresetManager() override;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;
    void deinit() override;

    CError* onBankAdd(CAttrMap& attrs);
    CError* onBankCanRename();
    CError* onBankDelete();
    CError* onBankLoad();
    CError* onBankRename();
    CError* onBankSave();
    CError* onPerformBankLoad(CAttrMap& attrs);
    CError* onPerformBankSave(CAttrMap& attrs);
    CError* onPerformPresetLoad(CAttrMap& attrs);
    CError* onPerformPresetSave(CAttrMap& attrs);
    CError* onPresetActivate();
    CError* onPresetAdd(CAttrMap& attrs);
    CError* onPresetCanRename();
    CError* onPresetDelete();
    CError* onPresetLoad();
    CError* onPresetRename();
    CError* onPresetReplace();
    CError* onPresetSave();
    CError* onPresetSetDefault();
    CError* onPresetUpdate();
    CError* onSharedBanksUpdate();

    void onRegistryAttached() override {}
    void onRegistryState(bool factoryBank, const CString& registryId, const CStringList& presetNames,
                         int32_t currentIndex) override;
    void onPresetData(int32_t requestId, CAudioPreset& preset) override;
    void onBankData(int32_t requestId, CAudioPresetBank& bank) override;

    CError* writeSharedBanks();
    CError* readSharedBanks(bool force);
    CError* writePresetFile(const CString& path, const CDataBlock& content);
    CError* writeBankFile(const CString& path, const CDataBlock& content);

    const CSharedBankList& sharedBanks() const { return m_sharedBanks; }
    int32_t registryListenerId() const { return m_registryListenerId; }
    int32_t pendingRequestCount() const { return m_requests.count(); }
    CPresetListView* bankList() const { return m_bankList; }
    CPresetListView* presetList() const { return m_presetList; }

private:
    enum BankButton { kBankAdd, kBankDelete, kBankLoad, kBankSave, kBankButtonCount };
    enum PresetButton {
        kPresetAdd,
        kPresetDelete,
        kPresetReplace,
        kPresetLoad,
        kPresetSave,
        kPresetActivate,
        kPresetSetDefault,
        kPresetButtonCount
    };

    CApplicationData& store() const;
    CString storeName();
    // The selected bank row; without a bank list the first shared bank's.
    int32_t selectedBankRow() const;
    int32_t selectedPresetRow() const;
    // The shared bank index of the selected bank row (row - 2).
    int32_t selectedSharedBank() const { return selectedBankRow() - kFirstSharedRow; }
    bool isPresetSelected() const;
    int32_t currentGroup() const;
    bool isRegistered() const { return m_registryListenerId != -1; }

    void findViews();
    CPresetListView* findList(const char* attrName, std::unique_ptr<CTextViewPresetList>& adapter, CObject*& found);
    void findButtons(const char* attrName, const char* const* names, int count, CViewBasePlacement** out);
    void updateButtonStates();

    CError* rebuildBankList();
    void chooseSessionOrFactory(CStringList& rows);
    void addSharedTitles(int32_t bank, CStringList& rows) const;
    CError* startPendingRenames();
    static void selectAndShow(CPresetListView* list, int32_t row);

    // Re-reads the item before an edit; false (and the lists rebuilt) when
    // another writer changed it since, so the edit is not applied to banks
    // the user no longer sees.
    bool isStoreCurrent();
    void writeStoreLogged();
    // The next request id, with its record entered before it is sent.
    int32_t enterRequest(const CPresetRequest& request);
    // The message of a failed file command, told the name of the file.
    CError* runErrorEvent(const char* eventName, const CString& path);
    void storeAnswer(const CPresetRequest& request, const CAudioPreset& answer);
    void writeDefaultPreset(const CAudioPreset& preset);
    CError* requestFile(int32_t mode, const CString& fileName, const char* extension, const char* description,
                        const char* resultEvent, const char* folderItem);
    CString proposedFileName(CPresetListView* list);

    CPresetListView* m_bankList = nullptr;
    CPresetListView* m_presetList = nullptr;
    std::unique_ptr<CTextViewPresetList> m_bankListAdapter;
    std::unique_ptr<CTextViewPresetList> m_presetListAdapter;
    CViewBasePlacement* m_bankButtons[kBankButtonCount] = {};
    CViewBasePlacement* m_presetButtons[kPresetButtonCount] = {};
    CTarget<CAudioInterfaceClient*> m_client;
    CParamGroupSelector* m_groupSelector = nullptr;
    bool m_checkRouting = false;
    bool m_globalData = false;
    bool m_midSide = false;
    bool m_sidechain = false;
    int32_t m_registryListenerId = -1;
    int32_t m_currentSessionPreset = -1;
    CString m_registryId;
    CStringList m_sessionNames;
    CStringList m_factoryNames;
    CSharedBankList m_sharedBanks;
    CMap<int32_t, CPresetRequest> m_requests;
    int32_t m_requestCounter = -1;
    bool m_pendingBankRename = false;
    bool m_pendingPresetRename = false;
    CPresetManagerListBridge m_listBridge;
};

} // namespace zul
