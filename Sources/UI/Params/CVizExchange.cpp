/*
 * Hands visualisation items from the interface client to the listeners subscribed to their names.
 * Each timer tick ages the listeners and asks the client for data; the answer arrives in
 * processVizData, which first delivers queued items that have come due, then reads new ones and
 * delivers, queues or drops each. The exchange holds a reference to every item it reads and
 * releases it once after delivery or on dropping. Listeners may subscribe or leave while being
 * called, so every loop that calls them runs between beginWalk and endWalk, and erasing waits for
 * the outermost endWalk.
 */
#include "UI/Params/CVizExchange.h"

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Audio/Viz/CAudioVizData.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CTimer.h"
#include "UI/Params/CVizListener.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace zul {

namespace {

// A filter of -1 takes every group or channel, and an item whose own channel is -1 passes every
// channel filter. The export slot has no such wildcard and must match exactly.
bool accepts(const CVizListenerEntry& entry, const CAudioVizData& item)
{
    // The group filter applies to the instance's own items only: an
    // exported item carries its exporter's group.
    const bool slotOk = item.exportSlot == entry.exportSlot;
    const bool groupOk = entry.groupFilter == -1 || entry.groupFilter == item.group || item.exportSlot >= 0;
    const bool channelOk = entry.channelFilter == -1 || entry.channelFilter == item.channel || item.channel == -1;
    return slotOk && groupOk && channelOk;
}

} // namespace

CVizExchange::~CVizExchange()
{
    // Items still waiting hold references that the queue has to give up.
    clearQueue();
}

void CVizExchange::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_HANDLER(info, CVizExchange, "on-clear", onOnClear);
    ZUL_MESSAGE_HANDLER(info, CVizExchange, "on-timer", onOnTimer);
}

CError* CVizExchange::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_client.bind(this, CString("interface-client"), CString(), nullptr);
    m_client.setReportMissing(true);
    const double fps = getAttrDouble(CString("viz-fps"), 0.0);
    // A missing or smaller rate becomes 1, so the timer never gets a zero or negative rate.
    m_vizFps = fps >= 1.0 ? fps : 1.0;
    CAudioInterfaceClient* client = m_client.getTarget();
    // Without a client the timer is still made; ticks then only age the listeners.
    if (client) {
        listenObject(client->fullName(), CString("clear"), CString("on-clear"));
        client->setVizProcessor(this);
    }
    // A quarter of a second in ticks, rounded to the nearest: 30 fps gives 8. At 1 fps it is 0, so
    // a listener is cleared on the first tick after its data.
    m_idleThreshold = static_cast<int32_t>(std::floor(m_vizFps * 0.25 + 0.5));
    // Room for some ticks' waiting items from the start, so that the queue
    // does not grow while the editor runs.
    if (m_queue.resize(kQueueRoom))
        m_queue.clear();
    CAttrMap timerAttrs;
    if (CAttrValue* rate = timerAttrs.findOrInsert("fps"))
        rate->setDouble(m_vizFps);
    CTimer* timer = nullptr;
    const CString timerTag = getAttrStringCopy(CString("timer-tag"));
    if (CError* error = createChild(timer, timerTag, CString("timer"), true, &timerAttrs, nullptr))
        return ZUL_ERROR_PASS(error, fullName());
    listenObject(timer->fullName(), CString("tick"), CString("on-timer"));
    if (client)
        client->requestExportSlotNames();
    return nullptr;
}

void CVizExchange::deinit()
{
    if (CAudioInterfaceClient* client = m_client.getTarget()) {
        // Another processor may have been set since init, and that one must stay.
        if (client->vizProcessor() == this)
            client->setVizProcessor(nullptr);
    }
    unsubscribeAll();
    CObject::deinit();
}

// ---- listeners

void CVizExchange::addListener(CVizListener* listener, const CString& vizName, int exportSlot, int groupFilter,
                               int channelFilter)
{
    auto* name = m_listeners.findOrInsert(vizName);
    // The name's node for waiting items is made here, once, rather than
    // when the first of them arrives while the editor runs.
    m_queuedNames.findOrInsert(vizName);
    bool inserted = false;
    auto* node = name ? name->value.findOrInsert(listener, &inserted) : nullptr;
    // A listener already subscribed to this name keeps its first slot and filters, and the call
    // does nothing. An entry that only waits to be erased after a walk is taken up again instead.
    if (!node || (!inserted && !node->value.removed))
        return;
    CVizListenerEntry& entry = node->value;
    entry = CVizListenerEntry();
    entry.listener = listener;
    entry.exportSlot = exportSlot;
    entry.groupFilter = groupFilter;
    entry.channelFilter = channelFilter;
    if (CAudioInterfaceClient* client = m_client.getTarget())
        entry.subscriptionId = client->subscribeViz(exportSlot, vizName);
}

