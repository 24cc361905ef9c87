// Presets and banks into and out of a registry as streams, and the A/B
// compare slot.

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamChangeContext.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Params/CAudioParamUndo.h"
#include "Audio/Params/CAudioPreset.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Core/CError.h"

namespace zul {

// The undo text of a preset activation: the preset noun, " activate", and
// the group's name for a one-group activation.
CString CAudioParamRegistry::activationText(int32_t group)
{
    // A negative group means the whole preset, so the text ends after " activate". Otherwise the
    // group goes in parentheses, by name if there is a names parameter, else counted from one:
    // group 0 gives "(1)".
    CString text(m_presetNaming);
    text += " activate";
    if (group < 0)
        return text;
    text += " (";
    if (m_groupNamesParam) {
        CAudioParamGuard guard(*m_groupNamesParam, nullptr);
        text += m_groupNamesParam->getStringValue(0, group);
    } else {
        text += CString::fromInt(group + 1);
    }
    text += ")";
    return text;
}

// An activation whose apply failed part-way still names the preset and keeps
// the undo step of what it wrote, but reports the failure.
CError* CAudioParamRegistry::activatePreset(CInputStream& stream, bool withPersistent, int32_t group)
{
    // The stream is parsed into a local preset before the scope is opened, so a stream that fails
    // to read or a preset with a foreign name returns with no parameter changed.
    CAudioPreset preset;
    if (CError* error = preset.read(stream))
        return ZUL_ERROR_PASS(error, fullName());
    if (!hasOwnId(preset.name()))
        return ZUL_ERROR(fullName(),
                         "@zulstr_CAudioParamRegistry_activatePreset_IncompatiblePreset Incompatible preset.");
    Scope scope(*this, true);
    dropUnknownEntries(preset);
    // One undo entry is shared by the apply, the preset name and the selector, and is added to the
    // history after all three, so a single undo step covers the whole activation. Without an undo
    // manager it stays null and nothing is recorded.
    CAudioParamUndoEntry* entry = m_undo ? new CAudioParamUndoEntry(activationText(group), false, -1) : nullptr;
    CAudioParamChangeContext context;
    context.undoEntry = entry;
    CError* applyError = applyPreset(preset, false, context, withPersistent, group, -1);
    // The name is kept per group. An activation of the whole preset, with group -1, writes it to
    // group 0.
    setPresetName(preset.name(), false, true, true, this, entry, group < 0 ? 0 : group);
    // A preset of the stored list is a choice of the selector as well.
    selectListIndex(listIndexOf(preset.name()), context, group);
    if (m_undo)
        m_undo->addEntry(entry);
    return ZUL_ERROR_PASS(applyError, fullName());
}

// Copies the loaded presets into the session bank slot by slot, then applies the one in the
// current slot to the live parameters. The smaller of the two counts decides how many are copied:
// 8 loaded presets in a session bank of 16 replace slots 0 to 7 and leave 8 to 15 as they were.
CError* CAudioParamRegistry::activateBank(CInputStream& stream, bool withPersistent, int32_t program)
{
    CAudioPresetBank bank;
    if (CError* error = bank.read(stream))
        return ZUL_ERROR_PASS(error, fullName());
    if (!m_isMaster)
        return ZUL_ERROR(fullName(), "@zulstr_CAudioParamRegistry_activateBank_NonMasterRegistry Activating bank in "
                                     "a non-master registry is an error.");
    Scope scope(*this, true);
    const int32_t loaded = bank.presetCount();
    int32_t count = m_sessionBank->presetCount();
    if (loaded < count)
        count = loaded;
    // Checking is a pass of its own, ahead of the copying, so that one incompatible preset rejects
    // the bank before a session slot has been overwritten.
    for (int32_t i = 0; i < count; ++i)
        if (!hasOwnId(bank.preset(i)->name()))
            return ZUL_ERROR(fullName(),
                             "@zulstr_CAudioParamRegistry_activateBank_IncompatibleBank Incompatible bank.");
    for (int32_t i = 0; i < count; ++i) {
        dropUnknownEntries(*bank.preset(i));
        m_sessionBank->preset(i)->assign(*bank.preset(i));
        // The steps stored for a slot belong to the preset just replaced, so its history goes with
        // it. The slot pointer can be null, and then there is nothing to delete.
        if (CAudioParamUndoHistory** slot = historySlot(i)) {
            delete *slot;
            *slot = nullptr;
        }
    }
    // The program that was playing when the bank was saved plays again.
    const bool programChanges = program >= 0 && program < count && program != m_currentPreset;
    if (programChanges) {
        // The histories are exchanged while m_currentPreset still holds the program being left.
        // Assigning the new index first would lose which program that was.
        exchangeHistories(program);
        m_currentPreset = program;
    }
    // The current slot lies beyond the loaded bank, so its preset was not replaced. The live
    // parameters and their history stay, and listeners are just told of the change.
    if (m_currentPreset >= loaded) {
        notifyChanged(this);
        return nullptr;
    }
    // replaceHistory hands back the live history, which is deleted here: its steps lead back to
    // values from before the bank was loaded. For the same reason the apply below gets a context
    // with no undo entry.
    if (m_undo)
        delete m_undo->replaceHistory(nullptr);
    CAudioPreset* current = currentSessionPreset();
    CAudioParamChangeContext empty;
    CError* applyError = applyPreset(*current, false, empty, withPersistent, -1, -1);
    setPresetName(current->name(), false, true, true, this, nullptr, 0);
    if (programChanges)
        notifyChanged(this);
    return ZUL_ERROR_PASS(applyError, fullName());
}

void CAudioParamRegistry::activateFactoryPreset(int32_t index)
{
    if (!m_isMaster)
        return;
    // Unlike a preset read from a stream, a factory preset is applied with no check of its name
    // and no dropping of unknown entries, and persistent parameters keep their values. There is no
    // error to return, so a failed apply is logged, and the name and undo step still follow.
    Scope scope(*this, true);
    if (index < 0 || index >= m_factoryBank->presetCount())
        return;
    const CAudioPreset& preset = *m_factoryBank->preset(index);
    CAudioParamUndoEntry* entry =
        m_undo ? new CAudioParamUndoEntry(CString("ROM preset activate"), false, -1) : nullptr;
    CAudioParamChangeContext context;
    context.undoEntry = entry;
    CError::logAndDelete(applyPreset(preset, false, context, false, -1, -1));
    setPresetName(preset.name(), false, true, true, this, entry, 0);
    if (m_undo)
        m_undo->addEntry(entry);
}

namespace {

CError* presetIndexError(const CString& context, int32_t index)
{
    return ZUL_ERROR(context,
                     "@zulstr_CAudioParamRegistry_acquirePreset_PresetIndexError Invalid preset index %1 "
                     "specified.",
                     CString::fromInt(index));
}

} // namespace

// A master writes a stored preset, from the factory bank or the session bank. Any other registry
// ignores both the factory flag and the index, and captures its live parameters into a temporary
// preset, limited to the given group if that is not negative.
CError* CAudioParamRegistry::acquirePreset(bool factory, int32_t index, int32_t group, COutputStream& stream,
                                           bool withPersistent)
{
    if (m_isMaster && factory) {
        if (index < 0 || index >= m_factoryBank->presetCount())
            return presetIndexError(fullName(), index);
        return ZUL_ERROR_PASS(m_factoryBank->preset(index)->write(stream), fullName());
    }
    Scope scope(*this, false);
    if (!m_isMaster) {
        CAudioPreset preset;
        storeParamsToPreset(preset, true, withPersistent, group);
        return ZUL_ERROR_PASS(preset.write(stream), fullName());
    }
    // An index of -1 asks for the preset now playing. It is replaced before the range check, which
    // would otherwise see the -1.
    if (index == -1)
        index = m_currentPreset;
    if (!isSessionIndex(index))
        return presetIndexError(fullName(), index);
    CAudioPreset& preset = *m_sessionBank->preset(index);
    // Edits live in the parameters until they are captured, so the current slot is brought up to
    // date before it is written. Other slots are written as stored: with program 2 playing, asking
    // for 5 captures nothing.
    if (index == m_currentPreset)
        storeParamsToPreset(preset, true, withPersistent, -1);
    return ZUL_ERROR_PASS(preset.write(stream), fullName());
}

CError* CAudioParamRegistry::acquirePreset(bool factory, COutputStream& stream, bool withPersistent)
{
    if (!m_isMaster)
        return ZUL_ERROR(fullName(), "@zulstr_CAudioParamRegistry_acquirePreset_NonMasterRegistry Acquiring bank in a "
                                     "non-master registry is an error.");
    if (factory)
        return ZUL_ERROR_PASS(m_factoryBank->write(stream), fullName());
    Scope scope(*this, false);
    // The current slot takes the live values first, or the bank would be written without the
    // latest edits. With persistent values included, this also copies them into the other slots.
    storeParamsToBankPreset(*currentSessionPreset(), true, withPersistent);
    return ZUL_ERROR_PASS(m_sessionBank->write(stream), fullName());
}

// ---- A/B compare

void CAudioParamRegistry::captureCompareState()
{
    if (!m_comparePreset)
        m_comparePreset = new CAudioPreset;
    if (m_comparePreset)
        storeParamsToPreset(*m_comparePreset, true, false, -1);
    if (m_undo) {
        // The slot owns its history, so the previous one is freed before a copy of the live one
        // takes its place. It has to be a copy, since the live history stays in use.
        delete m_compareHistory;
        m_compareHistory = m_undo->copyHistory();
    }
}

void CAudioParamRegistry::storeCompareState()
{
    Scope scope(*this, true);
    captureCompareState();
}

void CAudioParamRegistry::swapCompareState()
{
    Scope scope(*this, true);
    // With nothing stored yet, the present state is captured first. That first swap then applies
    // the values already playing and leaves the same state in the slot.
    if (!m_comparePreset)
        captureCompareState();
    CAudioPreset* current = new CAudioPreset;
    if (!m_comparePreset || !current) {
        delete current;
        return;
    }
    // The live state has to be captured before the apply below overwrites it. With A playing and B
    // stored, the call ends with B playing and A stored, and a second call swaps them back.
    storeParamsToPreset(*current, true, false, -1);
    CAudioParamChangeContext empty;
    CError::logAndDelete(applyPreset(*m_comparePreset, false, empty, false, -1, -1));
    setPresetName(m_comparePreset->name(), false, true, true, this, nullptr, 0);
    // The histories change places along with the values, so the swap is not itself an undo step:
    // replaceHistory installs the stored history and returns the live one for the slot to keep.
    if (m_undo)
        m_compareHistory = m_undo->replaceHistory(m_compareHistory);
    delete m_comparePreset;
    m_comparePreset = current;
}

} // namespace zul
