/*
 * Queues event references in a linked list whose nodes are recycled through a free list. Adding
 * takes a free node, or a new block of them when none is left, and takeFirst gives the node back.
 * The entry points differ in who owns the reference: append adds one, appendTaken keeps the
 * caller's, and takeFirst hands the list's reference out.
 */
#include "Audio/Params/CAudioParamEventBatch.h"

#include "Audio/Params/CAudioParamEvent.h"

#include <cmath>

namespace zul {

namespace {

// Two time stamps this close are the same moment.
constexpr double kSameTime = 2.220446049250313e-16;

} // namespace

CAudioParamEventBatch::~CAudioParamEventBatch()
{
    // Has to come before the blocks are freed, because the list nodes lie in them.
    clear();
    for (int32_t k = 0; k < m_blockCount; ++k)
        freeBlock(m_blocks[k]);
}

CAudioParamEventBatch::Node* CAudioParamEventBatch::takeNode()
{
    if (!m_free) {
        if (m_blockCount == kMaxBlocks)
            return nullptr;
        // Block sizes double: after blocks of 1, 2 and 4 nodes the fourth brings 8, for 15 in
        // total.
        const uint32_t nodes = 1u << m_blockCount;
        auto* block = static_cast<Node*>(allocBlock(nodes * uint32_t(sizeof(Node))));
        if (!block)
            return nullptr;
        m_blocks[m_blockCount++] = block;
        for (uint32_t k = 0; k < nodes; ++k) {
            block[k].event = nullptr;
            block[k].next = m_free;
            m_free = &block[k];
        }
    }
    Node* node = m_free;
    m_free = node->next;
    return node;
}

bool CAudioParamEventBatch::appendTaken(CAudioParamEvent* event)
{
    Node* node = takeNode();
    if (!node)
        return false;
    node->event = event;
    node->next = nullptr;
    if (m_tail)
        m_tail->next = node;
    else
        m_head = node;
    m_tail = node;
    ++m_count;
    return true;
}

bool CAudioParamEventBatch::append(CAudioParamEvent* event)
{
    if (!appendTaken(event))
        return false;
    // The reference is added only once the event is listed, so a failure leaves its count alone.
    event->addReference();
    return true;
}

CAudioParamEvent* CAudioParamEventBatch::add(CAudioParam* param, const CAudioParamValueChange& change, double time)
{
    CAudioParamEvent* event = CAudioParamEvent::create(param, change, time);
    if (event && !appendTaken(event)) {
        // The new event has a single reference, so this deletes it.
        event->dropReference();
        return nullptr;
    }
    return event;
}

bool CAudioParamEventBatch::mergeChange(CAudioParam* param, const CAudioParamValueChange& change, double time)
{
    // A change made after a redefinition must not move ahead of it, so the search starts behind
    // the last one. If that is the last node, start is null and nothing merges.
    const Node* start = m_head;
    for (const Node* node = m_head; node; node = node->next)
        if (node->event->change.isDefinition())
            start = node->next;
    // Only the last event of this parameter and group may take the change:
    // merged into an earlier one it would run before the later ones and be
    // overwritten by them on the audio side.
    CAudioParamEvent* last = nullptr;
    for (const Node* node = start; node; node = node->next) {
        CAudioParamEvent* event = node->event;
        if (event->param == param && event->change.group == change.group)
            last = event;
    }
    return last && std::fabs(last->time - time) <= kSameTime && last->merge(change);
}

CAudioParamEvent* CAudioParamEventBatch::takeFirst()
{
    Node* node = m_head;
    if (!node)
        return nullptr;
    m_head = node->next;
    // Without this reset the next append would link its node behind one that is already on the
    // free list.
    if (!m_head)
        m_tail = nullptr;
    CAudioParamEvent* event = node->event;
    node->event = nullptr;
    node->next = m_free;
    m_free = node;
    --m_count;
    return event;
}

void CAudioParamEventBatch::clear()
{
    while (CAudioParamEvent* event = takeFirst())
        event->dropReference();
}

} // namespace zul
