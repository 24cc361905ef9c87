/*
 * Collects the values around a user's writes and later sends either side back to the parameters.
 * Each write calls recordOldValues first and recordNewValues after it; the second call fills just
 * the records the first one created, so the order matters. mergeFrom extends the entry by
 * overwriting its new side, and dropUnchangedRecords removes records whose two sides turned out
 * equal. undo and redo share writeBack, which differs only in the side it reads and looks
 * parameters up by name at that moment, so the entry needs no parameter pointers for it.
 */
#include "Audio/Params/CAudioParamUndoEntry.h"

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamChangeContext.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamEventBatch.h"
#include "Audio/Params/CAudioParamStorage.h"

namespace zul {

CAudioParamUndoEntry::CAudioParamUndoEntry(const CString& text, bool mergeable, int32_t mergeKey)
    : m_text(text), m_mergeable(mergeable), m_mergeKey(mergeKey)
{
}

void CAudioParamUndoEntry::recordOldValues(const CString& name, int32_t group, const CAudioParamStorage& storage,
                                           bool noValues)
{
    ParamMap::Node* node = m_params.findOrInsert(name);
    // A drag that takes a value from 0.1 through 0.2 to 0.3 arrives here twice; the second call
    // finds the group and returns, so undo goes back to 0.1 and not to 0.2.
    if (!node || node->value.findGroup(group))
        return;
    if (CAudioParamUndoValues* record = new CAudioParamUndoValues(group, storage, noValues))
        node->value.groups().add(record);
}

void CAudioParamUndoEntry::recordNewValues(const CString& name, int32_t group, const CAudioParamStorage& storage,
                                           bool noValues)
{
    ParamMap::Node* node = m_params.find(name);
    CAudioParamUndoValues* record = node ? node->value.findGroup(group) : nullptr;
    if (record)
        record->takeNewValues(storage, noValues);
}

// Equal parameter counts plus every name found in the later entry mean equal parameter sets. Group
// records are compared index by index, so entries that touched groups 0, 1 and 1, 0 do not merge.
bool CAudioParamUndoEntry::matchesForMerge(const CAudioParamUndoEntry& later) const
{
    if (later.m_params.count() != m_params.count())
        return false;
    for (auto it = m_params.begin(); it; it.next()) {
        const ParamMap::Node* other = later.m_params.find(it.key());
        if (!other)
            return false;
        const CPtrArray<CAudioParamUndoValues>& mine = it.value().groups();
        const CPtrArray<CAudioParamUndoValues>& theirs = other->value.groups();
        if (mine.count() != theirs.count())
            return false;
        for (int i = 0; i < mine.count(); ++i)
            if (!mine[i]->mergesWith(*theirs[i]))
                return false;
    }
    return true;
}

bool CAudioParamUndoEntry::mergeFrom(const CAudioParamUndoEntry& later)
{
    // The whole entry is checked before anything is copied, so a refusal leaves it unchanged. The
    // loop below relies on this check when it dereferences the result of find and uses the same
    // index in both group lists.
    if (!matchesForMerge(later))
        return false;
    for (auto it = m_params.begin(); it; it.next()) {
        const CAudioParamUndoParam& other = later.m_params.find(it.key())->value;
        CPtrArray<CAudioParamUndoValues>& mine = it.value().groups();
        for (int i = 0; i < mine.count(); ++i)
            mine[i]->copyNewValuesFrom(*other.groups()[i]);
    }
    return true;
}

void CAudioParamUndoEntry::undo(CAudioParamCollector& collector) const
{
    writeBack(collector, true);
}

void CAudioParamUndoEntry::redo(CAudioParamCollector& collector) const
{
    writeBack(collector, false);
}

void CAudioParamUndoEntry::writeBack(CAudioParamCollector& collector, bool oldValues) const
{
    // One batch gathers the events of all parameters and is posted once after both passes; it
    // stays owned here and is deleted afterwards.
    CAudioParamEventBatch* batch = new CAudioParamEventBatch;
    CAudioParamChangeContext context;
    context.eventBatch = batch;
    // Selectors first: a selector applies its list preset again, and the
    // members' values that the step recorded as well then take its place.
    for (bool selectors : {true, false})
        for (auto it = m_params.begin(); it; it.next()) {
            // A name the collector does not know is skipped, and the rest of the entry is still
            // written back.
            CAudioParam* param = collector.getParam(it.key());
            if (param && (param->listRegistry() != nullptr) == selectors)
                writeBackParam(*param, it.value(), oldValues, context);
        }
    collector.postEvents(batch);
    delete batch;
}

// Sends each recorded group as one replacing change that starts at element 0. A side that held no
// values gives a count of 0, for instance when undoing the write that first filled a group. The
// recorded format goes along because a storage drops changes of another format than its own.
void CAudioParamUndoEntry::writeBackParam(CAudioParam& param, const CAudioParamUndoParam& record, bool oldValues,
                                          const CAudioParamChangeContext& context) const
{
    for (const CAudioParamUndoValues* values : record.groups()) {
        CAudioParamValueChange change;
        change.group = values->group();
        change.first = 0;
        change.count = oldValues ? values->oldCount() : values->newCount();
        change.replace = true;
        change.origin = this;
        change.elementSize = values->elementSize();
        change.dataType = values->dataType();
        change.revision = values->revision();
        change.values = oldValues ? values->oldValues() : values->newValues();
        // Old and new identifiers both name items of the record's own set, so the same set serves
        // undo and redo. The change only points into the record, which has to outlive the call.
        change.items = &values->items();
        param.applyChange(change, nullptr, &context);
    }
}

// The returned pointers lead into this entry's map and end with its nodes, so they must not be
// kept across dropUnchangedRecords or the entry's deletion.
void CAudioParamUndoEntry::listParams(CArray<CAudioParamUndoParam::TouchedElements*>& sets)
{
    sets.clear();
    for (auto it = m_params.begin(); it; it.next())
        sets.add(&it.value().touched());
}

void CAudioParamUndoEntry::dropUnchangedRecords()
{
    for (auto it = m_params.begin(); it;) {
        CPtrArray<CAudioParamUndoValues>& groups = it.value().groups();
        // Runs backwards so that a removal does not shift records still to be checked.
        for (int i = groups.count() - 1; i >= 0; --i)
            if (!groups[i]->changesValues())
                groups.removeAt(i);
        // The iterator moves on before its node is erased, since it could not advance from a node
        // that is gone.
        ParamMap::Node* node = it.node();
        it.next();
        if (groups.isEmpty())
            m_params.erase(node);
    }
}

CAudioParamUndoEntry* CAudioParamUndoEntry::clone() const
{
    CAudioParamUndoEntry* copy = new CAudioParamUndoEntry(m_text, m_mergeable, m_mergeKey);
    if (!copy)
        return nullptr;
    for (auto it = m_params.begin(); it; it.next())
        if (ParamMap::Node* node = copy->m_params.findOrInsert(it.key()))
            node->value.copyFrom(it.value());
    return copy;
}

} // namespace zul
