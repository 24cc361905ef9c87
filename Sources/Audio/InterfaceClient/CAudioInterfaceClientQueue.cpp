#include "Audio/InterfaceClient/CAudioInterfaceClientQueue.h"

#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Core/CArray.h"
#include "Core/CMap.h"

#include <cstring>
#include <utility>

namespace zul {

namespace {

uint32_t wordAt(const CDataBlock& message, int offset)
{
    uint32_t word = 0;
    if (message.size() >= offset + 4)
        std::memcpy(&word, message.data() + offset, 4);
    return word;
}

// A message that a later one of the same key makes redundant: the whole
// state of one kind (undo history, clear, counts, sample rate, slot names),
// one registry listener's bank state, or one parameter listener's values of
// one group. Zero for messages that always stay.
struct Supersession {
    uint64_t key = 0;
    // The message replaces what earlier ones of its key said (values of a
    // parameter group only when they replace the whole group).
    bool replacesEarlier = false;
};

Supersession supersessionOf(const CDataBlock& message)
{
    if (message.size() < 4)
        return {};
    const uint32_t type = wordAt(message, 0);
    const uint64_t kind = uint64_t(type) << 56;
    switch (type) {
    case kMsgUndoHistory:
    case kMsgClear:
    case kMsgInternalChannelCount:
    case kMsgGroupCount:
    case kMsgIoChannelCounts:
    case kMsgSampleRate:
    case kMsgExportSlotNames:
        return {kind, true};
    case kMsgRegistryState:
        if (message.size() < 12)
            return {};
        return {kind | uint64_t(wordAt(message, 8) != 0) << 32 | wordAt(message, 4), true};
    case kMsgParamValues: {
        // listener id, then the change: group, first, count, replace, ...
        if (message.size() < 24)
            return {};
        const uint64_t group = wordAt(message, 8) & 0xFFFFFF;
        const bool whole = wordAt(message, 12) == 0 && wordAt(message, 20) != 0;
        return {kind | group << 32 | wordAt(message, 4), whole};
    }
    default:
        return {};
    }
}

} // namespace

CAudioInterfaceClientQueue* CAudioInterfaceClientQueue::create()
{
    return new CAudioInterfaceClientQueue();
}

CAudioInterfaceClientQueue::~CAudioInterfaceClientQueue()
{
    delete m_pending;
}

void CAudioInterfaceClientQueue::addRef()
{
    m_references.fetch_add(1);
}

void CAudioInterfaceClientQueue::release()
{
    if (m_references.fetch_sub(1) == 1)
        delete this;
}

void CAudioInterfaceClientQueue::disconnect()
{
    m_connected.store(false);
    CCriticalSection::CLock hold(m_queueLock);
    delete m_pending;
    m_pending = nullptr;
    m_pendingBytes = 0;
}

bool CAudioInterfaceClientQueue::hasRoomFor(int size) const
{
    if (!m_pending)
        return true;
    return m_pending->count() < kMaxMessages && m_pendingBytes + size <= kMaxBytes;
}

CAudioInterfaceClientQueue::Append CAudioInterfaceClientQueue::append(CDataBlock& message)
{
    CCriticalSection::CLock hold(m_queueLock);
    if (!m_connected.load() || m_full) {
        ++m_dropped;
        message.releaseStorage();
        return Append::kDropped;
    }
    if (!hasRoomFor(message.size())) {
        removeSuperseded();
        // A compaction that leaves the queue three quarters full would run
        // again at nearly every message: refuse until the editor drains.
        m_full = m_pending->count() > kMaxMessages / 4 * 3 || m_pendingBytes + message.size() > kMaxBytes / 4 * 3;
        if (m_full) {
            ++m_dropped;
            message.releaseStorage();
            return Append::kDropped;
        }
    }
    if (!m_pending)
        m_pending = new CAudioInterfaceMessageBatch;
    const int size = message.size();
    CDataBlock* queued = m_pending ? new CDataBlock(std::move(message)) : nullptr;
    if (!queued || !m_pending->add(queued)) {
        ++m_dropped;
        message.releaseStorage();
        return Append::kDropped;
    }
    m_pendingBytes += size;
    if (m_drainDue)
        return Append::kQueued;
    m_drainDue = true;
    return Append::kNeedsDrain;
}

void CAudioInterfaceClientQueue::removeSuperseded()
{
    if (!m_pending)
        return;
    CMap<uint64_t, uint8_t> replaced;
    CArray<CDataBlock*> kept;
    // Newest first: a message stays unless a later one of its key replaces it.
    while (!m_pending->isEmpty()) {
        CDataBlock* message = m_pending->takeAt(m_pending->count() - 1);
        const Supersession supersession = supersessionOf(*message);
        if (supersession.key && replaced.contains(supersession.key)) {
            m_pendingBytes -= message->size();
            delete message;
            continue;
        }
        if (supersession.key && supersession.replacesEarlier)
            replaced.set(supersession.key, 1);
        if (!kept.add(message)) {
            m_pendingBytes -= message->size();
            delete message;
        }
    }
    for (int i = kept.count() - 1; i >= 0; --i) {
        const int size = kept[i]->size();
        if (m_pending->add(kept[i]) == nullptr)
            m_pendingBytes -= size;
    }
}

CAudioInterfaceMessageBatch* CAudioInterfaceClientQueue::take(int& dropped)
{
    CCriticalSection::CLock hold(m_queueLock);
    CAudioInterfaceMessageBatch* batch = m_pending;
    m_pending = nullptr;
    m_pendingBytes = 0;
    m_drainDue = false;
    m_full = false;
    dropped = m_dropped;
    m_dropped = 0;
    return batch;
}

void CAudioInterfaceClientQueue::drainNotRaised()
{
    CCriticalSection::CLock hold(m_queueLock);
    m_drainDue = false;
}

int CAudioInterfaceClientQueue::pendingCount()
{
    CCriticalSection::CLock hold(m_queueLock);
    return m_pending ? m_pending->count() : 0;
}

} // namespace zul