void CVizExchange::removeListener(CVizListener* listener, const CString& vizName)
{
    auto* name = m_listeners.find(vizName);
    auto* node = name ? name->value.find(listener) : nullptr;
    if (!node || node->value.removed)
        return;
    // The client is told at once, even if the entry itself has to stay until the walk ends.
    if (CAudioInterfaceClient* client = m_client.getTarget())
        client->unsubscribeViz(node->value.subscriptionId);
    if (m_walkDepth > 0) {
        // The walk that called the listener goes on over this entry.
        node->value.removed = true;
        m_hasRemoved = true;
        return;
    }
    // Outside a walk no iterator stands on the entry, so it can go now, and its name with it when
    // no listener is left. The node in m_queuedNames stays, as queued items may point to its key.
    name->value.erase(node);
    if (name->value.isEmpty())
        m_listeners.erase(name);
}

// Tells the client only; the entries stay in m_listeners.
void CVizExchange::unsubscribeAll()
{
    for (auto name = m_listeners.begin(); name; ++name)
        for (auto entry = name.value().begin(); entry; ++entry)
            if (CAudioInterfaceClient* client = m_client.getTarget())
                client->unsubscribeViz(entry.value().subscriptionId);
}

void CVizExchange::endWalk()
{
    // A listener may set off another walk. The inner one brings the depth from 2 to 1 and erases
    // nothing, since the outer iterators may stand on a marked entry.
    if (--m_walkDepth == 0 && m_hasRemoved)
        eraseRemoved();
}

void CVizExchange::eraseRemoved()
{
    m_hasRemoved = false;
    for (auto name = m_listeners.begin(); name;) {
        Entries& entries = name.value();
        for (auto entry = entries.begin(); entry;) {
            auto* node = entry.node();
            // Moves on before the node is erased, because the iterator must not stand on a node
            // that goes. The names below follow the same order.
            ++entry;
            if (node->value.removed)
                entries.erase(node);
        }
        auto* emptied = entries.isEmpty() ? name.node() : nullptr;
        ++name;
        if (emptied)
            m_listeners.erase(emptied);
    }
}

const CString& CVizExchange::getExportSlotName(int slot) const
{
    const auto* found = m_exportSlotNames.find(slot);
    return found ? found->value : CString::emptyString();
}

// ---- the audio side's answers

void CVizExchange::dispatchVizItem(const CString& vizName, CAudioVizData* item)
{
    auto* name = m_listeners.find(vizName);
    // An item whose name has no listeners is ignored here; releasing it is the caller's task in
    // either case.
    if (!name)
        return;
    beginWalk();
    for (auto entry = name->value.begin(); entry; ++entry) {
        CVizListenerEntry& listened = entry.value();
        // The mark is tested at each step, so a listener removed by an earlier one in this walk is
        // not called any more.
        if (listened.removed || !accepts(listened, *item))
            continue;
        // Set before the call: fresh data restarts the idle count and lets a later silence clear
        // the listener again.
        listened.idleTicks = 0;
        listened.cleared = false;
        listened.listener->handleVizData(vizName, item);
    }
    endWalk();
}

void CVizExchange::dispatchDue(double now)
{
    int due = 0;
    // The queue is ordered by stamp, so the due items are at its front: stamps 1.0, 1.5 and 2.0
    // with now at 1.5 give 2.
    while (due < m_queue.count() && m_queue[due].time <= now)
        ++due;
    if (due == 0)
        return;
    // The due items leave the queue before any is handed over, so a
    // listener that makes the exchange clear the queue meanwhile finds them
    // no longer in it.
    CArray<QueuedItem, kDueInline> taken;
    if (!taken.resize(due)) {
        // Without memory to hold them apart they are dropped, not lost in the
        // queue.
        clearQueue();
        return;
    }
    // Byte copies are enough because a QueuedItem is a number and two pointers. The item
    // references move along with them, so none is added or released here. The second call is a
    // memmove because its ranges can overlap.
    std::memcpy(taken.data(), m_queue.data(), sizeof(QueuedItem) * size_t(due));
    std::memmove(m_queue.data(), m_queue.data() + due, sizeof(QueuedItem) * size_t(m_queue.count() - due));
    m_queue.resize(m_queue.count() - due);
    // Brought up to date before any listener runs, so the count already shows the room that was
    // freed.
    m_queuedCount = m_queue.count();
    // The name pointers remain valid although the items left the queue: they point to keys in
    // m_queuedNames, which are not erased.
    for (const QueuedItem& queued : taken)
        dispatchVizItem(*queued.name, queued.item);
    for (const QueuedItem& queued : taken)
        queued.item->release();
}

bool CVizExchange::queueItem(const CString& vizName, CAudioVizData* item)
{
    // The names are those of the audio side's items, a handful, mostly
    // entered as listeners subscribed; each keeps its node for the
    // exchange's life.
    auto* name = m_queuedNames.findOrInsert(vizName);
    if (!name)
        return false;
    // Searches from the end and stops at an equal stamp, which keeps the order of arrival: 2.0 put
    // into 1.0, 2.0, 3.0 lands at index 2.
    int at = m_queue.count();
    while (at > 0 && m_queue[at - 1].time > item->time)
        --at;
    // On success the queue takes over the caller's reference; on failure the caller still has to
    // release the item.
    if (!m_queue.insertAt(at, QueuedItem{item->time, &name->key, item}))
        return false;
    m_queuedCount = m_queue.count();
    return true;
}

