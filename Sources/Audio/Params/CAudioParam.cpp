/*
 * Changes to a parameter's values meet in applyChange, which under the parameter's lock checks the
 * range, stores into m_current, records undo values on both sides of the store, and hands the
 * change to the audio side, the list registry and the bridges. Resets, string writes and
 * single-group loads describe their write with changeOf and pass it there. Only define and
 * loadAllGroups alter the current storage directly and then announce the result themselves. An
 * operation that already holds the guard passes it on to the calls it makes, so the lock is held
 * across the whole sequence. The subscriber list at the end takes no lock and belongs to the
 * processing thread.
 */
#include "Audio/Params/CAudioParam.h"

#include "Audio/Params/CAudioParamBridgeRecord.h"
#include "Audio/Params/CAudioParamChangeContext.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamDef.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamRegistryHooks.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Params/CAudioParamValueRecorder.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/ParamRounding.h"

#include <cstring>

namespace zul {

namespace {

const CAudioParamChangeContext& contextOf(const CAudioParamChangeContext* context)
{
    // Static because a reference to it is returned. Code that needs a different context copies it
    // first and never alters this shared one.
    static const CAudioParamChangeContext empty{};
    return context ? *context : empty;
}

const char* const kUserPresetName = "User";

} // namespace

CAudioParam::~CAudioParam()
{
    // Listed and free nodes both lie inside these blocks, so freeing the blocks releases every
    // node, whether or not it was removed.
    for (CAudioParamSubscriber* block : m_subscriberBlocks)
        freeBlock(block);
}

void CAudioParam::attach(CAudioParamCollector* collector, const CString* name, int32_t bridgeChannel)
{
    m_collector = collector;
    // The pointer is kept, not the text, so the string must outlive the parameter.
    m_name = name;
    m_bridgeChannel = bridgeChannel;
}

// Stamps the change with the current storage's format. values and items are borrowed pointers that
// must stay valid while the change is in use, and count is in elements, not doubles. A caller
// whose values come from another storage has to overwrite the format fields as well.
CAudioParamValueChange CAudioParam::changeOf(int32_t group, int32_t first, int32_t count, bool replace,
                                             const double* values, const CAudioParamData* items) const
{
    CAudioParamValueChange change;
    change.group = group;
    change.first = first;
    change.count = count;
    change.replace = replace;
    change.origin = this;
    change.elementSize = m_current.elementSize();
    change.dataType = m_current.dataType();
    change.revision = m_current.revision();
    change.values = values;
    change.items = items;
    return change;
}

// ---- definition

void CAudioParam::define(const CAudioParamInfo& info, CAudioParamGuard* caller,
                         const CAudioParamChangeContext* contextArg)
{
    const CAudioParamChangeContext& context = contextOf(contextArg);
    CAudioParamGuard guard(*this, caller);
    // Only these three fields decide whether the definition is the same. Differing defaults or
    // limits under an equal name, size and type leave the present definition and values in place.
    if (m_info.isDefined && m_info.name == info.name && m_info.elementSize == info.elementSize &&
        m_info.dataType == info.dataType)
        return;
    // Taken before assign and put back after it, so that the revision counts this parameter's own
    // definitions (3 becomes 4) whatever info carries.
    const uint32_t revision = m_info.revision + 1;
    m_info.assign(info);
    m_info.revision = revision;
    m_info.isDefined = true;

    const CAudioParamFormat format{m_info.elementSize, m_info.dataType, revision};
    m_current.reset(format);
    m_default.reset(format);
    // Default group 0 also becomes the fallback of both storages, used for elements without a
    // stored value. Without default groups it is null with count 0.
    const CAudioParamValueRow* first = m_info.defaultGroups.isEmpty() ? nullptr : m_info.defaultGroups[0];
    const double* firstValues = first ? first->data() : nullptr;
    const int32_t firstCount = first ? first->count() : 0;
    m_current.setDefaultValues(firstValues, firstCount, m_info.data);
    m_default.setDefaultValues(firstValues, firstCount, m_info.data);
    bindListRegistry();

    // Rows are counted in doubles and changes in elements: 6 doubles at element size 2 make 3
    // elements. A size of 0 or less counts as 1 to avoid dividing by zero.
    const int32_t es = m_info.elementSize > 0 ? m_info.elementSize : 1;
    const CAudioParamValueChange definition =
        changeOf(CAudioParamValueChange::kGroupDefinition, 0, firstCount / es, true, firstValues, &m_info.data);
    // Sent before the default groups, so that a receiver learns of the new revision before it gets
    // values written in it.
    post(definition, context);
    tellBridges(definition, guard);

    // The defaults are written without undo records. The copy is needed because context is const
    // and may be the shared empty one.
    CAudioParamChangeContext inner = context;
    inner.undoEntry = nullptr;
    for (int32_t g = 0; g < m_info.defaultGroups.count(); ++g) {
        const CAudioParamValueRow* row = m_info.defaultGroups[g];
        // Each group is written twice: through applyChange, which also posts it and tells the
        // bridges, and silently into the default storage that later resets read.
        const CAudioParamValueChange change = changeOf(g, 0, row->count() / es, true, row->data(), &m_info.data);
        applyChange(change, &guard, &inner);
        m_default.applyChange(change);
    }
}

void CAudioParam::bindListRegistry()
{
    // Cleared first, so that a redefinition which no longer qualifies doesn't keep the earlier
    // registry. Only a float parameter of element size 1 can act as a selector.
    m_listRegistry = nullptr;
    if (m_info.registryName.isEmpty() || m_info.elementSize != 1 || !m_info.isFloat() || !m_collector)
        return;
    m_listRegistry = dynamic_cast<CAudioParamRegistryHooks*>(m_collector->findObject(m_info.registryName));
    if (m_listRegistry)
        m_listRegistry->bindSelector(this);
}

// ---- the write

void CAudioParam::applyChange(const CAudioParamValueChange& change, CAudioParamGuard* caller,
                              const CAudioParamChangeContext* contextArg)
{
    const CAudioParamChangeContext& context = contextOf(contextArg);
    CAudioParamGuard guard(*this, caller);
    // A redefinition comes only from define; negative positions would reach
    // before the group's storage.
    if (change.group < 0 || change.group >= CAudioParamStorage::kMaxGroups || change.first < 0 || change.count < 0 ||
        (change.count > 0 && !change.values))
        return;
    // A write may overwrite or append but not skip: a group of 4 elements accepts first from 0 to
    // 4, while 5 would leave a gap. A group that doesn't exist yet must start at 0.
    const bool exists = change.group < m_current.groupCount();
    if (exists ? m_current.elementCount(change.group) < change.first : change.first > 0)
        return;
    // Both recordings read m_current, so this one has to come before the store and the other after
    // it.
    if (context.undoEntry)
        context.undoEntry->recordOldValues(name(), change.group, m_current, false);
    m_current.applyChange(change);
    if (context.undoEntry)
        context.undoEntry->recordNewValues(name(), change.group, m_current, false);
    postAndTell(change, guard, context, true);
}

void CAudioParam::postAndTell(const CAudioParamValueChange& change, CAudioParamGuard& guard,
                              const CAudioParamChangeContext& context, bool listPreset)
{
    post(change, context);
    // The registry works under the guard already held here. With keepsListMembers set it is left
    // out, but the change is still posted and told.
    if (listPreset && m_listRegistry && !context.keepsListMembers)
        m_listRegistry->applyListPreset(change, guard);
    tellBridges(change, guard);
}

void CAudioParam::post(const CAudioParamValueChange& change, const CAudioParamChangeContext& context)
{
    // A batch takes the place of the collector and gets the time but not the immediate flag. With
    // neither, nothing is queued.
    if (context.eventBatch)
        context.eventBatch->add(this, change, context.time);
    else if (m_collector)
        m_collector->postChange(this, change, context.immediate, context.time);
}

void CAudioParam::tellBridges(const CAudioParamValueChange& change, CAudioParamGuard& guard)
{
    if (!m_collector)
        return;
    // The record lives on the stack and points to the change and the guard, so it is valid only
    // until notify returns.
    CAudioParamBridgeRecord record(this, change, &guard, m_bridgeChannel);
    m_collector->notify(&record);
}

// ---- resets

void CAudioParam::resetToDefaults(int32_t group, int32_t element, CAudioParamGuard* caller,
                                  const CAudioParamChangeContext* contextArg, bool useFirstDefault)
{
    const CAudioParamChangeContext& context = contextOf(contextArg);
    // Group and element come from editors' messages: an element that no
    // group can hold is refused before the gap up to it is filled.
    if (element >= CAudioParamStorage::kMaxElements)
        return;
    CAudioParamGuard guard(*this, caller);
    if (!isDefined() || group >= m_current.groupCount())
        return;
    // A negative group means all groups, whatever element says. Otherwise -1 selects the whole
    // group, and resetElement refuses lower values.
    if (group >= 0 && element != -1) {
        resetElement(group, element, guard, context, useFirstDefault);
        return;
    }
    const int32_t from = group < 0 ? 0 : group;
    int32_t to = group + 1;
    // The larger count covers both sides: with 3 current groups and 1 default group, groups 1 and
    // 2 are emptied; with 1 and 3, the absent groups are created again.
    if (group < 0)
        to = m_current.groupCount() > m_default.groupCount() ? m_current.groupCount() : m_default.groupCount();
    for (int32_t g = from; g < to; ++g) {
        // Starts as a replacement by nothing, which empties a group that has no defaults. When
        // defaults exist, format and items must come from m_default too, since they describe the
        // values pointed to.
        CAudioParamValueChange change = changeOf(g, 0, 0, true, nullptr, &m_current.items());
        if (m_default.isDefined() && m_default.elementCount(g) > 0) {
            change.elementSize = m_default.elementSize();
            change.dataType = m_default.dataType();
            change.revision = m_default.revision();
            change.count = m_default.elementCount(g);
            change.values = m_default.values(g);
            change.items = &m_default.items();
        }
        applyChange(change, &guard, &context);
    }
}

void CAudioParam::resetElement(int32_t group, int32_t element, CAudioParamGuard& guard,
                               const CAudioParamChangeContext& context, bool useFirstDefault)
{
    if (element < 0)
        return;
    // Fills the gap up to element, as applyChange would otherwise drop the write: resetting
    // element 5 of a group holding 2 first writes elements 2, 3 and 4.
    for (int32_t j = m_current.elementCount(group); j < element; ++j)
        writeDefaultElement(group, j, guard, context);
    const int32_t sourceGroup = useFirstDefault ? 0 : group;
    const int32_t sourceElement = useFirstDefault ? 0 : element;
    // Without a stored default at the source position, the element gets the current storage's
    // fallback for its own index.
    if (!m_default.hasValue(sourceGroup, sourceElement)) {
        writeDefaultElement(group, element, guard, context);
        return;
    }
    // Values lie flat, so the offset is in doubles: element 3 at element size 2 starts at double
    // 6.
    CAudioParamValueChange change =
        changeOf(group, element, 1, false, m_default.values(sourceGroup) + sourceElement * m_default.elementSize(),
                 &m_default.items());
    change.elementSize = m_default.elementSize();
    change.dataType = m_default.dataType();
    change.revision = m_default.revision();
    applyChange(change, &guard, &context);
}

void CAudioParam::writeDefaultElement(int32_t group, int32_t element, CAudioParamGuard& guard,
                                      const CAudioParamChangeContext& context)
{
    const double* fill = m_current.defaultFor(element);
    // Without a fallback nothing is written and the group keeps its length.
    if (fill)
        applyChange(changeOf(group, element, 1, false, fill, &m_current.items()), &guard, &context);
}

void CAudioParam::resetToStorageDefaults(int32_t group, int32_t element, CAudioParamGuard* caller,
                                         const CAudioParamChangeContext* contextArg)
{
    const CAudioParamChangeContext& context = contextOf(contextArg);
    CAudioParamGuard guard(*this, caller);
    if (!isDefined())
        return;
    // These are the defaults set by define, not the contents of m_default, which preset data may
    // have replaced.
    const double* defaults = m_current.defaultValues();
    const int32_t defaultCount = m_current.defaultElementCount();
    const CAudioParamData* items = &m_current.items();
    if (group >= 0 && element != -1) {
        // The element gets the first default whatever its index. No gap is filled here, so
        // applyChange drops an index beyond the group's end.
        if (defaultCount > 0)
            applyChange(changeOf(group, element, 1, false, defaults, items), &guard, &context);
        return;
    }
    const int32_t from = group < 0 ? 0 : group;
    // At least group 0 is visited, so a parameter without groups still gets its defaults. With 3
    // groups, group 0 is rewritten and groups 1 and 2 are emptied.
    const int32_t to = group < 0 ? (m_current.groupCount() > 1 ? m_current.groupCount() : 1) : group + 1;
    for (int32_t g = from; g < to; ++g) {
        const bool first = g == 0;
        applyChange(changeOf(g, 0, first ? defaultCount : 0, true, first ? defaults : nullptr, items), &guard,
                    &context);
    }
}

// ---- string values and preset names

void CAudioParam::setStringValue(int32_t group, int32_t element, const CString& text, const void* sender,
                                 CAudioParamValueRecorder* undoEntry, CAudioParamEventBatch* batch)
{
    CAudioParamData written;
    // A string value is stored as a number that identifies its text in an item table, so the
    // change has to carry both the id and the table it belongs to.
    const double id = written.addString(text);
    CAudioParamGuard guard(*this, nullptr);
    if (isDefined() && m_info.dataType == CAudioParamInfo::kDataString) {
        CAudioParamValueChange change = changeOf(group, element, 1, false, &id, &written);
        change.origin = sender;
        CAudioParamChangeContext context;
        context.undoEntry = undoEntry;
        context.eventBatch = batch;
        applyChange(change, &guard, &context);
    }
    guard.release();
}

CString CAudioParam::getStringValue(int32_t group, int32_t element) const
{
    if (!isDefined() || m_info.dataType != CAudioParamInfo::kDataString)
        return CString();
    double id = 0;
    if (m_current.hasValue(group, element)) {
        id = m_current.value(group, element);
    } else {
        const double* fill = m_current.defaultFor(element);
        if (!fill)
            return CString();
        id = *fill;
    }
    return m_current.items().getString(roundToInt32(id));
}

void CAudioParam::markPresetNamesUser(int32_t group, CAudioParamValueRecorder* undoEntry)
{
    // Held over the whole loop while each linked parameter's lock is taken inside it. Taking the
    // two in the opposite order on another thread could deadlock.
    CCriticalSection::CLock links(m_linksLock);
    for (CAudioParam* linked : m_linkedPresetNames) {
        CAudioParamGuard guard(*linked, nullptr);
        if (!linked->isDefined() || linked->m_info.dataType != CAudioParamInfo::kDataString)
            continue;
        // A name that already reads "User" is skipped, so repeated edits add no undo records or
        // changes.
        if (linked->getStringValue(group, 0) == kUserPresetName)
            continue;
        CAudioParamData written;
        const double id = written.addString(CString(kUserPresetName));
        // Built by the linked parameter to get its format and revision; only the origin names this
        // one.
        CAudioParamValueChange change = linked->changeOf(group, 0, 1, false, &id, &written);
        change.origin = this;
        CAudioParamChangeContext context;
        context.undoEntry = undoEntry;
        linked->applyChange(change, &guard, &context);
    }
}

void CAudioParam::addLinkedPresetName(CAudioParam* presetName)
{
    CCriticalSection::CLock links(m_linksLock);
    // Adding twice keeps one entry, so a single removal unlinks the name.
    if (m_linkedPresetNames.indexOf(presetName) < 0)
        m_linkedPresetNames.add(presetName);
}

void CAudioParam::removeLinkedPresetName(CAudioParam* presetName)
{
    CCriticalSection::CLock links(m_linksLock);
    const int index = m_linkedPresetNames.indexOf(presetName);
    if (index >= 0)
        m_linkedPresetNames.removeAt(index);
}

int CAudioParam::linkedPresetNameCount()
{
    CCriticalSection::CLock links(m_linksLock);
    return m_linkedPresetNames.count();
}

// ---- preset data

void CAudioParam::savePresetData(CDataBlock& out, CAudioParamGuard* caller, int32_t group, int32_t prefixLength)
{
    CAudioParamGuard guard(*this, caller);
    const CString& defName = m_info.name;
    CString stored;
    // With prefixLength 4, "abc:gain" is stored as "gain". A prefix as long as the name or longer
    // leaves an empty string.
    if (prefixLength <= 0)
        stored = defName;
    else if (prefixLength < defName.length())
        stored = defName.mid(prefixLength);
    CMemoryWriteBuffer buffer;
    // The name goes first because loadPresetData reads it before the image. If it can't be
    // written, the image is skipped.
    CError* error = buffer.writeString(stored);
    if (!error)
        error = m_current.save(buffer, group);
    CError::logAndDelete(ZUL_ERROR_PASS(error, name()));
    CError::logAndDelete(ZUL_ERROR_PASS(buffer.moveTo(out, false), name()));
}

CError* CAudioParam::loadPresetData(const CDataBlock& data, CAudioParamGuard* caller, bool asDefaults,
                                    const CAudioParamChangeContext* contextArg, int32_t group, int32_t element,
                                    const CString& defNamePrefix)
{
    const CAudioParamChangeContext& context = contextOf(contextArg);
    CAudioParamGuard guard(*this, caller);
    CMemoryReader reader(data.data(), data.size());
    CString defName;
    if (CError* error = reader.readString(defName))
        return ZUL_ERROR_PASS(error, name());
    // A parameter already defined ignores the stored name, which is read only to reach the image.
    // If an undefined one can't be defined from it, the data is skipped without an error.
    if (!isDefined() && !defineFromPresetName(defName, defNamePrefix, guard, context))
        return nullptr;
    // Only the default storage changes here: nothing is posted, told or recorded for undo.
    if (asDefaults) {
        if (CError* error = m_default.load(reader, m_info.groupLimit(), m_info.elementLimit()))
            return ZUL_ERROR_PASS(error, name());
        m_default.clampToInfo(m_info);
        return nullptr;
    }
    CError* error =
        group < 0 ? loadAllGroups(reader, guard, context) : loadOneGroup(reader, guard, context, group, element);
    return ZUL_ERROR_PASS(error, name());
}

bool CAudioParam::defineFromPresetName(const CString& defName, const CString& prefix, CAudioParamGuard& guard,
                                       const CAudioParamChangeContext& context)
{
    CObject* shared = CObject::sharedRoot();
    if (!shared)
        return false;
    auto* def = dynamic_cast<CAudioParamDef*>(shared->findObject(defName));
    // The saved name may lack its prefix, so the bare name is tried first and the prefixed one
    // second.
    if (!def) {
        CString prefixed(prefix);
        prefixed += defName;
        def = dynamic_cast<CAudioParamDef*>(shared->findObject(prefixed));
    }
    if (!def)
        return false;
    CAudioParamChangeContext noUndo = context;
    noUndo.undoEntry = nullptr;
    define(def->info(), &guard, &noUndo);
    // The definition stays in place even when this is false; only the preset's values are then
    // ignored.
    return def->isStored();
}

CError* CAudioParam::loadAllGroups(CInputStream& stream, CAudioParamGuard& guard,
                                   const CAudioParamChangeContext& context)
{
    CAudioParamValueRecorder* undo = context.undoEntry;
    const int32_t before = m_current.groupCount();
    // Must run before load overwrites the groups.
    for (int32_t g = 0; undo && g < before; ++g)
        undo->recordOldValues(name(), g, m_current, false);
    // A stored image larger than the definition allows is cut to its shape.
    if (CError* error = m_current.load(stream, m_info.groupLimit(), m_info.elementLimit()))
        return error;
    m_current.clampToInfo(m_info);
    const int32_t after = m_current.groupCount();
    // The groups on each side can differ in number. Going from 2 to 4, groups 2 and 3 get flagged
    // old records; from 4 to 2, they get flagged new ones.
    if (undo) {
        for (int32_t g = before; g < after; ++g)
            undo->recordOldValues(name(), g, m_current, true);
        for (int32_t g = 0; g < after; ++g)
            undo->recordNewValues(name(), g, m_current, false);
        for (int32_t g = after; g < before; ++g)
            undo->recordNewValues(name(), g, m_current, true);
    }
    // The values are already in m_current, so they are only announced; applyChange would store
    // them again and repeat the undo records.
    for (int32_t g = 0; g < after; ++g)
        postAndTell(changeOf(g, 0, m_current.elementCount(g), true, m_current.values(g), &m_current.items()), guard,
                    context, true);
    // Groups that vanished are announced as empty replacements, without involving the list
    // registry.
    for (int32_t g = after; g < before; ++g)
        postAndTell(changeOf(g, 0, 0, true, nullptr, &m_current.items()), guard, context, false);
    return nullptr;
}

CError* CAudioParam::loadOneGroup(CInputStream& stream, CAudioParamGuard& guard,
                                  const CAudioParamChangeContext& context, int32_t group, int32_t element)
{
    // A separate storage keeps the current values untouched if reading fails, and lets the image's
    // first group land in any target group.
    CAudioParamStorage loaded;
    loaded.reset(m_current.format());
    if (group >= m_info.groupLimit())
        return nullptr;
    if (CError* error = loaded.load(stream, 1, m_info.elementLimit()))
        return error;
    loaded.clampToInfo(m_info);
    if (loaded.elementCount(0) == 0) {
        resetToStorageDefaults(group, element, &guard, &context);
        return nullptr;
    }
    const int32_t first = element < 0 ? 0 : element;
    // Element -1 replaces the whole group. Otherwise the loaded elements overlay it from first on:
    // 2 elements loaded at element 3 write 3 and 4 and keep the rest.
    applyChange(changeOf(group, first, loaded.elementCount(0), element == -1, loaded.values(0), &loaded.items()),
                &guard, &context);
    return nullptr;
}

// ---- subscribers

CAudioParamSubscriber* CAudioParam::addSubscriber()
{
    if (!m_freeSubscribers) {
        auto* block =
            static_cast<CAudioParamSubscriber*>(allocBlock(uint32_t(kSubscriberBlock * sizeof(CAudioParamSubscriber))));
        if (!block)
            return nullptr;
        // A block that can't be listed would never be freed by the destructor, so it is released
        // at once.
        if (!m_subscriberBlocks.add(block)) {
            freeBlock(block);
            return nullptr;
        }
        for (int k = 0; k < kSubscriberBlock; ++k) {
            block[k].next = m_freeSubscribers;
            m_freeSubscribers = &block[k];
        }
    }
    CAudioParamSubscriber* node = m_freeSubscribers;
    m_freeSubscribers = node->next;
    // Clears what an earlier use left in the node. It must follow the read of next above, which it
    // wipes.
    std::memset(static_cast<void*>(node), 0, sizeof(*node));
    node->param = this;
    node->next = m_subscribers;
    m_subscribers = node;
    return node;
}

void CAudioParam::removeSubscriber(CAudioParamSubscriber* node)
{
    // Walking the links rather than the nodes lets the head be unlinked like any other node. A
    // node that isn't listed is ignored, so it can't enter the pool twice.
    for (CAudioParamSubscriber** link = &m_subscribers; *link; link = &(*link)->next)
        if (*link == node) {
            *link = node->next;
            // next may be reused for the pool only now that the list has taken over its old value.
            node->next = m_freeSubscribers;
            m_freeSubscribers = node;
            return;
        }
}

} // namespace zul
