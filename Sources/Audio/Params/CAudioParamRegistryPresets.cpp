// Capture and apply of a registry's presets, list presets, and the
// registry-wide operations built on them.

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamChangeContext.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamEventBatch.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Params/CAudioParamStorage.h"
#include "Audio/Params/CAudioParamUndo.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Params/CAudioPreset.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CMemoryReader.h"
#include "Core/ParamRounding.h"

namespace zul {

namespace {

// The member that keeps its value when a full apply does not name it, unless
// the preset carries it under its routing name.
const char* const kOversamplingParam = "plugin.modMain.oversampling";
const char* const kOversamplingEntry = "io-params.oversampling";

bool isCaptured(const CAudioParamInfo& info, bool withPersistent)
{
    // A storable parameter is captured in any case, one that is merely persistent only when the
    // caller asks for persistent values, and an undefined one not at all.
    return info.isDefined && (info.isStorable || (info.isPersistent && withPersistent));
}

} // namespace

// ---- capture

void CAudioParamRegistry::storeParamsToPreset(CAudioPreset& preset, bool copyName, bool withPersistent, int32_t group)
{
    preset.clear();
    if (copyName && m_isMaster) {
        // The registry lock is taken before the map lock, and the parameter locks come last, in
        // captureParam. Code that needs several of them has to keep this order or two threads can
        // block each other.
        CCriticalSection::CLock hold(m_registryLock);
        if (const CAudioPreset* current = currentSessionPreset())
            preset.setName(current->name());
    }
    CCriticalSection::CLock map(m_mapLock);
    // Parameters offered since the last collection become members here, before the loop, so that
    // the capture includes them.
    collectOfferedParams();
    for (auto it = m_params.begin(); it; it.next())
        captureParam(*it.value(), it.key(), preset, withPersistent, group);
    captureListMembers(preset, withPersistent, group);
}

void CAudioParamRegistry::captureParam(CAudioParam& param, const CString& name, CAudioPreset& preset,
                                       bool withPersistent, int32_t group)
{
    CAudioParamGuard guard(param, nullptr);
    if (!isCaptured(param.info(), withPersistent))
        return;
    const CAudioParamStorage& current = param.current();
    // A capture of one group leaves out parameters that lack it. With two groups, 0 and 1, a
    // request for group 2 adds no entry, so the test has to come before findOrInsert.
    if (group >= 0 && (!current.isDefined() || current.groupCount() <= group || current.elementCount(group) < 1))
        return;
    if (CAudioPreset::EntryMap::Node* entry = preset.entries().findOrInsert(name))
        param.savePresetData(entry->value, &guard, group, m_defNamePrefix.length());
}

// Persistent values are common to the whole session bank, not part of one program. After the
// normal capture they are copied into the other slots too: with four slots and program 1 current,
// slots 0, 2 and 3 receive them. The caller passes the current slot as the preset, which is why
// that one is skipped.
void CAudioParamRegistry::storeParamsToBankPreset(CAudioPreset& preset, bool copyName, bool withPersistent)
{
    storeParamsToPreset(preset, copyName, withPersistent, -1);
    if (!withPersistent || !m_isMaster)
        return;
    CCriticalSection::CLock hold(m_registryLock);
    CCriticalSection::CLock map(m_mapLock);
    collectOfferedParams();
    for (auto it = m_params.begin(); it; it.next()) {
        CAudioParam& param = *it.value();
        CAudioParamGuard guard(param, nullptr);
        if (!param.isDefined() || !param.info().isPersistent)
            continue;
        // The value is serialised once for each parameter, under its lock, and the same block is
        // then stored in each of the other slots.
        CDataBlock data;
        param.savePresetData(data, &guard, -1, m_defNamePrefix.length());
        for (int i = 0; i < m_sessionBank->presetCount(); ++i)
            if (i != m_currentPreset)
                m_sessionBank->preset(i)->setEntry(it.key(), data);
    }
}

// ---- apply

CError* CAudioParamRegistry::applyPreset(const CAudioPreset& preset, bool asDefaults,
                                         const CAudioParamChangeContext& context, bool withPersistent, int32_t group,
                                         int32_t element)
{
    CCriticalSection::CLock map(m_mapLock);
    collectOfferedParams();
    // The caller's context is const and may serve for further calls, so the flag and the batch are
    // set on a copy.
    CAudioParamChangeContext writes = context;
    // The selectors' list presets are applied after every entry, or the
    // members the preset carries take their place.
    if (m_isMaster && !asDefaults)
        writes.keepsListMembers = true;
    CAudioParamEventBatch* batch = nullptr;
    // A batch is made only if the caller brought none and does not want immediate events. A list
    // preset applied from within this call receives the batch through its context, so its events
    // are posted together with the outer ones.
    if (!context.eventBatch && !context.immediate) {
        batch = new CAudioParamEventBatch;
        writes.eventBatch = batch;
    }
    // The set starts with all members, and applyEntries removes those the preset names. What is
    // left is reset afterwards, so values of the previous preset do not linger. When loading
    // defaults the set stays empty and no member is reset.
    ParamSet unnamed;
    if (!asDefaults)
        for (auto it = m_params.begin(); it; it.next())
            unnamed.set(it.value(), 1);

    CError* error = applyEntries(preset, asDefaults, writes, withPersistent, group, element, &unnamed);
    if (!error && !asDefaults)
        error = resetUnnamed(preset, unnamed, writes, group, element);
    if (!error && m_isMaster && !asDefaults)
        error = applyListMembers(preset, writes, withPersistent, group, element);
    // Also after a failed entry: the parameters written before it keep their
    // new values, so the audio side must hear of them.
    if (batch) {
        // The batch is still owned here after posting, so it is deleted in this block. A batch
        // that came from the caller is neither posted nor deleted.
        m_collector->postEvents(batch);
        delete batch;
    }
    // Writing definitions and values can lead to further parameters being offered, and these are
    // taken in before the map lock is released.
    collectOfferedParams();
    return ZUL_ERROR_PASS(error, fullName());
}

CError* CAudioParamRegistry::applyEntries(const CAudioPreset& preset, bool asDefaults,
                                          const CAudioParamChangeContext& context, bool withPersistent, int32_t group,
                                          int32_t element, ParamSet* unnamed)
{
    for (auto it = preset.entries().begin(); it; it.next()) {
        // An entry naming none of the members holds nothing of this product.
        CAudioParam* param = findMember(it.key());
        if (!param)
            continue;
        // Removed before the entry is applied, so a parameter whose entry applyEntry passes over
        // still counts as named and is not reset.
        unnamed->erase(param);
        if (CError* error = applyEntry(*param, it.value(), asDefaults, context, withPersistent, group, element))
            return error;
    }
    return nullptr;
}

// Copies the known entries into a second preset, since removing them from the map while iterating
// over it could upset the iterator. If nothing was unknown, the preset is left untouched and no
// line is logged.
void CAudioParamRegistry::dropUnknownEntries(CAudioPreset& preset)
{
    CAudioPreset kept;
    kept.setName(preset.name());
    int32_t unknown = 0;
    {
        CCriticalSection::CLock map(m_mapLock);
        collectOfferedParams();
        for (auto it = preset.entries().begin(); it; it.next()) {
            // Keys of list members count as known, or applyListMembers would find none of them and
            // fall back to the selector's list preset.
            if (findMember(it.key()) || isListMemberKey(it.key()))
                kept.setEntry(it.key(), it.value());
            else
                ++unknown;
        }
    }
    if (unknown == 0)
        return;
    preset.assign(kept);
    CString line("Preset '");
    line += preset.name();
    line += "': ";
    line += CString::fromInt(unknown);
    line += " entries naming no parameter dropped";
    CLog::writeLine(line);
}

CError* CAudioParamRegistry::applyEntry(CAudioParam& param, const CDataBlock& data, bool asDefaults,
                                        const CAudioParamChangeContext& context, bool withPersistent, int32_t group,
                                        int32_t element)
{
    CAudioParamGuard guard(param, nullptr);
    const CAudioParamInfo& info = param.info();
    // A defined parameter that is not stored in this kind of preset is passed over, which is not
    // an error. An undefined one goes on to the load whatever its flags say.
    if (info.isDefined && !info.isStorable && !(info.isPersistent && withPersistent))
        return nullptr;
    return param.loadPresetData(data, &guard, asDefaults, &context, group, element, m_defNamePrefix);
}

CError* CAudioParamRegistry::resetUnnamed(const CAudioPreset& preset, const ParamSet& unnamed,
                                          const CAudioParamChangeContext& context, int32_t group, int32_t element)
{
    for (auto it = m_params.begin(); it; it.next()) {
        CAudioParam& param = *it.value();
        // The walk goes over the member map and uses the set just for lookup, so the parameters
        // are reset in the map's order.
        if (!unnamed.contains(&param))
            continue;
        CAudioParamGuard guard(param, nullptr);
        // Parameters that are persistent but not storable keep their values, since a preset is not
        // expected to carry them.
        if (!param.isDefined() || !param.info().isStorable)
            continue;
        if (param.name() != kOversamplingParam) {
            param.resetToStorageDefaults(group, element, &guard, &context);
            continue;
        }
        const CDataBlock* routing = preset.entry(CString(kOversamplingEntry));
        if (!routing)
            continue;
        if (CError* error = param.loadPresetData(*routing, &guard, false, &context, group, element, m_defNamePrefix))
            return error;
    }
    return nullptr;
}

// ---- list presets

namespace {

// A deferred list preset names its target by group (0..255) and element
// (-1..65535); the chosen index travels as the call's value, so a later
// choice for the same target replaces an earlier one.
constexpr int32_t kListElementBits = 20;

int32_t listTargetCode(int32_t group, int32_t element)
{
    // Adding one to the element lets -1, the whole group, be stored as 0. Group 2 with element 5
    // gives 2 * 1048576 + 6 = 2097158. The largest element, 65535, needs 17 of the 20 bits, and
    // group 255 still fits a positive 32-bit integer.
    return group << kListElementBits | (element + 1);
}

} // namespace

void CAudioParamRegistry::applyListPreset(const CAudioParamValueChange& change, CAudioParamGuard& guard)
{
    // A change that carries a definition or no values is not a choice of a preset. Checking the
    // bank here also matters later, as applyListEntry uses it without a test.
    if (!m_listBank || change.isDefinition() || change.count < 1 || !change.values)
        return;
    if (change.group < 0 || change.group >= CAudioParamStorage::kMaxGroups)
        return;
    const int32_t stride = change.elementSize > 0 ? change.elementSize : 1;
    // Here each element of the selector chooses a list preset for the same element of the members.
    // Otherwise element 0 alone chooses for the whole group, and a change that starts at a later
    // element is ignored.
    if (m_isElementEnum) {
        for (int32_t i = 0; i < change.count && change.first + i < CAudioParamStorage::kMaxElements; ++i)
            guard.addDeferredCall(this, listTargetCode(change.group, change.first + i),
                                  roundToInt32(change.values[i * stride]));
    } else if (change.first == 0) {
        guard.addDeferredCall(this, listTargetCode(change.group, -1), roundToInt32(change.values[0]));
    }
}

void CAudioParamRegistry::runDeferredCall(int32_t code, double value)
{
    // Undoes listTargetCode: 2097158 gives group 2, and its low 20 bits hold 6, so element 5. A
    // low part of 0 gives -1, the whole group.
    const int32_t group = code >> kListElementBits;
    const int32_t element = (code & ((1 << kListElementBits) - 1)) - 1;
    // The context is empty, so the members set by a deferred choice are not recorded as undo
    // steps.
    CAudioParamChangeContext noUndo;
    applyListEntry(static_cast<int32_t>(value), noUndo, group, element);
}

void CAudioParamRegistry::applyListEntry(int32_t index, const CAudioParamChangeContext& context, int32_t group,
                                         int32_t element)
{
    // Callers may pass -1 for a group with no choice, and a value from a selector may lie beyond
    // the bank. Either leaves the members and the shown name as they are. The caller must have
    // made sure that there is a list bank.
    if (index < 0 || index >= m_listBank->presetCount())
        return;
    const CAudioPreset& preset = *m_listBank->preset(index);
    CError::logAndDelete(applyPreset(preset, false, context, false, group, element));
    nameListPreset(preset, context, group);
}

// ---- registry-wide operations

void CAudioParamRegistry::resetToDefaults()
{
    if (!m_isMaster)
        return;
    Scope scope(*this, true);
    CAudioParamUndoEntry* entry = m_undo ? new CAudioParamUndoEntry(CString("Master reset"), false, -1) : nullptr;
    CAudioParamEventBatch* batch = new CAudioParamEventBatch;
    CAudioParamChangeContext context;
    context.undoEntry = entry;
    context.eventBatch = batch;
    // Resetting a selector must not load its list preset in the middle of the loop. The lists are
    // dealt with in one go afterwards, by applyListMembers.
    context.keepsListMembers = true;
    {
        CCriticalSection::CLock map(m_mapLock);
        collectOfferedParams();
        resetMembers(context);
        // An empty preset carries no list members, so each list with a selector and a bank takes
        // the preset its selector now chooses. This has to follow resetMembers, or the old choice
        // would be read.
        CError::logAndDelete(applyListMembers(CAudioPreset(), context, false, -1, -1));
        // Comes after the members and lists, so that a name written on the way does not remain. It
        // shares the context, and so the undo step and the event batch.
        if (m_presetNameParam)
            m_presetNameParam->resetToDefaults(-1, -1, nullptr, &context, false);
        if (batch)
            m_collector->postEvents(batch);
    }
    delete batch;
    if (entry) {
        // A reset that found every value at its default is no step at all.
        entry->dropUnchangedRecords();
        m_undo->addEntry(entry);
    }
}

void CAudioParamRegistry::resetMembers(const CAudioParamChangeContext& context)
{
    for (auto it = m_params.begin(); it; it.next()) {
        CAudioParam& param = *it.value();
        // Released before the next parameter: calls the reset deferred run then.
        CAudioParamGuard guard(param, nullptr);
        if (param.isDefined() && param.info().isStorable)
            param.resetToDefaults(-1, -1, &guard, &context, false);
    }
}

// Loads the preset as the parameters' defaults. In this mode applyPreset neither resets the
// members that the preset leaves out nor touches the list registries. A stream that cannot be read
// leaves everything as it was.
void CAudioParamRegistry::applyPresetData(CInputStream& stream)
{
    if (!m_isMaster)
        return;
    CAudioPreset preset;
    if (CError* error = preset.read(stream)) {
        delete error;
        return;
    }
    Scope scope(*this, false);
    CAudioParamChangeContext empty;
    CError::logAndDelete(applyPreset(preset, true, empty, false, -1, -1));
}

bool CAudioParamRegistry::isPresetEntrySet(const CDataBlock& entry, int32_t mode)
{
    // An entry holds the definition's name followed by the stored values, so the name has to be
    // read first to reach them. An entry that fails to load counts as not set.
    CMemoryReader reader(entry.data(), entry.size());
    CString definitionName;
    CAudioParamStorage storage;
    storage.reset({1, 0, 1});
    CError* error = reader.readString(definitionName);
    if (!error)
        error = storage.load(reader);
    if (error) {
        delete error;
        return false;
    }
    const int32_t count = storage.elementCount(0);
    const double* values = storage.values(0);
    for (int32_t i = 0; i < count; ++i) {
        // For the pair and mute entries any value other than zero counts as set. A sidechain entry
        // is a mapping whose neutral state is each element holding its own index: 0, 1, 2 is not
        // set, while 0, 2, 1 is found set at element 1.
        const int32_t k = roundToInt32(values[i]);
        if ((mode == kEntryMSPairs || mode == kEntrySidechainMute) && k != 0)
            return true;
        if (mode == kEntrySidechain && k != i)
            return true;
    }
    return false;
}

bool CAudioParamRegistry::isRoutingCompatible(const CAudioPreset& preset, bool msPairsAvailable,
                                              bool sidechainAvailable)
{
    auto isSet = [&preset](const char* name, int32_t mode) {
        // A preset without the entry does not use the feature, so it places no demand on what is
        // available.
        const CDataBlock* entry = preset.entry(CString(name));
        return entry && isPresetEntrySet(*entry, mode);
    };
    const bool msInUse = isSet("ms-pairs", kEntryMSPairs);
    const bool sidechainInUse = isSet("sidechain", kEntrySidechain) || isSet("sidechain-mute", kEntrySidechainMute);
    // A feature counts against the preset only if it is in use and unavailable. With no sidechain
    // available, a sidechain entry of 1, 0 makes the result false, and so does a single muted
    // element, while 0, 1 with no mute passes.
    return !(msInUse && !msPairsAvailable) && !(sidechainInUse && !sidechainAvailable);
}

} // namespace zul