// Takes over the reference to item: every path either releases it once or leaves it with the
// queue. The limit applies only to items stamped after now, so a due item is delivered even when
// the queue is full.
void CVizExchange::takeItem(const CString& vizName, CAudioVizData* item, double now, int32_t& dropped)
{
    // A stamp that is not a number never falls due; a full queue takes no
    // more: such items are dropped rather than kept for ever.
    if (std::isnan(item->time) || (now < item->time && m_queuedCount >= kMaxQueuedItems)) {
        ++dropped;
        item->release();
        return;
    }
    // Does not overtake an earlier stamp, because processVizData has already delivered everything
    // queued up to the same now.
    if (now >= item->time) {
        dispatchVizItem(vizName, item);
        item->release();
        return;
    }
    if (!queueItem(vizName, item)) {
        ++dropped;
        item->release();
    }
}

// The stream is a run of blocks, each an item count, a name and that many items, and a count of 0
// ends it. On a read error the items already taken stay delivered or queued.
CError* CVizExchange::readBlocks(CInputStream& stream, double now, int32_t& dropped)
{
    for (;;) {
        int32_t count = 0;
        if (CError* error = stream.readInt(count))
            return error;
        if (count == 0)
            return nullptr;
        CString name;
        if (CError* error = stream.readString(name))
            return error;
        for (int32_t i = 0; i < count; ++i) {
            CAudioVizData* item = nullptr;
            if (CError* error = CAudioVizData::read(stream, item))
                return error;
            if (item)
                takeItem(name, item, now, dropped);
        }
    }
}

CError* CVizExchange::processVizData(CInputStream& stream)
{
    double now = 0.0;
    if (CError* error = stream.readDouble(now))
        return ZUL_ERROR_PASS(error, fullName());
    // Comes before reading, so older waiting items reach the listeners ahead of new ones and leave
    // room in the queue.
    dispatchDue(now);
    int32_t dropped = 0;
    // Kept rather than returned at once, so that drops are reported even when the stream breaks
    // off.
    CError* error = readBlocks(stream, now, dropped);
    // One log entry sums up the drops of an answer. They are not returned as an error, since the
    // other items were handled normally.
    if (dropped > 0)
        CError::logAndDelete(ZUL_ERROR(fullName(),
                                       "@zulstr_CVizExchange_processVizData_Dropped %1 visualisation items dropped "
                                       "(time stamp not a number, or %2 items already waiting).",
                                       CString::fromInt(dropped), CString::fromInt(kMaxQueuedItems)));
    return ZUL_ERROR_PASS(error, fullName());
}

CError* CVizExchange::processExportSlotNames(CInputStream& stream)
{
    int32_t count = 0;
    if (CError* error = stream.readInt(count))
        return ZUL_ERROR_PASS(error, fullName());
    // The new table replaces the old one instead of adding to it, so slots it does not name lose
    // their names. The event is sent only once the whole table has been read.
    m_exportSlotNames.clear();
    for (int32_t i = 0; i < count; ++i) {
        int32_t slot = 0;
        CString name;
        CError* error = stream.readInt(slot);
        if (!error)
            error = stream.readString(name);
        if (error)
            return ZUL_ERROR_PASS(error, fullName());
        m_exportSlotNames.set(slot, name);
    }
    return ZUL_ERROR_PASS(sendEvent(CString("export-slot-names-changed"), false), fullName());
}

// ---- ticks and clears

template <class Visit> void CVizExchange::walkEntries(Visit visit)
{
    beginWalk();
    for (auto name = m_listeners.begin(); name; ++name)
        for (auto entry = name.value().begin(); entry; ++entry)
            if (!entry.value().removed)
                visit(entry.value());
    endWalk();
}

CError* CVizExchange::onOnTimer()
{
    walkEntries([this](CVizListenerEntry& listened) {
        // The count stops at the threshold. With a threshold of 8, eight silent ticks raise it,
        // the ninth clears the listener, and later ones do nothing until new data arrives.
        if (listened.idleTicks != m_idleThreshold) {
            ++listened.idleTicks;
        } else if (!listened.cleared) {
            // Set before the call, so a walk started from within the listener does not clear it a
            // second time.
            listened.cleared = true;
            listened.listener->clearVizData();
        }
    });
    if (CAudioInterfaceClient* client = m_client.getTarget())
        client->requestVizData();
    return nullptr;
}

CError* CVizExchange::onOnClear()
{
    // The waiting items go first, or they would come due later and fill the views again with data
    // from before the reset.
    clearQueue();
    walkEntries([](CVizListenerEntry& listened) {
        // Marks the listener as cleared, so the idle check does not clear it again before new data
        // arrives.
        listened.cleared = true;
        listened.listener->clearVizData();
    });
    return nullptr;
}

void CVizExchange::clearQueue()
{
    // Emptied before the items go, so nothing reached from a release finds
    // them still queued.
    CArray<QueuedItem> items;
    std::swap(items, m_queue);
    m_queuedCount = 0;
    for (const QueuedItem& queued : items)
        queued.item->release();
}

} // namespace zul
