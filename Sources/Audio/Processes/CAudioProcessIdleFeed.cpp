#include "Audio/Processes/CAudioProcessIdleFeed.h"

#include "Audio/Processes/CAudioProcessChunkQueue.h"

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

} // namespace zul
