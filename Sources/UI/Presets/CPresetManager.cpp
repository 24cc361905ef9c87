/*
 * Shows the session, factory and shared banks with their presets and keeps both lists in step with
 * the audio side and the shared bank item. Changes of the selection, registry states and store
 * re-reads lead to onPresetUpdate, which rebuilds the rows and then sets the marker, the buttons
 * and any pending rename. Session and factory names are copies kept from onRegistryState, while
 * shared banks are read from the store into m_sharedBanks. initChilds must find the views before
 * it registers or reads, since these can fill the lists.
 */
#include "UI/Presets/CPresetManager.h"

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "UI/Params/CParamGroupSelector.h"
#include "UI/Presets/CPresetListView.h"
#include "UI/Presets/CTextViewPresetList.h"
#include "UI/Text/CTextView.h"

#include <algorithm>

namespace zul {

namespace {

// Drops the prefix that splitPresetName separates, so the lists show the bare title.
CString titleOf(const CString& fullName)
{
    CString prefix;
    CString title;
    splitPresetName(fullName, prefix, title);
    return title;
}

// Adds one row per name in the same order, so an index into the names, such as
// m_currentSessionPreset, is also the row to mark.
void addTitles(const CStringList& names, CStringList& rows)
{
    for (const CString* name : names)
        rows.add(titleOf(*name));
}

} // namespace

CPresetManager::CPresetManager() = default;

CPresetManager::~CPresetManager()
{
    m_listBridge.attach(nullptr, nullptr);
}

void CPresetManager::declareMembers(CClassInfo* info)
{
    CView::declareMembers(info);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CPresetManager, "bank-add", onBankAdd);
    ZUL_MESSAGE_HANDLER(info, CPresetManager, "bank-can-rename", onBankCanRename);
    ZUL_MESSAGE_HANDLER(info, CPresetManager, "bank-delete", onBankDelete);
    ZUL_MESSAGE_HANDLER(info, CPresetManager, "bank-load", onBankLoad);
    ZUL_MESSAGE_HANDLER(info, CPresetManager, "bank-rename", onBankRename);
    ZUL_MESSAGE_HANDLER(info, CPresetManager, "bank-save", onBankSave);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CPresetManager, "perform-bank-load", onPerformBankLoad);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CPresetManager, "perform-bank-save", onPerformBankSave);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CPresetManager, "perform-preset-load", onPerformPresetLoad);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CPresetManager, "perform-preset-save", onPerformPresetSave);
    ZUL_MESSAGE_HANDLER(info, CPresetManager, "preset-activate", onPresetActivate);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CPresetManager, "preset-add", onPresetAdd);
    ZUL_MESSAGE_HANDLER(info, CPresetManager, "preset-can-rename", onPresetCanRename);
    ZUL_MESSAGE_HANDLER(info, CPresetManager, "preset-delete", onPresetDelete);
    ZUL_MESSAGE_HANDLER(info, CPresetManager, "preset-load", onPresetLoad);
    ZUL_MESSAGE_HANDLER(info, CPresetManager, "preset-rename", onPresetRename);
    ZUL_MESSAGE_HANDLER(info, CPresetManager, "preset-replace", onPresetReplace);
    ZUL_MESSAGE_HANDLER(info, CPresetManager, "preset-save", onPresetSave);
    ZUL_MESSAGE_HANDLER(info, CPresetManager, "preset-set-default", onPresetSetDefault);
    ZUL_MESSAGE_HANDLER(info, CPresetManager, "preset-update", onPresetUpdate);
    ZUL_MESSAGE_HANDLER(info, CPresetManager, "shared-banks-update", onSharedBanksUpdate);
}

