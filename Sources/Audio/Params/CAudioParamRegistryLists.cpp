// What ties a master registry to the list registries its selector parameters
// choose from: the selector, the list's name parameter and the members agree
// whichever way one of them is written, and the master's presets keep the
// members as they were set, not only the list preset they started from.

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamChangeContext.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Params/CAudioPreset.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Core/CError.h"
#include "Core/ParamRounding.h"

namespace zul {

namespace {

// The length is compared first, and an empty prefix matches every text.
bool beginsWith(const CString& text, const CString& prefix)
{
    return text.length() >= prefix.length() && text.mid(0, prefix.length()) == prefix;
}

} // namespace

void CAudioParamRegistry::bindSelector(CAudioParam* selector)
{
    // Only an enumerated registry keeps a selector. For any other the call has no effect, and the
    // code that uses m_selector tests it for null.
    if (m_isEnumerated)
        m_selector = selector;
}

// ---- master side

CArray<CAudioParamRegistry*> CAudioParamRegistry::listRegistries()
{
    CArray<CAudioParamRegistry*> lists;
    if (!m_isMaster)
        return lists;
    // The lists are found afresh on each call through the members that refer to them. Two
    // selectors sharing a list yield it once, and the registry itself is left out, so the master's
    // capture and apply do not take it for one of its own lists.
    for (auto it = m_params.begin(); it; it.next()) {
        auto* list = dynamic_cast<CAudioParamRegistry*>(it.value()->listRegistry());
        if (list && list != this && list->m_isEnumerated && lists.indexOf(list) < 0)
            lists.add(list);
    }
    return lists;
}

void CAudioParamRegistry::captureListMembers(CAudioPreset& preset, bool withPersistent, int32_t group)
{
    for (CAudioParamRegistry* list : listRegistries()) {
        // The member names below the master's prefix are the preset's keys.
        if (!beginsWith(list->m_hierarchyPrefix, m_hierarchyPrefix))
            continue;
        // Keys are written relative to the master. With the master prefix "a." and the list prefix
        // "a.b.", the member "gain" is stored as "b.gain".
        const CString inMaster = list->m_hierarchyPrefix.mid(m_hierarchyPrefix.length());
        CCriticalSection::CLock map(list->m_mapLock);
        list->collectOfferedParams();
        for (auto it = list->m_params.begin(); it; it.next()) {
            CString key(inMaster);
            key += it.key();
            list->captureParam(*it.value(), key, preset, withPersistent, group);
        }
    }
}

// Reverses the key made in captureListMembers: "b.gain" becomes "a.b.gain" under the master prefix
// "a.", and then "gain" within a list whose prefix is "a.b.". A key outside the list's prefix
// gives null.
CAudioParam* CAudioParamRegistry::listMemberFor(CAudioParamRegistry& list, const CString& key)
{
    CString fullName(m_hierarchyPrefix);
    fullName += key;
    if (!beginsWith(fullName, list.m_hierarchyPrefix))
        return nullptr;
    CCriticalSection::CLock map(list.m_mapLock);
    list.collectOfferedParams();
    return list.findMember(fullName.mid(list.m_hierarchyPrefix.length()));
}

// Lets dropUnknownEntries keep entries that belong to a list's members, which a search of the
// master's own members need not find.
bool CAudioParamRegistry::isListMemberKey(const CString& key)
{
    for (CAudioParamRegistry* list : listRegistries())
        if (listMemberFor(*list, key))
            return true;
    return false;
}

CError* CAudioParamRegistry::applyListMembers(const CAudioPreset& preset, const CAudioParamChangeContext& context,
                                              bool withPersistent, int32_t group, int32_t element)
{
    for (CAudioParamRegistry* list : listRegistries()) {
        // One entry that names a member of the list is enough to mark the list as carried, and
        // then the selector's list preset is not applied over the values just loaded.
        bool carried = false;
        for (auto it = preset.entries().begin(); it; it.next()) {
            CAudioParam* member = listMemberFor(*list, it.key());
            if (!member)
                continue;
            carried = true;
            if (CError* error = list->applyEntry(*member, it.value(), false, context, withPersistent, group, element))
                return error;
        }
        // An earlier preset keeps the selector alone: the list preset it
        // chooses gives the members.
        if (carried || !list->m_selector || !list->m_listBank)
            continue;
        CAudioParam& selector = *list->m_selector;
        CArray<int32_t> indices;
        {
            // The chosen indices are copied out under the selector's lock, and the block releases
            // it before applyListEntry takes the list's map lock, which comes before the parameter
            // locks.
            CAudioParamGuard guard(selector, nullptr);
            const int32_t groups = selector.current().groupCount();
            // Group -1 visits each group of the selector, while group 2 visits just that one. A
            // group with no value gives -1, which applyListEntry ignores but which keeps the later
            // indices in line with their groups.
            for (int32_t g = group < 0 ? 0 : group; g < (group < 0 ? groups : group + 1); ++g)
                indices.add(selector.current().hasValue(g, 0) ? roundToInt32(selector.current().value(g, 0)) : -1);
        }
        const int32_t from = group < 0 ? 0 : group;
        for (int32_t i = 0; i < indices.count(); ++i)
            list->applyListEntry(indices[i], context, from + i, -1);
    }
    return nullptr;
}

// ---- list side

int32_t CAudioParamRegistry::listIndexOf(const CString& fullName) const
{
    // Full names are compared and the first match wins. The -1 for no bank or no match can go
    // straight to selectListIndex, which ignores it.
    if (!m_listBank)
        return -1;
    for (int32_t i = 0; i < m_listBank->presetCount(); ++i)
        if (m_listBank->preset(i)->name() == fullName)
            return i;
    return -1;
}

void CAudioParamRegistry::selectListIndex(int32_t index, const CAudioParamChangeContext& context, int32_t group)
{
    if (!m_selector || index < 0)
        return;
    CAudioParam& selector = *m_selector;
    CAudioParamGuard guard(selector, nullptr);
    if (!selector.isDefined() || selector.info().elementSize != 1)
        return;
    CAudioParamChangeContext chosen = context;
    // The members already hold the values of this preset. The flag marks the selector write as one
    // that leaves them alone, so showing the choice does not load the list preset again.
    chosen.keepsListMembers = true;
    const double value = index;
    const int32_t groups = selector.current().groupCount() > 0 ? selector.current().groupCount() : 1;
    for (int32_t g = group < 0 ? 0 : group; g < (group < 0 ? groups : group + 1); ++g) {
        // A group that already shows this index is skipped, so it gets no needless write or undo
        // record.
        if (selector.current().hasValue(g, 0) && selector.current().value(g, 0) == value)
            continue;
        CAudioParamValueChange change;
        change.group = g;
        change.count = 1;
        change.origin = this;
        change.elementSize = 1;
        change.dataType = selector.current().dataType();
        // The revision is read anew for each group, because the write for the previous group may
        // have moved it on.
        change.revision = selector.current().revision();
        change.values = &value;
        selector.applyChange(change, &guard, &chosen);
    }
}

void CAudioParamRegistry::nameListPreset(const CAudioPreset& preset, const CAudioParamChangeContext& context,
                                         int32_t group)
{
    if (!m_presetNameParam)
        return;
    CString prefix;
    CString title;
    splitPresetName(preset.name(), prefix, title);
    // Just the title part of the name is shown. Passing on the caller's undo entry and event batch
    // keeps the naming in the same step as the values it describes.
    m_presetNameParam->setStringValue(group < 0 ? 0 : group, 0, title, this, context.undoEntry, context.eventBatch);
}

} // namespace zul
