#pragma once

#include "Core/Allocator.h"

#include <cstdint>

namespace zul {

class CAudioParam;
class CAudioParamEvent;
struct CAudioParamValueChange;

// A first-in first-out list of event references: the collector's pending
// batch, a parameter's dispatch round, a process's event queue, or the batch a
// preset apply collects. List nodes come from pooled blocks of 1, 2, 4, ...
// nodes (at most kMaxBlocks blocks), so queueing allocates nothing once the
// pool has grown. The batch holds one reference to every event it lists. No
// lock: its owner serialises access.
class CAudioParamEventBatch : public CBlockAllocated {
public:
    static constexpr int kMaxBlocks = 24;

    struct Node {
        CAudioParamEvent* event;
        Node* next;
    };

    CAudioParamEventBatch() = default;
    CAudioParamEventBatch(const CAudioParamEventBatch&) = delete;
    CAudioParamEventBatch& operator=(const CAudioParamEventBatch&) = delete;
    ~CAudioParamEventBatch();

    // Appends a new event for the change at time; null (nothing added) when
    // memory or the pool ran out.
    CAudioParamEvent* add(CAudioParam* param, const CAudioParamValueChange& change, double time);
    // Merges the change into the last event after the last redefinition
    // (group 9999) that has the same parameter and group, when its time is
    // within 2^-52 of time; false when there is none, its time differs or it
    // does not merge.
    bool mergeChange(CAudioParam* param, const CAudioParamValueChange& change, double time);
    // Appends event with one more reference; false when the pool ran out.
    bool append(CAudioParamEvent* event);
    // Appends event taking over a reference the caller holds; false (the
    // caller keeps it) when the pool ran out.
    bool appendTaken(CAudioParamEvent* event);

    const Node* head() const { return m_head; }
    CAudioParamEvent* first() const { return m_head ? m_head->event : nullptr; }
    // Removes the first event and hands its reference to the caller.
    CAudioParamEvent* takeFirst();
    // Drops every reference; the pool stays.
    void clear();

    bool isEmpty() const { return m_head == nullptr; }
    int32_t count() const { return m_count; }
    // Nodes the pool holds: 2^blocks - 1.
    int32_t capacity() const { return (1 << m_blockCount) - 1; }

private:
    Node* takeNode();

    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    Node* m_free = nullptr;
    Node* m_blocks[kMaxBlocks] = {};
    int32_t m_blockCount = 0;
    int32_t m_count = 0;
};

} // namespace zul
