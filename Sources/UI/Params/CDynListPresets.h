#pragma once

#include "Audio/InterfaceClient/CAudioInterfaceRegistryListener.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Core/CPtrArray.h"
#include "Core/CTarget.h"
#include "UI/Params/CDynListObject.h"

namespace zul {

class CAudioInterfaceClient;

// Tag ui:dynlist-presets: the banks and presets of one parameter registry
// of the instance as a dynamic list, for a pop-up that chooses a preset.
// With "is-show-banks" (the default) list 0 holds the banks ("Session Bank",
// "Factory ROM", then the shared banks) and bank b opens list b + 1: list 1
// the session bank, list 2 the factory bank, list 3 + k shared bank k.
// Stored settings and shared banks rely on this numbering. Without banks
// list 0 holds the presets of shared bank 0.
//
// The list follows the registry named by "param-registry" through the
// interface client of "interface-client". Names come from preset files, so
// they are shown through plainItemText and never read as markup. Filling
// the shared banks from the preset store is the preset views' business;
// they hand banks over through adoptSharedBank.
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

    int32_t getMarkedItem(int32_t listId) override;
    int32_t getChildListId(int32_t listId, int32_t position) override;
    CError* getListItems(int32_t listId, CStringList& out) override;

    void onRegistryAttached() override {}
    void onRegistryState(bool factoryBank, const CString& registryName, const CStringList& presetNames,
                         int32_t currentIndex) override;

    // Takes ownership of bank, appended as the next shared bank.
    void adoptSharedBank(CAudioPresetBank* bank);

    int32_t registryId() const { return m_registryId; }
    bool showBanks() const { return m_showBanks; }
    const CString& registryName() const { return m_registryName; }
    const CStringList& factoryNames() const { return m_factoryNames; }
    const CStringList& sessionNames() const { return m_sessionNames; }
    int32_t currentSessionPreset() const { return m_currentSessionPreset; }

private:
    // The shared bank a bank index chooses (k of list 3 + k), or null.
    const CAudioPresetBank* sharedBank(int32_t k) const;
    void activateChosen(CAudioInterfaceClient& client, int32_t bank, int32_t index);
    // Appends text with its position as the item's value.
    void addItem(int32_t listId, const CString& text, CStringList& out);
    void addBankNames(CStringList& out);
    void addTitles(int32_t listId, const CStringList& names, CStringList& out);
    void addSharedTitles(int32_t listId, int32_t k, CStringList& out);

    int32_t m_registryId = -1;
    bool m_showBanks = true;
    CString m_registryName;
    CStringList m_factoryNames;
    CStringList m_sessionNames;
    int32_t m_currentSessionPreset = -1;
    CPtrArray<CAudioPresetBank> m_sharedBanks;
    CTarget<CAudioInterfaceClient*> m_client;
};

} // namespace zul
