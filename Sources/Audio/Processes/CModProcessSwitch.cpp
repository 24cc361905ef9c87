#include "Audio/Processes/CModProcessSwitch.h"

#include "Audio/Processes/CAudioProcess.h"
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
    noteGraphChange();
    m_idleFeed.clear();
    m_idleInputQueue = nullptr;
    CAudioProcessBase::reset();
    if (m_child)
        m_child->reset();
}

void CModProcessSwitch::disconnectAll()
{
    noteGraphChange();
    m_idleFeed.clear();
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
    noteGraphChange();
    m_terminalChild = nullptr;
    m_compositeChild = nullptr;
    m_idleFeed.clear();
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
    m_compositeChild = dynamic_cast<CAudioProcess*>(m_child);
    noteGraphChange();
}

CAudioProcessTerminalBase* CModProcessSwitch::terminalChild() const
{
    if (m_terminalChild)
        return m_terminalChild;
    return m_compositeChild ? m_compositeChild->soleTerminal() : nullptr;
}

bool CModProcessSwitch::runChildOnChunks(CAudioProcessChunkHead* const* chunks, int32_t count,
                                         const CAudioProcessQueueList* link, int32_t n, bool keep)
{
    if (m_terminalChild)
        return m_terminalChild->runOnChunks(chunks, count, link, n, keep);
    return m_compositeChild && m_compositeChild->runOnChunks(chunks, count, link, n, keep);
}

bool CModProcessSwitch::runChildOnFeed()
{
    const CAudioProcessForward* forward = m_idleFeed.isNoted() ? soleForwardToChild() : nullptr;
    if (!forward || !m_idleFeed.holds(*forward))
        return false;
    const CAudioProcessPort* port = mainPort();
    return runChildOnChunks(port->currentChunks, port->channelCount, forward->link, stepCount(), false);
}

bool CModProcessSwitch::runChained(CAudioProcessChunkHead* const* chunks, int32_t count, int32_t n, bool keep)
{
    const CAudioProcessQueueList* link = chainedLink();
    if (!link || !runChildOnChunks(chunks, count, link, n, keep))
        return false;
    advanceTime(n);
    return true;
}

bool CModProcessSwitch::noteIdleInput()
{
    m_idleInputQueue = nullptr;
    const CAudioProcessQueueList* input = m_idleFeed.isNoted() ? soleInputQueues() : nullptr;
    const CAudioProcessChunkQueue* queue = input && input->queues.count() == 1 ? input->queues[0] : nullptr;
    if (queue && CAudioProcessIdleFeed::isBegunOn(*input, queue) && queue->everyRingEmpty())
        m_idleInputQueue = queue;
    return m_idleInputQueue != nullptr;
}

void CModProcessSwitch::noteIdleFeed()
{
    m_idleFeed.note(m_terminalChild || m_compositeChild ? soleForwardToChild() : nullptr);
}

void CModProcessSwitch::collectHotLines(CAudioProcessHotLines& lines) const
{
    CAudioProcessBase::collectHotLines(lines);
    if (m_child)
        m_child->collectHotLines(lines);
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
