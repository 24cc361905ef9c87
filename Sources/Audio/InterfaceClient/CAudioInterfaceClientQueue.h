#pragma once

#include "Core/Allocator.h"
#include "Core/CArray.h"
#include "Core/CDataBlock.h"
#include "Core/CMap.h"
#include "Core/CPtrArray.h"
#include "Platform/CCriticalSection.h"

#include <atomic>
#include <cstdint>

namespace zul {

class CAudioInterfaceClient;

using CAudioInterfaceMessageBatch = CPtrArray<CDataBlock>;

// What a client connector shares with the drains that run on its editor's
// thread: the queue of base messages, the client and its lock. A drain holds a
// reference, so that a handler that tears the editor's tree down (connector
// and client with it) leaves the drain something valid to stop on.
//
// The queue is bounded. When it fills up because the editor's thread is not
// draining, messages that a later one makes redundant (a newer undo history,
// count or sample rate, registry state, whole-group parameter values of the
// same listener) are taken out first, and floating-point values of one
// listener's group that touch or overlap are joined into one message; when
// that frees too little, new messages are dropped and counted until the next
// drain, except values that join the queued ones of their group, so the
// editor always ends on the newest value of every element.
class CAudioInterfaceClientQueue : public CBlockAllocated {
public:
    static constexpr int kMaxMessages = 4096;
    static constexpr int64_t kMaxBytes = int64_t(32) << 20;

    enum class Append {
        kQueued,     // a drain is already due
        kNeedsDrain, // the caller raises the drain (this was the first of a batch)
        kDropped,    // the queue was full
    };

    static CAudioInterfaceClientQueue* create();
    void addRef();
    void release();

    // Any thread. Takes the message's bytes: copied into a kept block that
    // has the room, the message keeping its storage for the caller's next
    // one, or else with the storage. The message is left empty either way.
    // Only the first message after a drain took the queue asks for a drain, so
    // the editor's thread gets one posted event per batch.
    Append append(CDataBlock& message);
    // Takes every pending message (null when none) and makes the next append
    // ask for a drain again; dropped tells how many messages the full queue
    // refused since the last take.
    CAudioInterfaceMessageBatch* take(int& dropped);
    // Hands a drained batch back: its blocks, storage and all, carry the next
    // messages, and the batch holds the next pending ones, so a steady flow
    // of messages takes no memory.
    void recycle(CAudioInterfaceMessageBatch* batch);
    // The drain that append asked for could not be raised: the next append
    // asks again.
    void drainNotRaised();
    int pendingCount();

    // Guards the client; only the editor's thread takes it.
    CCriticalSection& clientLock() { return m_clientLock; }
    CAudioInterfaceClient* client() const { return m_client; }
    void setClient(CAudioInterfaceClient* client) { m_client = client; }

    // Cleared when the connector goes; drains stop at the next message.
    bool isConnected() const { return m_connected.load(); }
    void disconnect();

private:
    CAudioInterfaceClientQueue() = default;
    ~CAudioInterfaceClientQueue();

    // Kept blocks at most, and the largest storage kept: a burst of large
    // messages leaves no more than this behind.
    static constexpr int kMaxSpareBlocks = 32;
    static constexpr int kMaxSpareBytes = 64 << 10;

    bool hasRoomFor(int size) const;
    // The block that queues message: a kept one (the one of least room that
    // holds it gets a copy), the message's own storage, or null when memory
    // ran out.
    CDataBlock* queuedBlockFor(CDataBlock& message);
    int bestSpareFor(int size) const;
    Append drainDue();
    // Joins parameter values into a queued message of their group; false
    // (message untouched) when they cannot join one.
    bool mergeIntoQueued(CDataBlock& message);
    // Drops the messages that a later one of the queue replaces.
    void removeSuperseded();
    // Joins an older message's values into a newer kept one of its key.
    bool takeIntoNewer(const CDataBlock& older, CArray<CDataBlock*>& newer, uint64_t key,
                       CMap<uint64_t, uint8_t>& replaced);

    std::atomic<int32_t> m_references{1};
    std::atomic<bool> m_connected{true};
    CCriticalSection m_clientLock;
    CAudioInterfaceClient* m_client = nullptr;

    CCriticalSection m_queueLock;
    CAudioInterfaceMessageBatch* m_pending = nullptr;
    int64_t m_pendingBytes = 0;
    bool m_drainDue = false;
    // Set when a compaction freed too little; cleared by take.
    bool m_full = false;
    int m_dropped = 0;
    // Drained blocks and a drained batch, kept for the next messages.
    CPtrArray<CDataBlock, kMaxSpareBlocks> m_spareBlocks;
    CAudioInterfaceMessageBatch* m_spareBatch = nullptr;
};

} // namespace zul
