/*
 * Builds the bank and preset lists and turns a chosen item back into a preset activation. Session
 * and factory names arrive from the interface client through onRegistryState, shared banks from
 * the store item through readSharedBanks, and both tell consumers to fetch again. A choice comes
 * back only as a list id and an index, so getListItems, getChildListId and activateChosen must
 * keep to the same numbering. init binds the client and reads the options, initChilds subscribes
 * and loads the shared banks, and deinit ends the subscriptions.
 */
#include "UI/Params/CDynListPresets.h"

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Core/CApplicationData.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"

namespace zul {

namespace {

// Bank indices of a choice: the list a bank opens is its position + 1.
constexpr int32_t kSessionBank = 0;
constexpr int32_t kFactoryBank = 1;
constexpr int32_t kFirstSharedBank = 2;

bool isIndexOf(const CStringList& names, int32_t index)
{
    return index >= 0 && index < names.count();
}

CString titleOf(const CString& fullName)
{
    CString prefix;
    CString title;
    // Only the title part is kept; the prefix is dropped.
    splitPresetName(fullName, prefix, title);
    return plainItemText(title);
}

} // namespace

CDynListPresets::~CDynListPresets()
{
    // Detaches here too, so the bridge is released even if deinit did not run.
    m_listBridge.attach(nullptr, nullptr);
}

void CDynListPresets::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CDynListPresets, "activate-preset", onActivatePreset);
    ZUL_MESSAGE_HANDLER(info, CDynListPresets, "shared-banks-update", onSharedBanksUpdate);
}

CError* CDynListPresets::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_client.bind(this, CString("interface-client"), CString(), nullptr);
    m_client.setReportMissing(true);
    m_checkRouting = getAttrBool(CString("is-check-routing-compatibility"), false);
    m_globalData = getAttrBool(CString("is-global-data"), false);
    m_midSide = getAttrBool(CString("is-mid-side"), false);
    m_sidechain = getAttrBool(CString("is-sidechain"), false);
    m_showBanks = getAttrBool(CString("is-show-banks"), true);
    return nullptr;
}

CError* CDynListPresets::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    const CString registry = getAttrStringCopy(CString("param-registry"));
    // Without a registry name or a client, m_registryId stays -1. Activation is then ignored, the
    // session and factory lists stay empty, and deinit has no listener to remove.
    if (!registry.isEmpty())
        if (CAudioInterfaceClient* client = m_client.resolve())
            client->addRegistryListener(registry, this, m_registryId);
    const CString storeName = getAttrStringCopy(CString("store-name"));
    if (!storeName.isEmpty()) {
        // The owner is set before attaching and cleared only after detaching in deinit, so an
        // attached bridge has its owner.
        m_listBridge.owner = this;
        m_listBridge.attach(&CSharedBankList::storeOf(m_globalData), &storeName);
    }
    // A failed read is logged and does not fail initChilds, so the session and factory banks
    // remain usable.
    CError::logAndDelete(readSharedBanks(true));
    return nullptr;
}

void CDynListPresets::deinit()
{
    m_listBridge.attach(nullptr, nullptr);
    m_listBridge.owner = nullptr;
    CAudioInterfaceClient* client = m_client.resolve();
    if (client && m_registryId != -1)
        client->removeRegistryListener(m_registryId);
    // Back to -1, so a late "activate-preset" does nothing.
    m_registryId = -1;
    CObject::deinit();
}

CError* CDynListPresets::onActivatePreset(CAttrMap& attrs)
{
    if (m_registryId == -1)
        return nullptr;
    // List 3 gives bank 2, the first shared bank. Without banks the value -1 passes by the session
    // and factory cases in activateChosen.
    const int32_t bank = m_showBanks ? attrs.intAt("list-id") - 1 : -1;
    const int32_t index = attrs.intAt("index");
    if (CAudioInterfaceClient* client = m_client.resolve())
        activateChosen(*client, bank, index);
    return nullptr;
}

void CDynListPresets::activateChosen(CAudioInterfaceClient& client, int32_t bank, int32_t index)
{
    // Session and factory indices are checked against the last registry
    // state, so a stale pop-up never sends an index the instance lacks.
    if (bank == kSessionBank) {
        if (isIndexOf(m_sessionNames, index))
            client.selectPreset(m_registryId, index);
        return;
    }
    if (bank == kFactoryBank) {
        if (isIndexOf(m_factoryNames, index))
            client.activateFactoryPreset(m_registryId, index);
        return;
    }
    // Bank 4 means shared bank 2; without banks the choice is from shared bank 0. The index is
    // checked against the bank as it is now, which may differ from when the pop-up was filled.
    const CAudioPresetBank* shared = sharedBank(m_showBanks ? bank - kFirstSharedBank : 0);
    if (shared && index >= 0 && index < shared->presetCount())
        client.activatePreset(m_registryId, *shared->preset(index), -1);
}

int32_t CDynListPresets::getMarkedItem(int32_t listId)
{
    // Only the session list has a current preset to mark.
    return m_showBanks && listId == kSessionBank + 1 ? m_currentSessionPreset : -1;
}

int32_t CDynListPresets::getChildListId(int32_t listId, int32_t position)
{
    if (listId == -1)
        return 0;
    // Position 3 of the bank list opens list 4, which is shared bank 1. Preset lists open nothing.
    return m_showBanks && listId == 0 ? position + 1 : -1;
}

