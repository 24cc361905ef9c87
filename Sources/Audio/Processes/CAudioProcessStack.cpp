/*
 * Builds and runs, for each group of input channels, a pile of equal processes in levels, each
 * level reading the one below, with the number of levels read from a parameter. When that
 * parameter or the inputs change, prepare() matches records, levels and columns to the ports, then
 * rebuilds the flat lists a step walks: run list, feeds and switch chain. The lists hold bare
 * pointers into the records, so they must be rebuilt after the records and before the next step.
 * processBlock() first tries the kept dynamic chain, then the switch chain, and otherwise pushes
 * input buffers into the first level's rings and runs all levels in order.
 */
#include "Audio/Processes/CAudioProcessStack.h"

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Params/CAudioParamEvent.h"
#include "Audio/Processes/CAudioGraphArena.h"
#include "Audio/Processes/CAudioProcessChunkQueue.h"
#include "Audio/Processes/CAudioProcessChunkRing.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessHotLines.h"
#include "Audio/Processes/CAudioProcessLink.h"
#include "Audio/Processes/CAudioProcessPort.h"
#include "Audio/Processes/CAudioProcessTerminalBase.h"
#include "Audio/Processes/CModNode.h"
#include "Audio/Processes/CModProcessSwitch.h"
#include "Core/CError.h"
#include "Core/ParamRounding.h"

#include <algorithm>

