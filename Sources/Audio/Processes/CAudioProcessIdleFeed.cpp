#include "Audio/Processes/CAudioProcessIdleFeed.h"

#include "Audio/Processes/CAudioProcessChunkQueue.h"
#include "Audio/Processes/CAudioProcessForward.h"
#include "Audio/Processes/CAudioProcessQueueList.h"

namespace zul {

void CAudioProcessIdleFeed::note(const CAudioProcessForward* forward)
{
    m_queue = nullptr;
    if (!forward || !forward->currentQueue || !forward->currentQueue->everyRingEmpty())
        return;
    m_queue = forward->currentQueue;
    if (!holds(*forward))
        m_queue = nullptr;
}

bool CAudioProcessIdleFeed::holds(const CAudioProcessForward& forward) const
{
    return forward.currentQueue == m_queue && isBegunOn(*forward.link, m_queue);
}

bool CAudioProcessIdleFeed::isBegunOn(const CAudioProcessQueueList& list, const CAudioProcessChunkQueue* queue)
{
    return queue && list.queues.count() == 1 && list.queues[0] == queue && list.startWord1 == 0 && list.startWord2 == 0;
}

} // namespace zul
