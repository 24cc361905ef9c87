#pragma once

#include "Audio/InterfaceClient/CAudioInterfaceRegistryListener.h"
#include "Core/CTarget.h"
#include "UI/Params/CDynListObject.h"
#include "UI/Params/CSharedBankList.h"
#include "UI/Params/CSharedBanksBridge.h"

namespace zul {

class CAudioInterfaceClient;
class CDynListPresets;

using CDynListPresetsListBridge = CSharedBanksBridge<CDynListPresets>;

// Tag ui:dynlist-presets: the banks and presets of one parameter registry
// of the instance as a dynamic list, for a pop-up that chooses a preset.
// With "is-show-banks" (the default) list 0 holds the banks ("Session Bank",
// "Factory ROM", then the shared banks) and bank b opens list b + 1: list 1
// the session bank, list 2 the factory bank, list 3 + k shared bank k.
// Stored settings and shared banks rely on this numbering. Without banks
// list 0 holds the presets of shared bank 0.
//
// The list follows the registry named by "param-registry" through the
// interface client of "interface-client", and the shared banks of the store
// item "store-name" (local store, or the global one with "is-global-data")
// through a list bridge: a write of the item by any editor re-reads it.
// With "is-check-routing-compatibility" a shared preset that the instance's
// routing cannot use ("is-mid-side", "is-sidechain" say what it offers)
// reads "(n/a) " plus its title and is marked not available. Names come from
// preset files, so they are shown through plainItemText and never read as
// markup.
//
// "current-title" holds the title of the session bank's current preset
// (empty before the first state), for a view that shows it by a listened
// reference.
class CDynListPresets : public CDynListObject, public CAudioInterfaceRegistryListener {
public:
    CDynListPresets() = default;
    ~CDynListPresets() override;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;
    void deinit() override;
    // "activate-preset" with the pop-up result's "list-id" and "index".
    virtual CError* onActivatePreset(CAttrMap& attrs);
    // Posted by the list bridge when the store item was written.
    virtual CError* onSharedBanksUpdate();

    int32_t getMarkedItem(int32_t listId) override;
    int32_t getChildListId(int32_t listId, int32_t position) override;
    CError* getListItems(int32_t listId, CStringList& out) override;

    void onRegistryAttached() override {}
    void onRegistryState(bool factoryBank, const CString& registryName, const CStringList& presetNames,
                         int32_t currentIndex) override;

    // Takes ownership of bank, appended as the next shared bank.
    void adoptSharedBank(CAudioPresetBank* bank);
    // Replaces the shared banks by the store item's; an absent or empty
    // item changes nothing, a damaged one is an error and changes nothing.
    CError* readSharedBanks(bool force);

    int32_t registryId() const { return m_registryId; }
    bool showBanks() const { return m_showBanks; }
    const CString& registryName() const { return m_registryName; }
    const CStringList& factoryNames() const { return m_factoryNames; }
    const CStringList& sessionNames() const { return m_sessionNames; }
    int32_t currentSessionPreset() const { return m_currentSessionPreset; }

private:
    // The shared bank a bank index chooses (k of list 3 + k), or null.
    const CAudioPresetBank* sharedBank(int32_t k) const;
    CString sharedTitle(int32_t listId, int32_t position, const CAudioPreset& preset);
    void activateChosen(CAudioInterfaceClient& client, int32_t bank, int32_t index);
    // Appends text with its position as the item's value.
    void addItem(int32_t listId, const CString& text, CStringList& out);
    void addBankNames(CStringList& out);
    void addTitles(int32_t listId, const CStringList& names, CStringList& out);
    void addSharedTitles(int32_t listId, int32_t k, CStringList& out);

    int32_t m_registryId = -1;
    bool m_showBanks = true;
    bool m_globalData = false;
    bool m_checkRouting = false;
    bool m_midSide = false;
    bool m_sidechain = false;
    CString m_registryName;
    CStringList m_factoryNames;
    CStringList m_sessionNames;
    int32_t m_currentSessionPreset = -1;
    CSharedBankList m_sharedBanks;
    CTarget<CAudioInterfaceClient*> m_client;
    CDynListPresetsListBridge m_listBridge;
};

} // namespace zul
