#pragma once

#include "Audio/Processes/CAudioProcessForward.h"
#include "Audio/Processes/CAudioProcessQueueList.h"

namespace zul {

class CAudioProcessChunkQueue;

// Whether the queue behind a container's forward is known to be idle: after
// a step through it, the forward's current queue, the link's only one, begun
// and empty. While it is, the process behind the forward may take the
// container's chunks directly instead, as its queue would deliver them.
// The tests run on every step of every band: inline.
class CAudioProcessIdleFeed {
public:
    // After a step through the queue: notes it when the step left it idle.
    void note(const CAudioProcessForward* forward);
    bool holds(const CAudioProcessForward& forward) const
    {
        return forward.currentQueue == m_queue && isBegunOn(*forward.link, m_queue);
    }
    bool isNoted() const { return m_queue != nullptr; }
    void clear() { m_queue = nullptr; }
    // The queue list is begun on that queue, its only one (a queue opened
    // anew at an idle one's address restarts the reader).
    static bool isBegunOn(const CAudioProcessQueueList& list, const CAudioProcessChunkQueue* queue)
    {
        // The list's first and newest queue (its tail, the line a reader reads) stand for its queue array.
        return queue && list.first() == queue && !list.hasLaterQueue() && list.startWord1 == 0 && list.startWord2 == 0;
    }

private:
    const CAudioProcessChunkQueue* m_queue = nullptr;
};

} // namespace zul