CError* CDynListPresets::getListItems(int32_t listId, CStringList& out)
{
    if (!m_showBanks) {
        if (listId == 0)
            addSharedTitles(listId, 0, out);
        return nullptr;
    }
    if (listId == 0)
        addBankNames(out);
    else if (listId == kSessionBank + 1)
        addTitles(listId, m_sessionNames, out);
    else if (listId == kFactoryBank + 1)
        addTitles(listId, m_factoryNames, out);
    else if (sharedBank(listId - 1 - kFirstSharedBank))
        addSharedTitles(listId, listId - 1 - kFirstSharedBank, out);
    else if (listId > kFactoryBank + 1) {
        // An id above 2 that matches no shared bank gives one unavailable item with value -1
        // instead of an error. With two shared banks, lists 3 and 4 exist and 5 ends here.
        out.clear();
        CString item("Invalid list identifier ");
        item.append(CString::fromInt(listId));
        out.add(item);
        recordItem(listId, 0, -1, true);
    }
    return nullptr;
}

CError* CDynListPresets::readSharedBanks(bool force)
{
    const CString storeName = getAttrStringCopy(CString("store-name"));
    if (storeName.isEmpty())
        return nullptr;
    // The item is parsed whole before it replaces the banks, so a damaged
    // item leaves banks and titles as they were and never lets a title
    // choose another bank's preset.
    bool changed = false;
    if (CError* error = m_sharedBanks.readFrom(CSharedBankList::storeOf(m_globalData), storeName, force, changed))
        return ZUL_ERROR_PASS(error, fullName());
    // Consumers are told only when the read reported a change.
    return changed ? ZUL_ERROR_PASS(notifyListUpdated(), fullName()) : nullptr;
}

CError* CDynListPresets::onSharedBanksUpdate()
{
    // The handler reports success even when the read fails; the error is only logged.
    CError::logAndDelete(readSharedBanks(false));
    return nullptr;
}

void CDynListPresets::addItem(int32_t listId, const CString& text, CStringList& out)
{
    // The count before the add is the new item's position, so the record must come before the add.
    // This needs out to start empty: the third item gets position 2 and value 2.
    recordItem(listId, out.count(), out.count());
    out.add(text);
}

void CDynListPresets::addBankNames(CStringList& out)
{
    addItem(0, CString("Session Bank"), out);
    addItem(0, CString("Factory ROM"), out);
    // Shared bank k lands at position 2 + k, which getChildListId maps to list 3 + k.
    for (int32_t k = 0; k < m_sharedBanks.count(); ++k)
        addItem(0, plainItemText(m_sharedBanks.bank(k)->name()), out);
}

void CDynListPresets::addTitles(int32_t listId, const CStringList& names, CStringList& out)
{
    // Without a registry the instance has told nothing of these banks.
    if (m_registryId == -1)
        return;
    // No name is skipped, so an item's position is also its index in the names, which
    // activateChosen relies on.
    for (int i = 0; i < names.count(); ++i)
        addItem(listId, titleOf(*names[i]), out);
}

void CDynListPresets::addSharedTitles(int32_t listId, int32_t k, CStringList& out)
{
    const CAudioPresetBank* bank = sharedBank(k);
    // An absent bank ends the loop at once. As in addItem, the position is the count before the
    // add.
    for (int32_t i = 0; bank && i < bank->presetCount(); ++i)
        out.add(sharedTitle(listId, out.count(), *bank->preset(i)));
}

CString CDynListPresets::sharedTitle(int32_t listId, int32_t position, const CAudioPreset& preset)
{
    const bool available = !m_checkRouting || CAudioParamRegistry::isRoutingCompatible(preset, m_midSide, m_sidechain);
    // The mark is passed in both cases, so a preset that has become compatible loses an older
    // mark.
    recordItem(listId, position, position, !available);
    CString text(available ? "" : "(n/a) ");
    return text.append(titleOf(preset.name()));
}

const CAudioPresetBank* CDynListPresets::sharedBank(int32_t k) const
{
    return m_sharedBanks.bank(k);
}

void CDynListPresets::onRegistryState(bool factoryBank, const CString& registryName, const CStringList& presetNames,
                                      int32_t currentIndex)
{
    m_registryName = registryName;
    // A factory state replaces only the factory names; currentIndex is used for the session bank
    // alone.
    if (factoryBank) {
        m_factoryNames.assign(presetNames);
    } else {
        m_sessionNames.assign(presetNames);
        m_currentSessionPreset = currentIndex;
        // The title the editor shows as the current preset's name, set as
        // plain text: a preset's title is the user's, never a reference or
        // markup.
        const bool known = currentIndex >= 0 && currentIndex < m_sessionNames.count();
        // An index outside the names, such as -1, empties the title.
        CError::logAndDelete(setAttrStringLiteral(
            CString("current-title"), known ? plainItemText(titleOf(*m_sessionNames[currentIndex])) : CString(), true));
    }
    // Comes after the names are stored, because listeners may fetch the lists again inside this
    // call.
    CError::logAndDelete(notifyListUpdated());
}

void CDynListPresets::adoptSharedBank(CAudioPresetBank* bank)
{
    // Raises no update event and leaves cached records alone, so consumers are not told of the
    // added bank.
    m_sharedBanks.appendBank(bank);
}

} // namespace zul
