#include "Audio/InterfaceClient/CAudioInterfaceClientQueue.h"

#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Core/CArray.h"
#include "Core/CMap.h"

#include <algorithm>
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

// A parameter-values message of floating-point data as the queue reads it:
// listener id, then the change's seven fields, then the doubles.
struct FloatValues {
    static constexpr int kHeaderBytes = 36;
    static constexpr int32_t kGroupDefinition = 9999;

    uint32_t listener = 0;
    int32_t group = 0;
    int32_t first = 0;
    int32_t count = 0;
    bool replace = false;
    int32_t elementSize = 0;
    uint32_t revision = 0;
    const uint8_t* values = nullptr;

    int32_t end() const { return first + count; }
    const uint8_t* element(int32_t index) const { return values + int64_t(index - first) * elementSize * 8; }
};

bool readFloatValues(const CDataBlock& message, FloatValues& v)
{
    if (message.size() < FloatValues::kHeaderBytes || wordAt(message, 0) != kMsgParamValues || wordAt(message, 28) != 0)
        return false;
    v.listener = wordAt(message, 4);
    v.group = int32_t(wordAt(message, 8));
    v.first = int32_t(wordAt(message, 12));
    v.count = int32_t(wordAt(message, 16));
    v.replace = wordAt(message, 20) != 0;
    v.elementSize = int32_t(wordAt(message, 24));
    v.revision = wordAt(message, 32);
    v.values = message.data() + FloatValues::kHeaderBytes;
    if (v.group == FloatValues::kGroupDefinition || v.first < 0 || v.count < 1 || v.elementSize < 1 ||
        v.count > INT32_MAX - v.first)
        return false;
    return int64_t(message.size()) == FloatValues::kHeaderBytes + int64_t(v.count) * v.elementSize * 8;
}

// Into newer, one message that says what older and then newer said of one
// parameter group: possible when both write floating-point elements of one
// format and their ranges overlap or touch (a gap would need elements
// neither knows). False, leaving newer as it was, otherwise.
bool mergeValues(const CDataBlock& older, CDataBlock& newer)
{
    FloatValues a, b;
    if (!readFloatValues(older, a) || !readFloatValues(newer, b) || a.listener != b.listener || a.group != b.group ||
        a.elementSize != b.elementSize || a.revision != b.revision || b.first > a.end() || a.first > b.end())
        return false;
    const int32_t first = std::min(a.first, b.first);
    // A replacing write ends the group after its elements.
    const int32_t end = b.replace ? b.end() : std::max(a.end(), b.end());
    const int elementBytes = a.elementSize * 8;
    CDataBlock merged;
    uint8_t* out = merged.allocate(FloatValues::kHeaderBytes + (end - first) * elementBytes);
    if (!out)
        return false;
    const int32_t header[9] = {kMsgParamValues,    int32_t(a.listener),    a.group,       first,
                               end - first,        a.replace || b.replace, a.elementSize, 0,
                               int32_t(a.revision)};
    std::memcpy(out, header, sizeof(header));
    out += FloatValues::kHeaderBytes;
    for (int32_t e = first; e < end; ++e, out += elementBytes)
        std::memcpy(out, e >= b.first && e < b.end() ? b.element(e) : a.element(e), size_t(elementBytes));
    newer = std::move(merged);
    return true;
}

// Whether two messages of one group may touch a common element; true
// unless both are floating-point values with disjoint ranges. A replacing
// write also ends the group after its elements, so it reaches every element
// from its first on.
bool shareElements(const CDataBlock& a, const CDataBlock& b)
{
    FloatValues x, y;
    if (!readFloatValues(a, x) || !readFloatValues(b, y))
        return true;
    const int64_t xEnd = x.replace ? INT64_MAX : x.end();
    const int64_t yEnd = y.replace ? INT64_MAX : y.end();
    return x.first < yEnd && y.first < xEnd;
}

} // namespace

CAudioInterfaceClientQueue* CAudioInterfaceClientQueue::create()
{
    return new CAudioInterfaceClientQueue();
}

CAudioInterfaceClientQueue::~CAudioInterfaceClientQueue()
{
    delete m_pending;
    delete m_spareBatch;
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
    if (!m_connected.load()) {
        ++m_dropped;
        message.releaseStorage();
        return Append::kDropped;
    }
    if (!m_full && !hasRoomFor(message.size())) {
        removeSuperseded();
        // A compaction that leaves the queue three quarters full would run
        // again at nearly every message: refuse until the editor drains.
        m_full = m_pending->count() > kMaxMessages / 4 * 3 || m_pendingBytes + message.size() > kMaxBytes / 4 * 3;
    }
    if (m_full) {
        // New parameter values are not refused when they can join the
        // queued values of their group.
        if (mergeIntoQueued(message))
            return drainDue();
        ++m_dropped;
        message.releaseStorage();
        return Append::kDropped;
    }
    if (!m_pending)
        m_pending = m_spareBatch ? std::exchange(m_spareBatch, nullptr) : new CAudioInterfaceMessageBatch;
    const int size = message.size();
    CDataBlock* queued = m_pending ? queuedBlockFor(message) : nullptr;
    if (!queued || !m_pending->add(queued)) {
        ++m_dropped;
        message.releaseStorage();
        return Append::kDropped;
    }
    m_pendingBytes += size;
    return drainDue();
}

