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
#include <utility>

namespace zul {

namespace {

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
    m_vizFps = fps >= 1.0 ? fps : 1.0;
    CAudioInterfaceClient* client = m_client.getTarget();
    if (client) {
        listenObject(client->fullName(), CString("clear"), CString("on-clear"));
        client->setVizProcessor(this);
    }
    m_idleThreshold = static_cast<int32_t>(std::floor(m_vizFps * 0.25 + 0.5));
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
    bool inserted = false;
    auto* node = name ? name->value.findOrInsert(listener, &inserted) : nullptr;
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
    if (CAudioInterfaceClient* client = m_client.getTarget())
        client->unsubscribeViz(node->value.subscriptionId);
    if (m_walkDepth > 0) {
        // The walk that called the listener goes on over this entry.
        node->value.removed = true;
        m_hasRemoved = true;
        return;
    }
    name->value.erase(node);
    if (name->value.isEmpty())
        m_listeners.erase(name);
}

void CVizExchange::unsubscribeAll()
{
    for (auto name = m_listeners.begin(); name; ++name)
        for (auto entry = name.value().begin(); entry; ++entry)
            if (CAudioInterfaceClient* client = m_client.getTarget())
                client->unsubscribeViz(entry.value().subscriptionId);
}

void CVizExchange::endWalk()
{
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
    if (!name)
        return;
    beginWalk();
    for (auto entry = name->value.begin(); entry; ++entry) {
        CVizListenerEntry& listened = entry.value();
        if (listened.removed || !accepts(listened, *item))
            continue;
        listened.idleTicks = 0;
        listened.cleared = false;
        listened.listener->handleVizData(vizName, item);
    }
    endWalk();
}

void CVizExchange::dispatchDue(double now)
{
    // Each entry is unlinked before its records are handed over, so a
    // listener that makes the exchange clear the queue meanwhile finds the
    // records no longer in it.
    for (auto earliest = m_queue.begin(); earliest && earliest.key() <= now; earliest = m_queue.begin()) {
        CArray<Record*> records(std::move(earliest.value()));
        m_queue.erase(earliest.node());
        m_queuedCount -= records.count();
        for (int i = 0; i < records.count(); ++i)
            dispatchVizItem(records[i]->name(), records[i]->object());
        for (int i = records.count() - 1; i >= 0; --i)
            delete records[i];
    }
}

void CVizExchange::takeItem(const CString& vizName, CAudioVizData* item, double now, int32_t& dropped)
{
    // A stamp that is not a number never falls due; a full queue takes no
    // more: such items are dropped rather than kept for ever.
    if (std::isnan(item->time) || (now < item->time && m_queuedCount >= kMaxQueuedItems)) {
        ++dropped;
        item->release();
        return;
    }
    if (now >= item->time) {
        dispatchVizItem(vizName, item);
        item->release();
        return;
    }
    auto* slot = m_queue.findOrInsert(item->time);
    Record* record = slot ? new Record(vizName) : nullptr;
    if (!record || !slot->value.add(record)) {
        delete record;
        ++dropped;
        item->release();
        return;
    }
    *record->objectSlot() = item;
    ++m_queuedCount;
}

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
    dispatchDue(now);
    int32_t dropped = 0;
    CError* error = readBlocks(stream, now, dropped);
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
        if (listened.idleTicks != m_idleThreshold) {
            ++listened.idleTicks;
        } else if (!listened.cleared) {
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
    clearQueue();
    walkEntries([](CVizListenerEntry& listened) {
        listened.cleared = true;
        listened.listener->clearVizData();
    });
    return nullptr;
}

void CVizExchange::clearQueue()
{
    for (auto stamp = m_queue.begin(); stamp; ++stamp) {
        CArray<Record*>& records = stamp.value();
        for (int i = records.count() - 1; i >= 0; --i)
            delete records[i];
    }
    m_queue.clear();
    m_queuedCount = 0;
}

} // namespace zul
