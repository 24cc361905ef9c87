// The preset manager's file commands and the answers of the audio side to
// its requests.

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CMemoryWriteBuffer.h"
#include "UI/CFileDialog.h"
#include "UI/Presets/CPresetListView.h"
#include "UI/Presets/CPresetManager.h"
#include "UI/Presets/PresetFiles.h"

namespace zul {

namespace {

// "path" followed by "filename"; empty when no file was chosen.
CString chosenFile(CAttrMap& attrs)
{
    // The folder counts only together with a file name. The two are joined with nothing between
    // them, so "path" has to end in its own separator.
    const CString fileName = attrs.textAt("filename");
    if (fileName.isEmpty())
        return CString();
    CString path = attrs.textAt("path");
    return path.append(fileName);
}

// The name after the folder.
CString fileNameOf(const CString& path)
{
    // Both kinds of slash end the search, so "C:\sets/a.cbf" gives "a.cbf". A path without a slash
    // is returned whole.
    for (int i = path.length() - 1; i >= 0; --i)
        if (path.at(i) == '/' || path.at(i) == '\\')
            return path.mid(i + 1);
    return path;
}

// The part before the title must equal the registry id exactly; a preset made for another registry
// fails here.
bool hasPrefix(const CAudioPreset& preset, const CString& registryId)
{
    CString prefix;
    CString title;
    splitPresetName(preset.name(), prefix, title);
    return prefix.compare(registryId) == 0;
}

// Serves presets and banks alike. The content is filled only after the whole record was written,
// and the caller owns a returned error.
template <class T> CError* serialised(const T& record, CDataBlock& content)
{
    CMemoryWriteBuffer buffer;
    CError* error = record.write(buffer);
    return error ? error : buffer.moveTo(content, false);
}

} // namespace

CError* CPresetManager::requestFile(int32_t mode, const CString& fileName, const char* extension,
                                    const char* description, const char* resultEvent, const char* folderItem)
{
    CFileDialogRequest request;
    request.mode = mode;
    request.initialFileName = fileName;
    request.filters.set(CString(extension), CString(description));
    request.resultEvent = CString(resultEvent);
    // Loading and saving pass the same item name for one kind of file, so both share one
    // remembered folder.
    request.folderMemoryItem = CString(folderItem);
    // At the manager's window, answered in its name.
    return ZUL_ERROR_PASS(openFileDialog(request), fullName());
}

CString CPresetManager::proposedFileName(CPresetListView* list)
{
    CString name = getAttrStringCopy(CString("filename-prefix"));
    CString row = list ? list->rowText(list->selectedRow()) : CString();
    // The routing mark is no part of the preset's name.
    static const CString kMark("(n/a) ");
    // The length is tested first, so a row shorter than the mark is left alone. "(n/a) Lead" loses
    // its first 6 characters and becomes "Lead".
    if (row.length() >= kMark.length() && row.mid(0, kMark.length()).compare(kMark) == 0)
        row = row.mid(kMark.length());
    // Prefix and row are cleaned together, so characters from either are covered.
    return sanitisedFileName(name.append(row));
}

CError* CPresetManager::onBankLoad()
{
    return requestFile(CFileDialogOptions::kOpen, CString(), "cbf", "Compressed bank files", "on-bank-load",
                       "defpath-bank");
}

CError* CPresetManager::onBankSave()
{
    return requestFile(CFileDialogOptions::kSave, proposedFileName(m_bankList), "cbf", "Compressed bank files",
                       "on-bank-save", "defpath-bank");
}

CError* CPresetManager::onPresetLoad()
{
    return requestFile(CFileDialogOptions::kOpen, CString(), "cpf", "Compressed preset files", "on-preset-load",
                       "defpath-preset");
}

CError* CPresetManager::onPresetSave()
{
    return requestFile(CFileDialogOptions::kSave, proposedFileName(m_presetList), "cpf", "Compressed preset files",
                       "on-preset-save", "defpath-preset");
}

// The event gets the file name without its folder. The returned error concerns the running of the
// event's commands, not the file failure that led to it.
CError* CPresetManager::runErrorEvent(const char* eventName, const CString& path)
{
    CAttrMap attrs;
    if (CAttrValue* slot = attrs.findOrInsert("file-name"))
        slot->setFromCString(fileNameOf(path));
    return ZUL_ERROR_PASS(runCommands(CString(eventName), &attrs), fullName());
}

// The file is read and checked in full before the store is touched, so a refused file leaves the
// banks as they were.
CError* CPresetManager::onPerformBankLoad(CAttrMap& attrs)
{
    int32_t position = m_bankList ? selectedSharedBank() : 0;
    if (position < 0)
        position = -1;
    // The loaded bank goes in after the selected one, at position + 1. With 3 banks, selection 1
    // gives 2 and an out-of-range 5 is lowered to 2 and gives 3. In an empty store 0 becomes -1,
    // which gives 0.
    if (position >= m_sharedBanks.count())
        position = m_sharedBanks.count() - 1;
    const CString path = chosenFile(attrs);
    if (path.isEmpty())
        return nullptr;
    CAudioPresetBank loaded;
    if (CError* error = readBankFile(path, loaded)) {
        // The read error is dropped because the user is told through the event instead.
        delete error;
        return runErrorEvent("error-bank-load", path);
    }
    // One preset of another registry refuses the whole bank; a bank without presets passes.
    for (int32_t j = 0; j < loaded.presetCount(); ++j)
        if (!hasPrefix(*loaded.preset(j), m_registryId))
            return runErrorEvent("error-bank-load", path);
    if (!isStoreCurrent())
        return nullptr;
    CAudioPresetBank* bank = m_sharedBanks.insertBank(position + 1, CString());
    if (!bank)
        return nullptr;
    bank->assign(loaded);
    writeStoreLogged();
    selectAndShow(m_bankList, position + 1 + kFirstSharedRow);
    return nullptr;
}

CError* CPresetManager::onPerformPresetLoad(CAttrMap& attrs)
{
    const CString path = chosenFile(attrs);
    if (path.isEmpty())
        return nullptr;
    CAudioPreset loaded;
    if (CError* error = readPresetFile(path, loaded)) {
        delete error;
        return runErrorEvent("error-preset-load", path);
    }
    if (!hasPrefix(loaded, m_registryId))
        return runErrorEvent("error-preset-load", path);
    const int32_t bank = m_bankList ? selectedSharedBank() : 0;
    // With no preset selected this is -1, so the loaded preset goes in at row 0.
    const int32_t preset = isPresetSelected() ? selectedPresetRow() : -1;
    // Bank indices here count from the first shared row, so the session row shows up as a negative
    // number: -2 if the rows were 0 and 2.
    if (bank == kSessionRow - kFirstSharedRow) {
        CAudioInterfaceClient* client = isRegistered() ? m_client.resolve() : nullptr;
        // For the session bank the preset is activated and not stored. A refusal by the client is
        // reported as a wrong preset type.
        if (client && !client->activatePreset(m_registryListenerId, loaded, -1))
            return runErrorEvent("error-preset-type", path);
        return nullptr;
    }
    CAudioPresetBank* shared = m_sharedBanks.bank(bank);
    // The row must exist in the bank, or be -1. The last row is allowed and makes the insertion an
    // append.
    if (!shared || preset >= shared->presetCount() || !isStoreCurrent())
        return nullptr;
    // Looked up again, so the insertion does not rest on a pointer taken before isStoreCurrent().
    shared = m_sharedBanks.bank(bank);
    CAudioPreset* target = shared ? shared->insertPreset(preset + 1, CString()) : nullptr;
    if (!target)
        return nullptr;
    target->assign(loaded);
    writeStoreLogged();
    selectAndShow(m_presetList, preset + 1);
    return nullptr;
}

// A shared bank is written at once. A session or factory bank has to be requested, and
// onBankData() writes the file when the answer comes.
CError* CPresetManager::onPerformBankSave(CAttrMap& attrs)
{
    const CString path = chosenFile(attrs);
    if (path.isEmpty())
        return nullptr;
    const int32_t row = selectedBankRow();
    if (m_bankList && row < kFirstSharedRow) {
        // A row of -1 means no bank is selected; it leaves the client null and ends the command.
        CAudioInterfaceClient* client = row >= 0 && isRegistered() ? m_client.resolve() : nullptr;
        if (!client)
            return nullptr;
        CPresetRequest request;
        request.saveBankFile = true;
        // The answer brings only the id and the bank, so the path has to wait in the request.
        request.path = path;
        const int32_t id = enterRequest(request);
        client->requestBank(m_registryListenerId, id, row == kFactoryRow);
        return nullptr;
    }
    const CAudioPresetBank* bank = m_sharedBanks.bank(row - kFirstSharedRow);
    if (!bank)
        return nullptr;
    CDataBlock content;
    if (CError* error = serialised(*bank, content)) {
        CError::logAndDelete(error);
        return runErrorEvent("error-bank-save", path);
    }
    // writeBankFile() has already turned a failed write into an event; what is logged here is a
    // failure to run that event.
    CError::logAndDelete(writeBankFile(path, content));
    return nullptr;
}

CError* CPresetManager::onPerformPresetSave(CAttrMap& attrs)
{
    const CString path = chosenFile(attrs);
    const int32_t preset = selectedPresetRow();
    if (path.isEmpty() || preset < 0)
        return nullptr;
    const int32_t bank = m_bankList ? selectedSharedBank() : 0;
    // Negative indices are the rows before the shared banks, whose presets the client must deliver
    // first.
    if (bank < 0) {
        CAudioInterfaceClient* client = isRegistered() ? m_client.resolve() : nullptr;
        if (!client)
            return nullptr;
        CPresetRequest request;
        request.savePresetFile = true;
        request.path = path;
        const int32_t id = enterRequest(request);
        // The factory row is compared in the same shifted counting as bank. The final -1 names no
        // group, unlike onPresetAdd(), which passes the current one.
        client->requestPreset(m_registryListenerId, id, bank == kFactoryRow - kFirstSharedRow, preset, -1);
        return nullptr;
    }
    const CAudioPresetBank* shared = m_sharedBanks.bank(bank);
    const CAudioPreset* chosen = shared ? shared->preset(preset) : nullptr;
    if (!chosen)
        return nullptr;
    CDataBlock content;
    if (CError* error = serialised(*chosen, content)) {
        CError::logAndDelete(error);
        return runErrorEvent("error-preset-save", path);
    }
    CError::logAndDelete(writePresetFile(path, content));
    return nullptr;
}

// A failed write is reported through the event and its error is deleted, so a caller sees only an
// error from running the event.
CError* CPresetManager::writePresetFile(const CString& path, const CDataBlock& content)
{
    if (CError* error = writeRecordFile(path, content, CAudioPreset::kFileId)) {
        delete error;
        return runErrorEvent("error-preset-save", path);
    }
    return nullptr;
}

CError* CPresetManager::writeBankFile(const CString& path, const CDataBlock& content)
{
    if (CError* error = writeRecordFile(path, content, CAudioPresetBank::kFileId)) {
        delete error;
        return runErrorEvent("error-bank-save", path);
    }
    return nullptr;
}

// Dispatches an answer by the flags its request was entered with. An unknown id is ignored.
void CPresetManager::onPresetData(int32_t requestId, CAudioPreset& preset)
{
    auto* node = m_requests.find(requestId);
    if (!node)
        return;
    // Copied because the erase below destroys the node. Erasing before the work means that a
    // second answer with the same id finds nothing.
    const CPresetRequest request = node->value;
    m_requests.erase(requestId);
    if (request.storeInBank) {
        storeAnswer(request, preset);
        return;
    }
    CDataBlock content;
    // Serialised before the purpose is looked at, so a preset that cannot be written neither opens
    // a file nor reaches the default.
    if (CError* error = serialised(preset, content)) {
        // A part-written record would be a damaged file or default.
        CError::logAndDelete(error);
        if (request.savePresetFile)
            CError::logAndDelete(runErrorEvent("error-preset-save", request.path));
        return;
    }
    if (request.savePresetFile)
        CError::logAndDelete(writePresetFile(request.path, content));
    else if (request.setDefault)
        writeDefaultPreset(preset);
}

void CPresetManager::onBankData(int32_t requestId, CAudioPresetBank& bank)
{
    auto* node = m_requests.find(requestId);
    if (!node)
        return;
    const CPresetRequest request = node->value;
    m_requests.erase(requestId);
    // Saving to a file is the one use of a bank answer; a request without that flag ends here.
    if (!request.saveBankFile)
        return;
    CDataBlock content;
    if (CError* error = serialised(bank, content)) {
        CError::logAndDelete(error);
        CError::logAndDelete(runErrorEvent("error-bank-save", request.path));
        return;
    }
    CError::logAndDelete(writeBankFile(request.path, content));
}

} // namespace zul
