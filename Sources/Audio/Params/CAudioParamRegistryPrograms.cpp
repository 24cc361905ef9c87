// Preset names, the name bridge and the master registry's session presets as
// the host's programs.

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamBridgeRecord.h"
#include "Audio/Params/CAudioParamChangeContext.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Params/CAudioParamUndo.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Params/CAudioPreset.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Core/CError.h"

namespace zul {

// Null when there is no session bank or m_currentPreset lies outside it, so callers can test the
// pointer instead of the index.
CAudioPreset* CAudioParamRegistry::currentSessionPreset() const
{
    return isSessionIndex(m_currentPreset) ? m_sessionBank->preset(m_currentPreset) : nullptr;
}

bool CAudioParamRegistry::isSessionIndex(int32_t index) const
{
    return m_sessionBank && index >= 0 && index < m_sessionBank->presetCount();
}

// Full names have the form id:title, as renamePreset builds them; a name passes only when the part
// split off as prefix equals m_id.
bool CAudioParamRegistry::hasOwnId(const CString& fullName) const
{
    CString prefix;
    CString title;
    splitPresetName(fullName, prefix, title);
    return prefix == m_id;
}

// Two independent halves: store puts the full name into the current session preset, on the master
// only, while setParam writes just the title to the name parameter. The parameter write carries
// this registry as sender, which is how the name bridge knows to ignore it.
void CAudioParamRegistry::setPresetName(const CString& fullName, bool makeUndo, bool store, bool setParam,
                                        const void* sender, CAudioParamUndoEntry* entry, int32_t group)
{
    if (m_isMaster && store) {
        if (CAudioPreset* current = currentSessionPreset())
            current->setName(fullName);
        notifyChanged(sender);
    }
    if (!setParam || !m_presetNameParam)
        return;
    CString prefix;
    CString title;
    splitPresetName(fullName, prefix, title);
    // An entry handed in by the caller takes precedence; a separate one is made only when undo is
    // asked for, none was given and an undo manager exists.
    if (makeUndo && !entry && m_undo) {
        CAudioParamUndoEntry* own = new CAudioParamUndoEntry(CString("Program name change"), false, -1);
        m_presetNameParam->setStringValue(group, 0, title, this, own, nullptr);
        m_undo->addEntry(own);
        return;
    }
    m_presetNameParam->setStringValue(group, 0, title, this, entry, nullptr);
}

// With m_id "synth", the title "Lead" is stored as "synth:Lead". The current preset goes through
// setPresetName and gets an undo entry; another session preset is renamed straight in the bank
// without one.
void CAudioParamRegistry::renamePreset(int32_t index, const CString& title, const void* sender)
{
    if (!m_isMaster)
        return;
    Scope scope(*this, true);
    CString name(m_id);
    name += ":";
    name += title;
    if (index == m_currentPreset) {
        setPresetName(name, true, true, true, sender, nullptr, 0);
    } else if (isSessionIndex(index)) {
        m_sessionBank->preset(index)->setName(name);
        notifyChanged(sender);
    }
}

// The opposite direction of setPresetName: the parameter's text becomes the current preset's name.
// It passes setParam as false, so the name is not written back to the parameter it came from.
void CAudioParamRegistry::followPresetNameParam()
{
    Scope scope(*this, false);
    if (!m_presetNameParam)
        return;
    CString name(m_id);
    name += ":";
    {
        // The guard covers only the read and ends with this block, before setPresetName sends its
        // notification.
        CAudioParamGuard guard(*m_presetNameParam, nullptr);
        if (!m_presetNameParam->isDefined())
            return;
        name += m_presetNameParam->getStringValue(0, 0);
    }
    setPresetName(name, false, true, false, this, nullptr, 0);
}

void CAudioParamRegistry::setCurrentPreset(int32_t index, const void* sender)
{
    if (!m_isMaster)
        return;
    Scope scope(*this, true);
    if (index < 0 || index == m_currentPreset || !isSessionIndex(index))
        return;
    // The outgoing preset must be stored and its history put away while m_currentPreset still
    // names it, as both steps find their target through that index.
    storeParamsToPreset(*currentSessionPreset(), false, false, -1);
    exchangeHistories(index);
    m_currentPreset = index;
    CAudioPreset entries;
    entries.assign(*currentSessionPreset());
    CAudioParamChangeContext empty;
    // A failure here is only logged: the new index stays current and listeners are still notified.
    CError::logAndDelete(applyPreset(entries, false, empty, false, -1, -1));
    notifyChanged(sender);
}

// The history of the preset left goes to its slot; the one kept for index
// (or none) becomes the undo's current history.
void CAudioParamRegistry::exchangeHistories(int32_t index)
{
    // Going from preset 2 to 5, the history in slot 5 moves into the undo manager, slot 5 is
    // emptied, and the history taken out of the manager goes to slot 2. Emptying the slot keeps
    // each history with one owner.
    if (!m_undo)
        return;
    CAudioParamUndoHistory** nextSlot = historySlot(index);
    CAudioParamUndoHistory* next = nextSlot ? *nextSlot : nullptr;
    if (nextSlot)
        *nextSlot = nullptr;
    CAudioParamUndoHistory* left = m_undo->replaceHistory(next);
    CAudioParamUndoHistory** leftSlot = historySlot(m_currentPreset);
    // With no slot for the preset being left, nothing could own its history, so it is deleted.
    if (!leftSlot) {
        delete left;
        return;
    }
    delete *leftSlot;
    *leftSlot = left;
}

int32_t CAudioParamRegistry::getPresetCount()
{
    if (!m_isMaster)
        return 0;
    // The count comes from the factory bank, and an empty bank still reports one program.
    const int32_t count = m_factoryBank->presetCount();
    return count > 0 ? count : 1;
}

int32_t CAudioParamRegistry::getCurrentPreset()
{
    if (!m_isMaster)
        return 0;
    CCriticalSection::CLock hold(m_registryLock);
    return m_currentPreset;
}

CString& CAudioParamRegistry::getCurrentPresetName(CString& name)
{
    return sessionPresetName(name, nullptr);
}

CString& CAudioParamRegistry::getPresetName(CString& name, int32_t index)
{
    return sessionPresetName(name, &index);
}

// The current index is read under the lock, so it is asked for apart from
// the indices: every index outside the session bank, -1 included, has no name.
CString& CAudioParamRegistry::sessionPresetName(CString& name, const int32_t* index)
{
    // Cleared first, so that a non-master registry or an index without a preset gives an empty
    // name rather than the caller's old text.
    name = CString();
    if (!m_isMaster)
        return name;
    CCriticalSection::CLock hold(m_registryLock);
    const int32_t at = index ? *index : m_currentPreset;
    if (isSessionIndex(at))
        name = m_sessionBank->preset(at)->name();
    return name;
}

void CAudioParamRegistry::getPresetNames(bool factory, CStringList& names, int32_t& current)
{
    current = -1;
    if (!m_isMaster) {
        names.clear();
        return;
    }
    auto copyNames = [&names](const CAudioPresetBank& bank) {
        names.resize(bank.presetCount());
        for (int i = 0; i < bank.presetCount(); ++i)
            *names[i] = bank.preset(i)->name();
    };
    if (factory) {
        copyNames(*m_factoryBank);
        return;
    }
    // Index and names are read under one lock, so they belong to the same state; the factory list
    // leaves current at -1.
    CCriticalSection::CLock hold(m_registryLock);
    current = m_currentPreset;
    copyNames(*m_sessionBank);
}

// ---- the name bridge

// Edits only: the registry's own writes, and the parameter's own (its
// definition and resets), are no new name. Only the master registry keeps a
// name of its own to follow.
void CAudioParamRegistryNameBridge::onBridgeNotify(const CBridgeRecord* record)
{
    CAudioParamRegistry* registry = owner;
    if (!registry || !record || record->sender == registry || !registry->isMaster())
        return;
    const auto* write = static_cast<const CAudioParamBridgeRecord*>(record);
    if (write->sender == write->param || write->change.group != 0 || !write->guard)
        return;
    // The name is not followed during the notification itself; the guard takes a deferred call,
    // and runDeferredCall does the work.
    write->guard->addDeferredCall(this, 0, 0);
}

void CAudioParamRegistryNameBridge::runDeferredCall(int32_t, double)
{
    // The owner is tested again because it may have gone between the notification and this call.
    if (owner)
        owner->followPresetNameParam();
}

} // namespace zul
