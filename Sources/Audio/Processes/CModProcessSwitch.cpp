#include "Audio/Processes/CModProcessSwitch.h"

#include "Audio/Processes/CAudioProcessChunkQueue.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessForward.h"
#include "Audio/Processes/CAudioProcessParamRef.h"
#include "Audio/Processes/CAudioProcessPort.h"
#include "Audio/Processes/CAudioProcessQueueList.h"
#include "Audio/Processes/CAudioProcessTerminalBase.h"
#include "Audio/Processes/CModProcessSwitchDef.h"
#include "Core/CError.h"
#include "Core/ParamRounding.h"

namespace zul {

CModProcessSwitch::CModProcessSwitch()
{
    clearOwnPorts();
}

CModProcessSwitch::~CModProcessSwitch()
{
    delete m_child;
}

void CModProcessSwitch::reset()
{
    m_idleFeedQueue = nullptr;
    m_idleInputQueue = nullptr;
    CAudioProcessBase::reset();
    if (m_child)
        m_child->reset();
}

void CModProcessSwitch::disconnectAll()
{
    m_idleFeedQueue = nullptr;
    m_idleInputQueue = nullptr;
    if (m_child)
        m_child->disconnectAll();
    CAudioProcessBase::disconnectAll();
}

void CModProcessSwitch::bindParams()
{
    bindParamByIndex(0, &m_indexView, &m_indexChangeFlags);
}

void CModProcessSwitch::prepare()
{
    // A change of the input links marks every binding changed; until an
    // event of the index itself has arrived there is nothing to choose by
    // (a private binding never receives one).
    if (m_indexChangeFlags == 0 || !m_indexView || !m_indexView->param || !m_indexView->storage.isDefined())
        return;
    const int32_t index = roundToInt32(getBoundParamValue(*m_indexView, 0.0));
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    dropChild();
    makeChild(index);
}

void CModProcessSwitch::dropChild()
{
    m_terminalChild = nullptr;
    m_idleFeedQueue = nullptr;
    if (!m_child)
        return;
    unlinkOutput(0, m_child, 0);
    removeChild(m_child);
    m_child->disconnectAll();
    delete m_child;
    m_child = nullptr;
}

void CModProcessSwitch::makeChild(int32_t index)
{
    const auto* switchDef = dynamic_cast<const CModProcessSwitchDef*>(definition());
    const CModProcessSwitchItem* item = switchDef ? switchDef->itemFor(index) : nullptr;
    if (!item || !item->definition)
        return;
    m_childPath = fullName() ? *fullName() : CString();
    m_childPath.append(".");
    m_childPath.append(item->name);
    // A child that fails its init is dropped, as a composite drops one: the
    // switch then passes its input through rather than run a half-made child.
    CAudioProcessDefBase::dropFailedProcess(item->definition->createProcess(&m_child, m_childPath, environment(),
                                                                            processTime(), groupIndex(), elementIndex(),
                                                                            false, isGroupBound(), false),
                                            m_child);
    if (!m_child)
        return;
    CError::logAndDelete(linkOutput(0, m_child, 0));
    CError::logAndDelete(addChild(m_child));
    m_terminalChild = dynamic_cast<CAudioProcessTerminalBase*>(m_child);
}

const CAudioProcessForward* CModProcessSwitch::soleForwardToChild()
{
    CAudioProcessPort* port = mainPort();
    if (!m_child || !port || port->forwardCount != 1 || port->forwards[0].destination != m_child)
        return nullptr;
    return &port->forwards[0];
}

bool CModProcessSwitch::runChildOnFeed()
{
    const CAudioProcessForward* forward = m_idleFeedQueue ? soleForwardToChild() : nullptr;
    if (!forward || !isIdleFeed(*forward))
        return false;
    const CAudioProcessPort* port = mainPort();
    return m_terminalChild->runOnChunks(port->currentChunks, port->channelCount, forward->link, stepCount(), false);
}

bool CModProcessSwitch::isBegunOn(const CAudioProcessQueueList& list, const CAudioProcessChunkQueue* queue)
{
    return queue && list.queues.count() == 1 && list.queues[0] == queue && list.startWord1 == 0 && list.startWord2 == 0;
}

bool CModProcessSwitch::isIdleFeed(const CAudioProcessForward& forward) const
{
    return forward.currentQueue == m_idleFeedQueue && isBegunOn(*forward.link, m_idleFeedQueue);
}

bool CModProcessSwitch::runChained(CAudioProcessChunkHead* const* chunks, int32_t count, int32_t n, bool keep)
{
    const CAudioProcessQueueList* input = soleInputQueues();
    const CAudioProcessForward* forward = m_idleFeedQueue ? soleForwardToChild() : nullptr;
    if (!input || !isBegunOn(*input, m_idleInputQueue) || !forward || !isIdleFeed(*forward) ||
        !m_terminalChild->runOnChunks(chunks, count, forward->link, n, keep))
        return false;
    advanceTime(n);
    return true;
}

bool CModProcessSwitch::noteIdleInput()
{
    m_idleInputQueue = nullptr;
    const CAudioProcessQueueList* input = m_idleFeedQueue ? soleInputQueues() : nullptr;
    const CAudioProcessChunkQueue* queue = input && input->queues.count() == 1 ? input->queues[0] : nullptr;
    if (queue && isBegunOn(*input, queue) && queue->everyRingEmpty())
        m_idleInputQueue = queue;
    return m_idleInputQueue != nullptr;
}

void CModProcessSwitch::noteIdleFeed()
{
    m_idleFeedQueue = nullptr;
    const CAudioProcessForward* forward = m_terminalChild ? soleForwardToChild() : nullptr;
    if (!forward || !forward->currentQueue || !forward->currentQueue->everyRingEmpty())
        return;
    m_idleFeedQueue = forward->currentQueue;
    if (!isIdleFeed(*forward))
        m_idleFeedQueue = nullptr;
}

void CModProcessSwitch::processBlock()
{
    if (!prepareInputs())
        return;
    for (;;) {
        advanceTime(stepCount());
        bool drained;
        if (runChildOnFeed()) {
            drained = consumeInputs(false);
        } else {
            drained = consumeInputs();
            if (m_child)
                m_child->processBlock();
            noteIdleFeed();
        }
        if (drained || !prepareInputs())
            return;
    }
}

} // namespace zul