CError* CPresetManager::init()
{
    if (CError* error = CWinDrag::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_checkRouting = getAttrBool(CString("is-check-routing-compatibility"), false);
    m_midSide = getAttrBool(CString("is-mid-side"), false);
    m_sidechain = getAttrBool(CString("is-sidechain"), false);
    m_client.bind(this, CString("interface-client"), CString(), nullptr);
    m_client.setReportMissing(true);
    // The selector is optional: without the attribute the pointer stays null and currentGroup
    // gives -1.
    if (!getAttrStringCopy(CString("group-selector")).isEmpty())
        if (CError* error = findObjectByAttr(m_groupSelector, CString("group-selector"), false))
            return ZUL_ERROR_PASS(error, fullName());
    m_globalData = getAttrBool(CString("is-global-data"), false);
    static const char* const kFileEvents[][2] = {{"on-bank-load", "perform-bank-load"},
                                                 {"on-bank-save", "perform-bank-save"},
                                                 {"on-preset-load", "perform-preset-load"},
                                                 {"on-preset-save", "perform-preset-save"}};
    // The manager listens to itself: "on-bank-load" raised on it, for instance, is delivered as
    // "perform-bank-load" and reaches onPerformBankLoad.
    for (const auto& pair : kFileEvents)
        listenObject(fullName(), CString(pair[0]), CString(pair[1]));
    return nullptr;
}

CError* CPresetManager::initChilds()
{
    if (CError* error = CView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    findViews();
    // Only the preset list is required. Without a bank list selectedBankRow falls back to the
    // first shared bank.
    if (!m_presetList)
        return ZUL_ERROR(fullName(), "@zulstr_CPresetManager_initChilds_NoPresetList No preset list view found.");
    // Without a registry name or a client the id stays -1, and the session and factory rows then
    // list no presets.
    const CString registry = getAttrStringCopy(CString("param-registry"));
    if (!registry.isEmpty())
        if (CAudioInterfaceClient* client = m_client.resolve())
            client->addRegistryListener(registry, this, m_registryListenerId);
    const CString name = storeName();
    if (!name.isEmpty()) {
        // The owner is set before attaching, and the bridge attached before the first read, so
        // that a write landing in between still brings a re-read.
        m_listBridge.owner = this;
        m_listBridge.attach(&store(), &name);
    }
    // A failed read is only logged, so the window still opens. The update that follows is needed
    // even when the read changed nothing or there is no store name, as it fills the lists for the
    // first time.
    CError::logAndDelete(readSharedBanks(true));
    return ZUL_ERROR_PASS(onPresetUpdate(), fullName());
}

void CPresetManager::deinit()
{
    m_listBridge.attach(nullptr, nullptr);
    m_listBridge.owner = nullptr;
    // The listener is removed while its id is still known; resetting the id first would make
    // isRegistered false and leave the registration behind.
    CAudioInterfaceClient* client = m_client.resolve();
    if (client && isRegistered())
        client->removeRegistryListener(m_registryListenerId);
    m_registryListenerId = -1;
    // Answers that come after the close have nowhere to go.
    m_requests.clear();
    CWinDrag::deinit();
}

void CPresetManager::findViews()
{
    CObject* bankView = nullptr;
    CObject* presetView = nullptr;
    m_bankList = findList("bank-list-path", m_bankListAdapter, bankView);
    m_presetList = findList("preset-list-path", m_presetListAdapter, presetView);
    if (m_bankList) {
        const CString bankList = bankView->fullName();
        // Selecting another bank refreshes the preset list; the same event on the preset list
        // below refreshes the buttons, which depend on the selected preset.
        listenObject(bankList, CString("selected-paragraph-changed"), CString("preset-update"));
        listenObject(bankList, CString("paragraph-text-changed"), CString("bank-rename"));
    }
    if (m_presetList) {
        const CString presetList = presetView->fullName();
        listenObject(presetList, CString("paragraph-dbl-clicked"), CString("preset-activate"));
        listenObject(presetList, CString("selected-paragraph-changed"), CString("preset-update"));
        listenObject(presetList, CString("paragraph-text-changed"), CString("preset-rename"));
    }
    // The order of both name arrays must match the BankButton and PresetButton enums, because
    // updateButtonStates addresses the buttons by index. The enum counts are also the loop limits,
    // so a name missing here would be read past the end.
    static const char* const kBankButtons[] = {"add", "delete", "load", "save"};
    static const char* const kPresetButtons[] = {"add", "delete", "replace", "load", "save", "activate", "set-default"};
    findButtons("bank-buttons-path", kBankButtons, kBankButtonCount, m_bankButtons);
    findButtons("preset-buttons-path", kPresetButtons, kPresetButtonCount, m_presetButtons);
}

// A list is a text view of the description, seen through an adapter the
// manager keeps, or an object that is a list view itself.
CPresetListView* CPresetManager::findList(const char* attrName, std::unique_ptr<CTextViewPresetList>& adapter,
                                          CObject*& found)
{
    CString path(".");
    path.append(getAttrStringCopy(CString(attrName)));
    found = findObject(path);
    adapter.reset();
    if (auto* view = dynamic_cast<CTextView*>(found)) {
        adapter = std::make_unique<CTextViewPresetList>(*view);
        return adapter.get();
    }
    // An object of neither kind clears found as well, so found is non-null exactly when a list is
    // returned.
    auto* list = dynamic_cast<CPresetListView*>(found);
    if (!list)
        found = nullptr;
    return list;
}

void CPresetManager::findButtons(const char* attrName, const char* const* names, int count, CViewBasePlacement** out)
{
    const CString group = getAttrStringCopy(CString(attrName));
    for (int i = 0; i < count; ++i) {
        // A group "tools" and the name "add" give the path ".tools.add". A button that isn't found
        // stays null and is skipped when states are set.
        CString path(".");
        path.append(group).append(".").append(names[i]);
        out[i] = dynamic_cast<CViewBasePlacement*>(findObject(path));
    }
}

CApplicationData& CPresetManager::store() const
{
    return CSharedBankList::storeOf(m_globalData);
}

CString CPresetManager::storeName()
{
    return getAttrStringCopy(CString("store-name"));
}

int32_t CPresetManager::selectedBankRow() const
{
    // The fallback row 2 makes selectedSharedBank give 2 - 2 = 0, the bank shown when there is no
    // bank list.
    return m_bankList ? m_bankList->selectedRow() : kFirstSharedRow;
}

int32_t CPresetManager::selectedPresetRow() const
{
    return m_presetList ? m_presetList->selectedRow() : -1;
}

bool CPresetManager::isPresetSelected() const
{
    // The no-items title must not count as a preset, so the placeholder is ruled out before the
    // rows and the selection are looked at.
    return m_presetList && !m_presetList->isShowingPlaceholder() && m_presetList->rowCount() > 0 &&
           m_presetList->selectedRow() >= 0;
}

int32_t CPresetManager::currentGroup() const
{
    return m_groupSelector ? m_groupSelector->currentGroupIndex() : -1;
}

// ---- the shared bank store

CError* CPresetManager::writeSharedBanks()
{
    // Without a store name the shared banks live only in this object, and both writing and reading
    // succeed without doing anything.
    const CString name = storeName();
    if (name.isEmpty())
        return nullptr;
    return ZUL_ERROR_PASS(m_sharedBanks.writeTo(store(), name, this), fullName());
}

CError* CPresetManager::readSharedBanks(bool force)
{
    const CString name = storeName();
    if (name.isEmpty())
        return nullptr;
    bool changed = false;
    if (CError* error = m_sharedBanks.readFrom(store(), name, force, changed))
        return ZUL_ERROR_PASS(error, fullName());
    // The lists are rebuilt only when readFrom reports a change; a failed read returns before
    // touching them.
    return changed ? ZUL_ERROR_PASS(onPresetUpdate(), fullName()) : nullptr;
}

CError* CPresetManager::onSharedBanksUpdate()
{
    CError::logAndDelete(readSharedBanks(false));
    return nullptr;
}

bool CPresetManager::isStoreCurrent()
{
    const CString name = storeName();
    if (name.isEmpty())
        return true;
    CDataBlock item;
    store().readItem(name, item, CSharedBankList::kTypeTag, true);
    const CDataBlock& shown = m_sharedBanks.lastImage();
    // Compares the stored bytes with the image last read or written here. An absent or empty item
    // counts as current, so it blocks no edit. The sizes are compared first because std::equal
    // would otherwise run past the end of a shorter image.
    if (item.size() == 0 ||
        (item.size() == shown.size() && std::equal(item.data(), item.data() + item.size(), shown.data())))
        return true;
    bool changed = false;
    CError::logAndDelete(m_sharedBanks.readFrom(store(), name, false, changed));
    // Runs whatever the re-read gave, and the answer is false even if it failed, so the caller
    // drops the edit.
    CError::logAndDelete(onPresetUpdate());
    return false;
}

void CPresetManager::writeStoreLogged()
{
    CError::logAndDelete(writeSharedBanks());
}

// ---- registry state and the lists

void CPresetManager::onRegistryState(bool factoryBank, const CString& registryId, const CStringList& presetNames,
                                     int32_t currentIndex)
{
    m_registryId = registryId;
    // Each call replaces the names of one bank only. The current index is kept just for the
    // session bank, the only one that gets a marker.
    if (factoryBank) {
        m_factoryNames = presetNames;
    } else {
        m_sessionNames = presetNames;
        m_currentSessionPreset = currentIndex;
    }
    CError::logAndDelete(onPresetUpdate());
}

CError* CPresetManager::onPresetUpdate()
{
    if (!m_presetList)
        return nullptr;
    // Cleared before the rows change, so that no old marker survives an early return; it is set
    // again below only for the session bank.
    m_presetList->setMarkedRow(-1);
    CStringList rows;
    bool sessionShown = false;
    if (m_bankList) {
        // The bank list comes first because its clamp can move the selection. If three shared
        // banks become two, the rows shrink from 0-4 to 0-3, and a selected row 4 is pulled back
        // inside before it is read here.
        if (CError* error = rebuildBankList())
            return ZUL_ERROR_PASS(error, fullName());
        const int32_t bank = m_bankList->selectedRow();
        if (bank >= kFirstSharedRow) {
            addSharedTitles(bank - kFirstSharedRow, rows);
        } else if (isRegistered()) {
            addTitles(bank == kFactoryRow ? m_factoryNames : m_sessionNames, rows);
            sessionShown = bank != kFactoryRow;
        }
    } else {
        addSharedTitles(0, rows);
    }
    CError* error = m_presetList->setRows(rows);
    // The clamp runs only if the rows were set, so the first error is the one passed on.
    error = error ? error : m_presetList->clampSelection();
    if (error)
        return ZUL_ERROR_PASS(error, fullName());
    if (sessionShown)
        m_presetList->setMarkedRow(m_currentSessionPreset);
    // Follows the clamp, since the states depend on the final selection; renames come last because
    // they edit a row of the rebuilt lists.
    updateButtonStates();
    return ZUL_ERROR_PASS(startPendingRenames(), fullName());
}

CError* CPresetManager::rebuildBankList()
{
    CStringList rows;
    // The two fixed rows must stay in the order of kSessionRow and kFactoryRow. Shared bank k then
    // stands at row k + 2.
    rows.add(CString("Session Bank"));
    rows.add(CString("Factory ROM"));
    for (int32_t k = 0; k < m_sharedBanks.count(); ++k)
        rows.add(m_sharedBanks.bank(k)->name());
    if (CError* error = m_bankList->setRows(rows))
        return error;
    return m_bankList->clampSelection();
}

void CPresetManager::addSharedTitles(int32_t bank, CStringList& rows) const
{
    const CAudioPresetBank* shared = m_sharedBanks.bank(bank);
    // An index without a bank gives a null pointer and so adds no rows.
    for (int32_t j = 0; shared && j < shared->presetCount(); ++j) {
        const CAudioPreset& preset = *shared->preset(j);
        CString row;
        // The mark goes into the row text only; the preset keeps its name and its place, so rows
        // still match preset indexes.
        if (m_checkRouting && !CAudioParamRegistry::isRoutingCompatible(preset, m_midSide, m_sidechain))
            row.append("(n/a) ");
        rows.add(row.append(titleOf(preset.name())));
    }
}

CError* CPresetManager::startPendingRenames()
{
    if (m_pendingBankRename) {
        // Each flag is cleared before its edit starts, so an update raised by the edit, or a
        // failed one, doesn't start it again. If the bank edit fails, the preset rename stays
        // pending for the next update.
        m_pendingBankRename = false;
        if (m_bankList)
            if (CError* error = m_bankList->editSelectedRow(true))
                return error;
    }
    if (m_pendingPresetRename) {
        m_pendingPresetRename = false;
        return m_presetList->editSelectedRow(true);
    }
    return nullptr;
}

void CPresetManager::updateButtonStates()
{
    const int32_t bank = selectedBankRow();
    const bool shared = bank >= kFirstSharedRow;
    const bool factory = m_bankList && bank == kFactoryRow;
    const bool preset = isPresetSelected();
    // Both arrays follow the enum order. With a factory preset selected, for example, save,
    // activate and set-default are enabled, while add, delete, replace and load are not.
    const bool bankEnabled[kBankButtonCount] = {true, shared, true, true};
    const bool presetEnabled[kPresetButtonCount] = {
        shared, shared && preset, shared && preset, preset && !factory, preset, preset, preset};
    for (int i = 0; i < kBankButtonCount; ++i)
        if (m_bankButtons[i])
            CError::logAndDelete(m_bankButtons[i]->setDisabled(!bankEnabled[i]));
    for (int i = 0; i < kPresetButtonCount; ++i)
        if (m_presetButtons[i])
            CError::logAndDelete(m_presetButtons[i]->setDisabled(!presetEnabled[i]));
}

void CPresetManager::selectAndShow(CPresetListView* list, int32_t row)
{
    // The list may be null, as the bank list is optional. Selecting raises no event, so the
    // buttons and the preset list aren't refreshed by this call.
    if (!list)
        return;
    list->selectRow(row);
    list->revealSelection();
}

int32_t CPresetManager::enterRequest(const CPresetRequest& request)
{
    // The counter starts at -1, so the first id is 0; the answer is matched to its record by this
    // id.
    const int32_t id = ++m_requestCounter;
    m_requests.set(id, request);
    return id;
}

} // namespace zul