int CAudioInterfaceClientQueue::bestSpareFor(int size) const
{
    int best = -1;
    for (int i = 0; i < m_spareBlocks.count(); ++i) {
        const int room = m_spareBlocks[i]->room();
        if (room >= size && (best < 0 || room < m_spareBlocks[best]->room()))
            best = i;
    }
    return best;
}

CDataBlock* CAudioInterfaceClientQueue::queuedBlockFor(CDataBlock& message)
{
    const int size = message.size();
    const int fitting = bestSpareFor(size);
    if (fitting >= 0) {
        CDataBlock* kept = m_spareBlocks.takeAt(fitting);
        kept->resizeInPlace(size);
        std::memcpy(kept->data(), message.data(), static_cast<size_t>(size));
        message.resizeInPlace(0);
        return kept;
    }
    if (m_spareBlocks.isEmpty())
        return new CDataBlock(std::move(message));
    // None has the room: the last kept one carries the message's storage.
    CDataBlock* kept = m_spareBlocks.takeAt(m_spareBlocks.count() - 1);
    kept->takeOver(message);
    return kept;
}

void CAudioInterfaceClientQueue::recycle(CAudioInterfaceMessageBatch* batch)
{
    if (!batch)
        return;
    {
        CCriticalSection::CLock hold(m_queueLock);
        while (!batch->isEmpty() && m_spareBlocks.count() < kMaxSpareBlocks) {
            CDataBlock* block = batch->takeAt(batch->count() - 1);
            if (block && block->room() <= kMaxSpareBytes)
                m_spareBlocks.add(block);
            else
                delete block;
        }
    }
    // What the spares have no place for is freed outside the lock.
    batch->clear();
    {
        CCriticalSection::CLock hold(m_queueLock);
        if (!m_spareBatch)
            batch = std::exchange(m_spareBatch, batch);
    }
    delete batch;
}

CAudioInterfaceClientQueue::Append CAudioInterfaceClientQueue::drainDue()
{
    if (m_drainDue)
        return Append::kQueued;
    m_drainDue = true;
    return Append::kNeedsDrain;
}

// The values may join any queued message of their group that no message in
// between shares an element with: moved past messages that write other
// elements, they still end where they would have.
bool CAudioInterfaceClientQueue::mergeIntoQueued(CDataBlock& message)
{
    const uint64_t key = supersessionOf(message).key;
    if (!m_pending || !key || wordAt(message, 0) != kMsgParamValues)
        return false;
    for (int i = m_pending->count() - 1; i >= 0; --i) {
        CDataBlock& queued = *m_pending->at(i);
        if (supersessionOf(queued).key != key)
            continue;
        const int before = queued.size();
        if (mergeValues(queued, message)) {
            m_pendingBytes += message.size() - before;
            queued = std::move(message);
            message.releaseStorage();
            return true;
        }
        if (shareElements(queued, message))
            return false;
    }
    return false;
}

void CAudioInterfaceClientQueue::removeSuperseded()
{
    if (!m_pending)
        return;
    CMap<uint64_t, uint8_t> replaced;
    // Per key, the messages kept so far, newest first.
    CMap<uint64_t, CArray<CDataBlock*>> keptOfKey;
    CArray<CDataBlock*> kept;
    // Values join only past messages known to share no element with them:
    // memory running out for that knowledge ends the joining.
    bool joining = true;
    // Newest first: a message stays unless a later one of its key replaces it
    // or takes its values in.
    while (!m_pending->isEmpty()) {
        CDataBlock* message = m_pending->takeAt(m_pending->count() - 1);
        const Supersession supersession = supersessionOf(*message);
        if (supersession.key && replaced.contains(supersession.key)) {
            m_pendingBytes -= message->size();
            delete message;
            continue;
        }
        auto* ofKey = supersession.key && joining ? keptOfKey.findOrInsert(supersession.key) : nullptr;
        if (ofKey && takeIntoNewer(*message, ofKey->value, supersession.key, replaced)) {
            delete message;
            continue;
        }
        if (supersession.key && supersession.replacesEarlier)
            replaced.set(supersession.key, 1);
        if (!kept.add(message)) {
            m_pendingBytes -= message->size();
            delete message;
            continue;
        }
        joining = joining && (!supersession.key || (ofKey && ofKey->value.add(message)));
    }
    for (int i = kept.count() - 1; i >= 0; --i) {
        const int size = kept[i]->size();
        if (m_pending->add(kept[i]) == nullptr)
            m_pendingBytes -= size;
    }
}

// The kept messages of the key come newest first: the older message's values
// go into the oldest one they may reach, past those that share none of its
// elements.
bool CAudioInterfaceClientQueue::takeIntoNewer(const CDataBlock& older, CArray<CDataBlock*>& newer, uint64_t key,
                                               CMap<uint64_t, uint8_t>& replaced)
{
    if (wordAt(older, 0) != kMsgParamValues)
        return false;
    for (int i = newer.count() - 1; i >= 0; --i) {
        CDataBlock& merged = *newer[i];
        const int before = merged.size();
        if (mergeValues(older, merged)) {
            m_pendingBytes += merged.size() - before - older.size();
            // Values joined into a whole group replace what came before.
            if (supersessionOf(merged).replacesEarlier)
                replaced.set(key, 1);
            return true;
        }
        if (shareElements(older, merged))
            return false;
    }
    return false;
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