namespace zul {

CAudioProcessStack::CAudioProcessStack()
{
    // -1 marks a tag without a record; recordOf() answers null for it.
    std::fill(std::begin(m_groupMap), std::end(m_groupMap), -1);
}

CAudioProcessStack::~CAudioProcessStack()
{
    // The feeds and the run list point into the instances, so they are emptied before the groups.
    m_feeds.clear();
    m_runList.clear();
    m_groups.clear();
    m_stackRef.storage.clear();
}

CError* CAudioProcessStack::init()
{
    const CAudioProcessDefBase* def = definition();
    if (def) {
        m_isGrouped = def->isGrouped();
        m_isWhole = def->isWhole();
    }
    if (def && !def->stackParam().isEmpty()) {
        const CString path = CAudioProcessDefBase::resolveParamPath(def->stackParam(), *fullName());
        // A stack that serves several groups reads each group's own count, so
        // it listens to every group; a whole stack reads the count of its own.
        subscribeParam(path, m_stackRef, false, !m_isWhole);
    }
    m_runList.clear();
    m_feeds.clear();
    // The feed with a null ring ends the list. chainInput() and processBlock() walk until they
    // meet it and test no count, so it must be there even before the first rebuild.
    m_feeds.add(CAudioProcessStackFeed{nullptr, nullptr});
    return nullptr;
}

// Several tags can lead to one record: in a whole stack every mapped tag leads to record 0.
const CAudioProcessStackGroup* CAudioProcessStack::recordOf(int32_t tag) const
{
    if (tag < 0 || tag >= kMaxGroups || m_groupMap[tag] < 0)
        return nullptr;
    return m_groups[m_groupMap[tag]];
}

CAudioProcessBase* CAudioProcessStack::instanceAt(int32_t tag, int32_t level, int32_t column) const
{
    const CAudioProcessStackGroup* record = recordOf(tag);
    if (!record || level < 0 || level >= record->levels.count())
        return nullptr;
    const CAudioProcessStackLevel* row = record->levels[level];
    return column >= 0 && column < row->columns.count() ? row->columns[column]->process : nullptr;
}

// ---- rebuild -----------------------------------------------------------------------

void CAudioProcessStack::prepare()
{
    // The order below matters. Group records come first, then the map, because wantsChannel()
    // reads the map for a whole stack while the records are matched. The run list, feeds and chain
    // come last, since matching can delete or add the instances they point at.
    CAudioProcessParamRef* const refs[] = {&m_stackRef};
    if (!takeDueEvents(refs, 1) && !inputChanged())
        return;
    syncGroups();
    buildGroupMap();
    for (CAudioProcessStackGroup* record : m_groups)
        syncRecord(*record);
    rebuildRunList();
    rebuildFeeds();
    rebuildSwitchChain();
}

void CAudioProcessStack::syncGroups()
{
    // First the flags mean "a channel needs this group". Each record found then clears its own
    // flag, so those still set at the end are the groups to make. With tags 0 and 2 on the port
    // and records for 0 and 1, record 1 is deleted and one for group 2 is added.
    bool wanted[kMaxGroups] = {};
    const CAudioProcessPort* port = mainPort();
    for (int32_t k = 0; port && k < port->channelCount; ++k) {
        const int32_t tag = port->channels[k].channelTag;
        // A tag outside the graph's groups has no record: nothing is made for it.
        if (tag >= 0 && tag < kMaxGroups)
            wanted[m_isWhole ? 0 : tag] = true;
    }
    // Runs backwards because deleteRecord() removes the element at i and moves the later ones
    // down.
    for (int32_t i = m_groups.count() - 1; i >= 0; --i) {
        const int32_t group = m_groups[i]->group;
        if (wanted[group])
            wanted[group] = false;
        else
            deleteRecord(i);
    }
    for (int32_t g = 0; g < kMaxGroups; ++g)
        if (wanted[g])
            m_groups.add(new CAudioProcessStackGroup(g));
}

void CAudioProcessStack::deleteRecord(int32_t index)
{
    CAudioProcessStackGroup& record = *m_groups[index];
    // Only the last level's processes are children of the stack, so only they have to be taken out
    // of its child list before the record goes.
    if (CAudioProcessStackLevel* last = record.lastLevel())
        for (CAudioProcessStackInstance* instance : last->columns) {
            removeChild(instance->process);
            instance->process->disconnectAll();
        }
    m_groups.removeAt(index);
}

// New records are appended, so a record's index need not be its group: with groups 0 and 2 there
// and 1 added later, tag 1 maps to index 2.
void CAudioProcessStack::buildGroupMap()
{
    std::fill(std::begin(m_groupMap), std::end(m_groupMap), -1);
    if (m_isWhole) {
        const CAudioProcessPort* port = mainPort();
        for (int32_t k = 0; port && k < port->channelCount; ++k) {
            const int32_t tag = port->channels[k].channelTag;
            // Tags that the main port does not carry stay at -1, which is how wantsChannel()
            // refuses them on the other ports of a whole stack.
            if (tag >= 0 && tag < kMaxGroups)
                m_groupMap[tag] = 0;
        }
        return;
    }
    for (int32_t i = 0; i < m_groups.count(); ++i)
        m_groupMap[m_groups[i]->group] = i;
}

void CAudioProcessStack::syncRecord(CAudioProcessStackGroup& record)
{
    // Entries are marked and swept: each port still there sets its entry's flag again, and
    // dropAbsentEntries() removes the rest. The level count follows, so that new levels are made
    // for the entries as they now stand.
    for (CAudioProcessStackPortEntry& entry : record.entries)
        entry.present = false;
    for (int32_t t = 0; t < portCount(); ++t)
        syncPortEntry(record, *port(t));
    dropAbsentEntries(record);
    setLevelCount(record);
    // Forgotten queues make rebuildFeeds() open new ones, so each rebuild feeds through fresh
    // rings.
    if (CAudioProcessStackLevel* first = record.firstLevel())
        for (CAudioProcessStackInstance* instance : first->columns)
            for (CAudioProcessChunkQueue*& queue : instance->feedQueues)
                queue = nullptr;
    // Maps a port's index in the stack to its entry's index. The two can differ, as entries keep
    // the order in which their ports first appeared.
    record.entryMap.clear();
    for (int32_t t = 0; t < portCount(); ++t)
        record.entryMap.add(record.entryIndexOf(port(t)->number));
}

bool CAudioProcessStack::wantsChannel(const CAudioProcessStackGroup& record, const CAudioProcessChannel& channel) const
{
    const int32_t tag = channel.channelTag;
    if (channel.channelId < 0 || channel.channelId >= CAudioProcessStackGroup::kMaxChannels || tag < 0 ||
        tag >= kMaxGroups)
        return false;
    return m_isWhole ? m_groupMap[tag] >= 0 : tag == record.group;
}

void CAudioProcessStack::syncPortEntry(CAudioProcessStackGroup& record, const CAudioProcessPort& port)
{
    int32_t e = record.entryIndexOf(port.number);
    if (e < 0) {
        CAudioProcessStackPortEntry fresh{};
        fresh.portNumber = port.number;
        if (!record.entries.add(fresh))
            return;
        e = record.entries.count() - 1;
        // Each first-level instance keeps one input handle and one queue per entry, at the entry's
        // index. Every add or remove of an entry has to be made in these lists too, or the indices
        // drift apart.
        if (CAudioProcessStackLevel* first = record.firstLevel())
            for (CAudioProcessStackInstance* instance : first->columns) {
                instance->inputHandles.add(nullptr);
                instance->feedQueues.add(nullptr);
            }
    }
    record.entries[e].present = true;
    bool wanted[CAudioProcessStackGroup::kMaxChannels] = {};
    for (int32_t k = 0; k < port.channelCount; ++k)
        if (wantsChannel(record, port.channels[k]))
            wanted[port.channels[k].channelId] = true;
    // Channels that left go before new ones come. In a grouped stack whose sole channel 0 is
    // replaced by channel 1, the use total falls to 0, so the column is dropped and a new one is
    // made.
    for (int32_t i = 0; i < record.entries[e].channelCount;) {
        CAudioProcessStackPortEntry& entry = record.entries[e];
        const int32_t id = entry.channels[i];
        if (wanted[id]) {
            ++i;
            continue;
        }
        // Closes the gap, and i stays where it is to test the channel that moved in. Removing 1
        // from {0, 1, 2} at i = 1 leaves {0, 2}, and 2 is looked at next.
        std::copy(entry.channels + i + 1, entry.channels + entry.channelCount, entry.channels + i);
        --entry.channelCount;
        removeChannel(record, id);
    }
    for (int32_t id = 0; id < CAudioProcessStackGroup::kMaxChannels; ++id) {
        CAudioProcessStackPortEntry& entry = record.entries[e];
        if (!wanted[id] || entry.indexOf(id) >= 0)
            continue;
        // The channel is entered before addChannel() runs: the instances made there are linked to
        // the ports whose entries have channels, this one included, and the link check further
        // down then finds them linked.
        entry.channels[entry.channelCount++] = id;
        addChannel(record, id);
    }
    // An instance has one link per port, however many channels the port brings; it is made with
    // the first wanted channel and dropped with the last.
    const bool hasChannels = record.entries[e].channelCount > 0;
    if (CAudioProcessStackLevel* first = record.firstLevel())
        for (CAudioProcessStackInstance* instance : first->columns) {
            const bool linked = instance->inputHandles[e] != nullptr;
            if (hasChannels && !linked)
                linkInstance(*instance, e, port.number);
            else if (!hasChannels && linked)
                unlinkInstance(*instance, e, port.number);
        }
}

void CAudioProcessStack::dropAbsentEntries(CAudioProcessStackGroup& record)
{
    // Backwards, since removing entry e shifts the later ones. The link is let go while the handle
    // that identifies it is still in the list.
    for (int32_t e = record.entries.count() - 1; e >= 0; --e) {
        if (record.entries[e].present)
            continue;
        if (CAudioProcessStackLevel* first = record.firstLevel())
            for (CAudioProcessStackInstance* instance : first->columns) {
                if (instance->inputHandles[e])
                    unlinkInstance(*instance, e, record.entries[e].portNumber);
                instance->inputHandles.removeAt(e);
                instance->feedQueues.removeAt(e);
            }
        record.entries.removeAt(e);
    }
}

void CAudioProcessStack::addChannel(CAudioProcessStackGroup& record, int32_t channelId)
{
    // Uses are counted over all ports, because two ports can carry the same channel. Only the
    // first use makes a column: a channel on two ports counts 1, then 2, and the second call
    // returns early. A grouped or whole stack has a single column for all its channels, so there
    // the total decides.
    ++record.channelUseCounts[channelId];
    ++record.channelUseTotal;
    if (record.channelUseCounts[channelId] > 1 || (isGroupedOrWhole() && record.channelUseTotal > 1))
        return;
    const int32_t column = record.columnCount++;
    record.channelToColumn[channelId] = column;
    record.columnToChannel[column] = channelId;
    for (int32_t i = 0; i < record.levels.count(); ++i) {
        CAudioProcessStackInstance* instance = makeInstance(record, i);
        if (!instance || !record.levels[i]->columns.add(instance)) {
            delete instance;
            continue;
        }
        // A new column is wired upwards as it is made: the first level gets the links from the
        // ports, each higher one the output of the same column one level down.
        if (i > 0)
            CError::logAndDelete(record.levels[i - 1]->columns[column]->process->connect(instance->process, 0, 0));
        else
            linkNewInstance(record, *instance, true);
        // The top level alone is made a child of the stack; the lower ones reach it through their
        // connections.
        if (i == record.levels.count() - 1)
            CError::logAndDelete(addChild(instance->process));
    }
}

void CAudioProcessStack::removeChannel(CAudioProcessStackGroup& record, int32_t channelId)
{
    --record.channelUseCounts[channelId];
    --record.channelUseTotal;
    if (record.channelUseCounts[channelId] > 0 || (isGroupedOrWhole() && record.channelUseTotal > 0))
        return;
    // Columns stay dense, so those after the removed one move down by one in both maps. With
    // channels {4, 7, 9} and 7 removed, column 1 becomes channel 9 and channel 9's column goes
    // from 2 to 1.
    const int32_t column = record.channelToColumn[channelId];
    for (int32_t j = column + 1; j < record.columnCount; ++j) {
        record.columnToChannel[j - 1] = record.columnToChannel[j];
        --record.channelToColumn[record.columnToChannel[j - 1]];
    }
    --record.columnCount;
    // The column is unwired on every level before any of its instances is removed, so no process
    // is disconnected from one already gone.
    for (int32_t i = 0; i < record.levels.count(); ++i) {
        CAudioProcessStackLevel& level = *record.levels[i];
        if (column >= level.columns.count())
            continue;
        CAudioProcessBase* process = level.columns[column]->process;
        if (i == record.levels.count() - 1)
            removeChild(process);
        process->disconnectAll();
    }
    for (CAudioProcessStackLevel* level : record.levels)
        if (column < level->columns.count())
            level->columns.removeAt(column);
}

int32_t CAudioProcessStack::wantedLevelCount(const CAudioProcessStackGroup& record) const
{
    // Without a parameter there is one level. Otherwise the rounded value is held between 0 and
    // kMaxLevels; 0 asks for a stack that passes its input on.
    if (!m_stackRef.param)
        return 1;
    const int32_t group = definition() && definition()->isGroup0() ? 0 : record.group;
    const int32_t count = roundToInt32(m_stackRef.valueAt(group, 0, 1.0));
    return std::clamp(count, 0, kMaxLevels);
}

// A count of 0 is built as one level of pass nodes, so the record still has a first level to feed
// and a last one to send.
void CAudioProcessStack::setLevelCount(CAudioProcessStackGroup& record)
{
    const int32_t wanted = wantedLevelCount(record);
    const bool pass = wanted == 0;
    if (pass == record.passing && record.levels.count() == (pass ? 1 : wanted))
        return;
    // The last level may be another one afterwards, so the children are taken out here and put
    // back at the end.
    detachLastLevel(record);
    // Passing and real levels cannot be mixed, so a switch between them drops every level. The
    // flag is set before addLevels(), as makeInstance() reads it. Going from 3 levels to 0 drops
    // all three and then adds one pass level.
    if (pass != record.passing) {
        dropLevelsFrom(record, 0);
        record.passing = pass;
    }
    const int32_t target = pass ? 1 : wanted;
    const int32_t had = record.levels.count();
    if (target < had)
        dropLevelsFrom(record, target);
    else
        addLevels(record, target - had);
    // A first level made from nothing has empty input slots, as addLevels() leaves the linking to
    // this loop. Where levels were kept, the first one still has its links.
    if (had == 0)
        for (int32_t e = 0; e < record.entries.count(); ++e)
            if (record.entries[e].channelCount > 0)
                for (CAudioProcessStackInstance* instance : record.firstLevel()->columns)
                    linkInstance(*instance, e, record.entries[e].portNumber);
    attachLastLevel(record);
}

void CAudioProcessStack::detachLastLevel(CAudioProcessStackGroup& record)
{
    if (CAudioProcessStackLevel* last = record.lastLevel())
        for (CAudioProcessStackInstance* instance : last->columns)
            removeChild(instance->process);
}

void CAudioProcessStack::attachLastLevel(CAudioProcessStackGroup& record)
{
    if (CAudioProcessStackLevel* last = record.lastLevel())
        for (CAudioProcessStackInstance* instance : last->columns)
            CError::logAndDelete(addChild(instance->process));
}

// Every instance is unwired from the lowest dropped level up, while the
// levels its connections lead to still exist, and only then deleted.
void CAudioProcessStack::dropLevelsFrom(CAudioProcessStackGroup& record, int32_t first)
{
    const int32_t count = record.levels.count();
    if (first >= count)
        return;
    // The level below survives, so its connection into the dropped part is cut from its side.
    if (first > 0) {
        CAudioProcessStackLevel& below = *record.levels[first - 1];
        CAudioProcessStackLevel& dropped = *record.levels[first];
        for (int32_t j = 0; j < below.columns.count() && j < dropped.columns.count(); ++j)
            below.columns[j]->process->disconnect(dropped.columns[j]->process, 0, 0);
    }
    for (int32_t i = first; i < count; ++i)
        for (CAudioProcessStackInstance* instance : record.levels[i]->columns)
            instance->process->disconnectAll();
    record.levels.resize(first);
}

void CAudioProcessStack::addLevels(CAudioProcessStackGroup& record, int32_t count)
{
    for (int32_t n = 0; n < count; ++n) {
        const int32_t i = record.levels.count();
        CAudioProcessStackLevel* level = record.levels.add(new CAudioProcessStackLevel);
        if (!level)
            return;
        for (int32_t j = 0; j < record.columnCount; ++j) {
            CAudioProcessStackInstance* instance = makeInstance(record, i);
            if (!instance || !level->columns.add(instance)) {
                delete instance;
                continue;
            }
            // A level can have fewer columns than the record where an instance was not made, so
            // the one below is tested before it is connected.
            if (i > 0 && j < record.levels[i - 1]->columns.count())
                CError::logAndDelete(record.levels[i - 1]->columns[j]->process->connect(instance->process, 0, 0));
            else if (i == 0)
                linkNewInstance(record, *instance, false);
        }
    }
}

// ---- instances ---------------------------------------------------------------------

CAudioProcessStackInstance* CAudioProcessStack::makeInstance(const CAudioProcessStackGroup& record, int32_t level)
{
    CAudioProcessBase* process = nullptr;
    auto* def = const_cast<CAudioProcessDefBase*>(definition());
    if (!record.passing && def) {
        // In a whole stack the process takes the stack's own group index and binding; otherwise it
        // is bound to the record's group.
        const int32_t groupIndex = m_isWhole ? this->groupIndex() : record.group;
        const bool groupBound = m_isWhole ? isGroupBound() : true;
        // A level that fails its init is dropped, as a composite drops such a child.
        CAudioProcessDefBase::dropFailedProcess(def->createProcess(&process, *fullName(), environment(), processTime(),
                                                                   groupIndex, level, true, groupBound, false),
                                                process);
    }
    // A chain keeps its shape when no process could be made: a node stands in.
    if (!process)
        process = makePassNode(record);
    auto* instance = new CAudioProcessStackInstance(process);
    if (!instance)
        delete process;
    return instance;
}

CAudioProcessBase* CAudioProcessStack::makePassNode(const CAudioProcessStackGroup& record)
{
    auto* node = new CModNode;
    if (!node)
        return nullptr;
    node->setFullName(fullName());
    node->setEnvironment(environment());
    node->setContext(context());
    node->setIndices(m_isWhole ? groupIndex() : record.group, true, 0);
    node->setProcessTime(processTime());
    node->portRecord(0);
    return node;
}

void CAudioProcessStack::linkNewInstance(const CAudioProcessStackGroup& record, CAudioProcessStackInstance& instance,
                                         bool withLinks)
{
    for (int32_t e = 0; e < record.entries.count(); ++e) {
        // Empty slots are added for every entry, linked or not, to keep the instance's lists in
        // step with the entries.
        instance.inputHandles.add(nullptr);
        instance.feedQueues.add(nullptr);
        if (withLinks && record.entries[e].channelCount > 0)
            linkInstance(instance, e, record.entries[e].portNumber);
    }
}

void CAudioProcessStack::linkInstance(CAudioProcessStackInstance& instance, int32_t entry, int32_t portNumber)
{
    // The handle is the address of the new link's queue list, by which unlinkInstance() finds the
    // link again. The queue stays null until rebuildFeeds() opens one.
    instance.inputHandles[entry] = instance.process->addExternalInput(portNumber, 0, processTime());
    instance.feedQueues[entry] = nullptr;
}

void CAudioProcessStack::unlinkInstance(CAudioProcessStackInstance& instance, int32_t entry, int32_t portNumber)
{
    // The instance lets go of a link that no longer has a producer once it is drained.
    if (CAudioProcessPort* port = instance.process->findPort(portNumber))
        for (CAudioProcessLink* link : port->links)
            if (&link->queueList == instance.inputHandles[entry])
                link->active = false;
    instance.inputHandles[entry] = nullptr;
    instance.feedQueues[entry] = nullptr;
}

// ---- feeding and running ------------------------------------------------------------

void CAudioProcessStack::rebuildRunList()
{
    // Lower levels come before higher ones within a group, so a level's output is in the next
    // one's queue by the time that one runs.
    m_runList.clear();
    for (CAudioProcessStackGroup* record : m_groups)
        for (CAudioProcessStackLevel* level : record->levels)
            for (CAudioProcessStackInstance* instance : level->columns)
                m_runList.add(instance->process);
}

void CAudioProcessStack::rebuildSwitchChain()
{
    m_switchChain.clear();
    // The first step after a rebuild goes through the queues; only noteChainIdle() can allow
    // chained steps again.
    m_chainIdle = false;
    m_settledChain.clear();
    m_dynamicChain.clear();
    if (m_groups.count() != 1 || portCount() != 1)
        return;
    // The chain is all or nothing: one level that is not a single switch empties it, and the stack
    // then steps by its run list.
    for (const CAudioProcessStackLevel* level : m_groups[0]->levels) {
        auto* band =
            level->columns.count() == 1 ? dynamic_cast<CModProcessSwitch*>(level->columns[0]->process) : nullptr;
        if (!band || !m_switchChain.add(band)) {
            m_switchChain.clear();
            return;
        }
    }
}

// True means the step is done for every level; false means that none has run and the caller must
// feed the queues. The idle flag is set only from the first switch's answer, so past the first
// test the chain has at least one level.
bool CAudioProcessStack::runSwitchChain(int32_t n)
{
    // The levels' own steps follow: what the settled chain stood on goes with them.
    if (!m_chainIdle) {
        m_settledChain.clear();
        return false;
    }
    CAudioProcessChunkHead* chunks[CAudioProcessPort::kMaxChannels];
    int32_t count = chainInput(chunks);
    // Without channels there is no chunk to take, and a queued step would not run at all.
    const int32_t levels = m_switchChain.count();
    if (count > 0 && m_settledChain.run(*context(), chunks, count, n))
        return true;
    m_settledChain.clear();
    // The last argument says whether a level follows. If one does, this level's outputs are held
    // back for it to read directly instead of going through a queue.
    if (count == 0 || !m_switchChain[0]->runChained(chunks, count, n, levels > 1))
        return false;
    for (int32_t k = 1; k < levels; ++k) {
        CAudioProcessTerminalBase& below = *m_switchChain[k - 1]->terminalChild();
        count = std::min(below.outputChunkCount(), int32_t(CAudioProcessPort::kMaxChannels));
        for (int32_t i = 0; i < count; ++i)
            chunks[i] = below.outputChunk(i);
        // A level that refuses ends the chained part, but those below it have already run. With
        // three levels and the second refusing, the first one's outputs are sent to the queues,
        // levels two and three run from there, and the result is still true: false would run the
        // first level twice.
        if (!m_switchChain[k]->runChained(chunks, count, n, k + 1 < levels)) {
            // From here on the levels read their queues.
            below.emitKeptOutputs();
            for (int32_t j = k; j < levels; ++j)
                m_switchChain[j]->processBlock();
            // Starts at k, which is at least 1, so m_chainIdle keeps its value and the next step
            // tries the chain again.
            noteChainIdle(k);
            return true;
        }
        // Level k has read these outputs by now, so they can be let go.
        below.releaseKeptOutputs();
    }
    // Reached only when every level ran chained, which is what the settled chain is recorded from.
    m_settledChain.record(m_switchChain.data(), levels);
    return true;
}

int32_t CAudioProcessStack::chainInput(CAudioProcessChunkHead** chunks) const
{
    int32_t count = 0;
    // The slots are read anew at each call, so the chunks are those the ports hold for the current
    // step. The end mark stops the walk, and the array's size bounds it.
    for (const CAudioProcessStackFeed* feed = m_feeds.data(); feed->ring && count < CAudioProcessPort::kMaxChannels;
         ++feed)
        chunks[count++] = *feed->slot;
    return count;
}

bool CAudioProcessStack::runDynamicChain(int32_t n)
{
    CAudioProcessChunkHead* chunks[CAudioProcessPort::kMaxChannels];
    const int32_t count = chainInput(chunks);
    if (m_dynamicChain.run(*context(), chunks, count, n))
        return true;
    // A refused record is dropped, so later steps do not try it again until a queued step records
    // a new one.
    m_dynamicChain.clear();
    return false;
}

void CAudioProcessStack::recordDynamicChain(int32_t firstJob, int32_t n)
{
    CAudioProcessChunkHead* chunks[CAudioProcessPort::kMaxChannels];
    const int32_t count = chainInput(chunks);
    m_dynamicChain.record(*context(), m_switchChain.data(), m_switchChain.count(), chunks, count, firstJob, n);
}

void CAudioProcessStack::noteChainIdle(int32_t first)
{
    // Every switch from first on is told, though only the bottom one's answer decides whether the
    // next step may be chained.
    for (int32_t j = first; j < m_switchChain.count(); ++j) {
        const bool idle = m_switchChain[j]->noteIdleInput();
        if (j == 0)
            m_chainIdle = idle;
    }
}

void CAudioProcessStack::rebuildFeeds()
{
    m_feeds.clear();
    for (int32_t t = 0; t < portCount(); ++t) {
        CAudioProcessPort& stackPort = *port(t);
        for (int32_t k = 0; k < stackPort.channelCount; ++k) {
            const CAudioProcessChannel& channel = stackPort.channels[k];
            const CAudioProcessStackGroup* found = recordOf(channel.channelTag);
            // wantsChannel() also bounds the channel id, which indexes channelToColumn below, so
            // it has to pass first.
            if (!found || !wantsChannel(*found, channel) || !found->firstLevel() || t >= found->entryMap.count())
                continue;
            const CAudioProcessStackGroup& record = *found;
            const int32_t entry = record.entryMap[t];
            const int32_t column = record.channelToColumn[channel.channelId];
            const CAudioProcessStackLevel& first = *record.firstLevel();
            if (entry < 0 || column >= first.columns.count())
                continue;
            CAudioProcessStackInstance& instance = *first.columns[column];
            CAudioProcessQueueList* list = instance.inputHandles[entry];
            if (!list)
                continue;
            // One queue serves all channels that a port brings to an instance; each channel gets
            // its own ring in it. Channels 0 and 1 in an ungrouped stack go to two columns, hence
            // two queues with one ring each.
            CAudioProcessChunkQueue*& queue = instance.feedQueues[entry];
            if (!queue) {
                const CAudioGraphArena::Scope arena(graphArena());
                queue = CAudioProcessLink::openQueue(*list, inputSampleRate());
            }
            if (!queue)
                continue;
            CAudioProcessChunkHead head{};
            head.channelId = channel.channelId;
            head.channelTag = channel.channelTag;
            head.latency = maxInputLatency();
            head.handle = CTRVEKBufferHandle::kNone;
            queue->addRing(head);
            // The feed keeps the address of the port's chunk slot, not the chunk, so a step finds
            // the current buffer without searching and without a rebuild.
            if (CAudioProcessChunkRing* ring = queue->ringOf(channel.channelId))
                m_feeds.add(CAudioProcessStackFeed{ring, &stackPort.currentChunks[k]});
        }
    }
    m_feeds.add(CAudioProcessStackFeed{nullptr, nullptr});
}

// A stack that keeps a chain steps it instead of its levels: the chain's own
// lines follow the stack's, else its levels' in run order.
void CAudioProcessStack::collectHotLines(CAudioProcessHotLines& lines) const
{
    // A kept chain's terminals send the chunks, the stack none of its own.
    const bool kept = m_dynamicChain.isKept() || m_settledChain.isKept();
    collectBaseLines(lines, kept ? kHeadLines - 1 : kHeadLines);
    // What its step reads before it steps a chain or its levels: the feeds,
    // the switch chain and the chains' counts, which tell whether they are kept.
    lines.addRange(m_feeds.data(), sizeof(CAudioProcessStackFeed) * static_cast<size_t>(m_feeds.count()));
    // Covers the members from m_switchChain through m_chainIdle as one range, which relies on
    // their being declared in that order.
    lines.addRange(&m_switchChain, static_cast<size_t>(reinterpret_cast<const char*>(&m_chainIdle + 1) -
                                                       reinterpret_cast<const char*>(&m_switchChain)));
    lines.add(&m_dynamicChain);
    lines.add(&m_settledChain);
    // The dynamic chain is asked first, as in processBlock(), so the lines listed are those of the
    // chain the next step will try.
    if (m_dynamicChain.isKept()) {
        m_dynamicChain.collectHotLines(*context(), lines);
        return;
    }
    if (m_settledChain.isKept()) {
        m_settledChain.collectHotLines(lines);
        return;
    }
    // Only a step that runs its levels walks its run list.
    lines.addRange(&m_runList, sizeof(m_runList));
    for (const CAudioProcessBase* process : m_runList)
        process->collectHotLines(lines);
}

void CAudioProcessStack::processBlock()
{
    if (!prepareInputs())
        return;
    CTRVEKContext& ctx = *context();
    for (;;) {
        const int32_t n = stepCount();
        // Most stacks keep no chain of dynamic bands: the test stays here, on a line the step reads anyway.
        if (!(m_dynamicChain.isKept() && runDynamicChain(n)) && !runSwitchChain(n)) {
            // Jobs already waiting belong to others, so the count is taken before the levels run.
            // With 4 waiting and one dynamic band deferring ten, the record looks at jobs 4 to 13.
            const int32_t firstJob = m_switchChain.count() > 0 ? ctx.deferredJobCount() : 0;
            for (const CAudioProcessStackFeed* feed = m_feeds.data(); feed->ring; ++feed) {
                const int32_t handle = (*feed->slot)->handle;
                if (CTRVEKBufferHandle::isNone(handle))
                    continue;
                // The ring becomes one more holder of the buffer, so the reference is added before
                // the push.
                ctx.addRef(handle);
                feed->ring->push(ctx, handle, n);
            }
            for (CAudioProcessBase* process : m_runList)
                process->processBlock();
            // Only a queued step brings the chain back: it asks the switches whether they are idle
            // and offers its deferred jobs for a record. Both happen before consumeInputs(), while
            // the chunks the record reads are still the current ones.
            noteChainIdle(0);
            if (m_switchChain.count() > 0)
                recordDynamicChain(firstJob, n);
        }
        advanceTime(n);
        // A block may take several steps; the loop ends when the inputs are used up or no further
        // step can be prepared.
        if (consumeInputs() || !prepareInputs())
            return;
    }
}

} // namespace zul
