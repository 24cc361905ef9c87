#include "Audio/Processes/CModProcessSwitch.h"

#include "Audio/Processes/CAudioProcessChunkQueue.h"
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
    CAudioProcessBase::reset();
    if (m_child)
        m_child->reset();
}

void CModProcessSwitch::disconnectAll()
{
    m_idleFeedQueue = nullptr;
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
    if (CError* error = item->definition->createProcess(&m_child, m_childPath, environment(), processTime(),
                                                        groupIndex(), elementIndex(), false, isGroupBound(), false)) {
        CError::logAndDelete(error);
        delete m_child;
        m_child = nullptr;
    }
    if (!m_child)
        return;
    CError::logAndDelete(linkOutput(0, m_child, 0));
    CError::logAndDelete(addChild(m_child));
    m_terminalChild = dynamic_cast<CAudioProcessTerminalBase*>(m_child);
}

bool CModProcessSwitch::runChildOnFeed()
{
    const CAudioProcessPort* port = mainPort();
    if (!m_idleFeedQueue || !port || port->forwardCount != 1)
        return false;
    const CAudioProcessForward& forward = port->forwards[0];
    return forward.destination == m_child && isIdleFeed(forward) &&
           m_terminalChild->runOnFeed(*port, forward.link, stepCount());
}

bool CModProcessSwitch::isIdleFeed(const CAudioProcessForward& forward) const
{
    // A queue opened anew may take the address of the idle one it replaced;
    // the reader's start words tell them apart (a new queue restarts it).
    const CAudioProcessQueueList& list = *forward.link;
    return forward.currentQueue == m_idleFeedQueue && list.queues.count() == 1 &&
           list.queues[0] == forward.currentQueue && list.startWord1 == 0 && list.startWord2 == 0;
}

void CModProcessSwitch::noteIdleFeed()
{
    m_idleFeedQueue = nullptr;
    const CAudioProcessPort* port = mainPort();
    if (!m_terminalChild || !port || port->forwardCount != 1)
        return;
    const CAudioProcessForward& forward = port->forwards[0];
    if (forward.destination != m_child || !forward.currentQueue || !forward.currentQueue->everyRingEmpty())
        return;
    m_idleFeedQueue = forward.currentQueue;
    if (!isIdleFeed(forward))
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
