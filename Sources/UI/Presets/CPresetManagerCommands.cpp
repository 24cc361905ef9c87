// The bank and preset commands of the preset manager: client calls for the
// session and factory banks, edits of the shared banks for the rest.

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryWriteBuffer.h"
#include "UI/Presets/CPresetListView.h"
#include "UI/Presets/CPresetManager.h"

namespace zul {

// The new bank is selected before m_pendingBankRename is set, so the pending rename refers to the
// row just shown. A refused insertion returns before the store is written or the selection moves.
CError* CPresetManager::onBankAdd(CAttrMap& attrs)
{
    if (!m_bankList || !isStoreCurrent())
        return nullptr;
    const CString name = getAttrStringCopy(CString("defbankname"));
    int32_t position = m_sharedBanks.count();
    if (attrs.boolAt("is-insert")) {
        const int32_t row = selectedBankRow();
        // An insertion goes before the selected bank. Rows above the shared ones, and no selection
        // at all, are raised to kFirstSharedRow and so give position 0. If kFirstSharedRow were 2,
        // row 4 would give 2 and row 0 would give 0.
        position = (row < kFirstSharedRow ? kFirstSharedRow : row) - kFirstSharedRow;
    }
    if (!m_sharedBanks.insertBank(position, name))
        return nullptr;
    writeStoreLogged();
    selectAndShow(m_bankList, position + kFirstSharedRow);
    m_pendingBankRename = true;
    return nullptr;
}

CError* CPresetManager::onBankCanRename()
{
    // Rows before the first shared one cannot be renamed, and a selection of -1 is turned away by
    // the same test.
    if (!m_bankList || m_bankList->selectedRow() < kFirstSharedRow)
        return nullptr;
    return ZUL_ERROR_PASS(m_bankList->editSelectedRow(false), fullName());
}

CError* CPresetManager::onBankRename()
{
    if (!m_bankList)
        return nullptr;
    // The edited text is already in the list row at this point; the bank takes its name from
    // there.
    const int32_t row = m_bankList->selectedRow();
    const CString text = m_bankList->rowText(row);
    if (!m_sharedBanks.bank(row - kFirstSharedRow) || !isStoreCurrent())
        return nullptr;
    m_sharedBanks.bank(row - kFirstSharedRow)->setName(text);
    writeStoreLogged();
    return nullptr;
}

CError* CPresetManager::onBankDelete()
{
    if (!m_bankList || !m_sharedBanks.bank(selectedSharedBank()) || !isStoreCurrent())
        return nullptr;
    m_sharedBanks.removeBank(selectedSharedBank());
    writeStoreLogged();
    return nullptr;
}

// A session or factory preset is named to the client by its index alone, while a shared preset is
// handed over itself, together with the current group.
CError* CPresetManager::onPresetActivate()
{
    const int32_t preset = selectedPresetRow();
    if (!isRegistered() || preset < 0)
        return nullptr;
    const int32_t bank = selectedBankRow();
    if (bank < 0)
        return nullptr;
    CAudioInterfaceClient* client = m_client.resolve();
    if (!client)
        return nullptr;
    if (bank == kSessionRow) {
        client->selectPreset(m_registryListenerId, preset);
    } else if (bank == kFactoryRow) {
        client->activateFactoryPreset(m_registryListenerId, preset);
    } else if (const CAudioPresetBank* shared = m_sharedBanks.bank(bank - kFirstSharedRow)) {
        // The preset row comes from the list, so it is checked against the bank before the pointer
        // is dereferenced.
        if (preset < shared->presetCount())
            client->activatePreset(m_registryListenerId, *shared->preset(preset), currentGroup());
    }
    return nullptr;
}

// Nothing is stored here. The request is entered under an id, onPresetData() finds it again by
// that id, and storeAnswer() does the insertion.
CError* CPresetManager::onPresetAdd(CAttrMap& attrs)
{
    if (!isRegistered() || m_registryId.isEmpty() || selectedBankRow() < kFirstSharedRow)
        return nullptr;
    CAudioInterfaceClient* client = m_client.resolve();
    if (!client)
        return nullptr;
    // The first preset of an empty store creates its unnamed bank, but only
    // when the answer comes: an unanswered request leaves the store as it was.
    CPresetRequest request;
    request.storeInBank = true;
    request.insert = attrs.boolAt("is-insert");
    request.bankIndex = selectedSharedBank();
    request.presetIndex = selectedPresetRow();
    // Bank 0 may be missing, because storeAnswer() creates it in an empty store. A missing bank at
    // another index ends the command.
    if (request.bankIndex != 0 && !m_sharedBanks.bank(request.bankIndex))
        return nullptr;
    // The request is entered before the client is asked: the call needs the id, and an answer
    // whose id is not in m_requests is dropped.
    const int32_t id = enterRequest(request);
    // The -1 stands where onPresetSetDefault() passes a preset index, so no listed preset is
    // named, only the current group.
    client->requestPreset(m_registryListenerId, id, false, -1, currentGroup());
    return nullptr;
}

CError* CPresetManager::onPresetReplace()
{
    if (!isRegistered() || m_registryId.isEmpty() || selectedBankRow() < kFirstSharedRow)
        return nullptr;
    const CAudioPresetBank* bank = m_sharedBanks.bank(selectedSharedBank());
    const CAudioPreset* target = bank ? bank->preset(selectedPresetRow()) : nullptr;
    // The client is resolved only when there is a preset to replace, so the one test below covers
    // both a missing target and a missing client.
    CAudioInterfaceClient* client = target ? m_client.resolve() : nullptr;
    if (!client)
        return nullptr;
    CPresetRequest request;
    request.storeInBank = true;
    request.replace = true;
    request.bankIndex = selectedSharedBank();
    request.presetIndex = selectedPresetRow();
    // storeAnswer() compares this name with the one found at the same row, to notice that the list
    // has shifted in the meantime.
    request.presetName = target->name();
    const int32_t id = enterRequest(request);
    client->requestPreset(m_registryListenerId, id, false, -1, currentGroup());
    return nullptr;
}

// Second half of onPresetAdd() and onPresetReplace(), reached from onPresetData(). The store may
// have changed since the request, so bank and preset are looked up anew by index, and the answer
// is dropped when they no longer fit.
void CPresetManager::storeAnswer(const CPresetRequest& request, const CAudioPreset& answer)
{
    if (!isStoreCurrent())
        return;
    // Only an addition may create the bank; a replacement needs a preset that already exists.
    if (m_sharedBanks.count() == 0 && request.bankIndex == 0 && !request.replace)
        m_sharedBanks.insertBank(0, CString());
    CAudioPresetBank* bank = m_sharedBanks.bank(request.bankIndex);
    if (!bank)
        return;
    const int32_t count = bank->presetCount();
    const int32_t chosen = request.presetIndex;
    CAudioPreset* target = nullptr;
    CString name;
    int32_t row = chosen;
    if (request.replace) {
        // The preset chosen at request time, still under the same name.
        target = bank->preset(chosen);
        // If another preset was inserted above the chosen one, row 3 now holds a different name
        // and the answer is dropped rather than overwriting the wrong preset. An unnamed preset
        // cannot be recognised, so it is never replaced.
        if (!target || target->name().isEmpty() || target->name().compare(request.presetName) != 0)
            return;
        name = target->name();
    } else {
        // With 5 presets, an insertion at chosen row 2 uses row 2. A plain addition, no selection
        // (-1) or a row that has since gone, such as 7, uses row 5, the end.
        row = request.insert && chosen >= 0 && chosen < count ? chosen : count;
        target = bank->insertPreset(row, CString());
        // The name has the form "registry:title", which hasPrefix() checks when a file is loaded
        // and onPresetRename() takes apart.
        name = m_registryId;
        name.append(":").append(getAttrStringCopy(CString("defpresetname")));
    }
    if (!target)
        return;
    target->assign(answer);
    // Set after assign(), so the preset ends with the name chosen above and not with one brought
    // by the answer.
    target->setName(name);
    writeStoreLogged();
    // The row counts within the request's bank, so that bank has to be the selected one before the
    // preset row is chosen.
    if (m_bankList && request.bankIndex != selectedSharedBank())
        selectAndShow(m_bankList, request.bankIndex + kFirstSharedRow);
    selectAndShow(m_presetList, row);
    // A new preset carries only the default title and goes on to a rename; a replaced one keeps
    // its name.
    m_pendingPresetRename = !request.replace;
}

CError* CPresetManager::onPresetCanRename()
{
    if (m_bankList && m_bankList->selectedRow() == kFactoryRow)
        return nullptr;
    return ZUL_ERROR_PASS(m_presetList->editSelectedRow(false), fullName());
}

CError* CPresetManager::onPresetRename()
{
    const int32_t preset = selectedPresetRow();
    if (preset < 0)
        return nullptr;
    const CString text = m_presetList->rowText(preset);
    const int32_t bank = selectedBankRow();
    // Session presets belong to the audio side: the client renames them and the shared store is
    // not written.
    if (m_bankList && bank == kSessionRow) {
        if (isRegistered())
            if (CAudioInterfaceClient* client = m_client.resolve())
                client->renamePreset(m_registryListenerId, preset, text);
        return nullptr;
    }
    if (bank < kFirstSharedRow || !isStoreCurrent())
        return nullptr;
    CAudioPresetBank* shared = m_sharedBanks.bank(bank - kFirstSharedRow);
    CAudioPreset* target = shared ? shared->preset(preset) : nullptr;
    if (!target)
        return nullptr;
    CString prefix;
    CString title;
    splitPresetName(target->name(), prefix, title);
    // Only the title is exchanged. With text "Pad", "synth:Lead" becomes "synth:Pad", so the
    // preset still matches its registry.
    target->setName(prefix.append(":").append(text));
    writeStoreLogged();
    return nullptr;
}

CError* CPresetManager::onPresetDelete()
{
    if (selectedBankRow() < kFirstSharedRow || !isStoreCurrent())
        return nullptr;
    // The bank is looked up after isStoreCurrent(), not before it.
    CAudioPresetBank* shared = m_sharedBanks.bank(selectedSharedBank());
    if (!shared || !shared->preset(selectedPresetRow()))
        return nullptr;
    shared->removePreset(selectedPresetRow());
    writeStoreLogged();
    return nullptr;
}

// A shared preset is at hand and is written at once. One from the session or factory bank must
// first be requested, and onPresetData() then writes it.
CError* CPresetManager::onPresetSetDefault()
{
    const int32_t preset = selectedPresetRow();
    if (preset < 0)
        return nullptr;
    const int32_t bank = selectedBankRow();
    if (m_bankList && bank < kFirstSharedRow) {
        CAudioInterfaceClient* client = isRegistered() ? m_client.resolve() : nullptr;
        if (!client)
            return nullptr;
        CPresetRequest request;
        request.setDefault = true;
        const int32_t id = enterRequest(request);
        client->requestPreset(m_registryListenerId, id, bank == kFactoryRow, preset, -1);
        return nullptr;
    }
    const CAudioPresetBank* shared = m_sharedBanks.bank(bank - kFirstSharedRow);
    if (const CAudioPreset* chosen = shared ? shared->preset(preset) : nullptr)
        writeDefaultPreset(*chosen);
    return nullptr;
}

// The registry and the plug-in control read the default preset from the
// product's own store only, so it is written there whichever store holds
// this manager's shared banks.
void CPresetManager::writeDefaultPreset(const CAudioPreset& preset)
{
    CMemoryWriteBuffer buffer;
    CDataBlock content;
    CError* error = preset.write(buffer);
    // Each step runs only if the one before it succeeded, so a part-written preset never reaches
    // the store. The first error is kept and logged at the end, as this method returns none.
    error = error ? error : buffer.moveTo(content, false);
    if (!error && !CLocalData::instance().writeItem(CString("default-preset"), content, this, CAudioPreset::kFileId))
        error = ZUL_ERROR(fullName(), "@zulstr_CPresetManager_writeDefaultPreset Unable to store the default preset.");
    CError::logAndDelete(ZUL_ERROR_PASS(error, fullName()));
}

} // namespace zul
