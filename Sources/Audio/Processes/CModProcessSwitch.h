#pragma once

#include "Audio/Processes/CAudioProcessBase.h"
#include "Audio/Processes/CAudioProcessIdleFeed.h"
#include "Core/CString.h"

#include <cstdint>

namespace zul {

class CAudioProcess;
class CAudioProcessChunkQueue;
struct CAudioProcessForward;
class CAudioProcessTerminalBase;
struct CAudioProcessParamRef;

// Runs one child process at a time, made from the alternative of its
// definition that the index parameter (allocation 0) chooses. It is
// transparent: its input port 0 feeds the child and the child serves the
// switch's connections; without a child the input passes straight through.
// A change of the rounded index replaces the child at the start of a step;
// nothing is crossfaded, and the old child's state goes with it.
//
// A child that runs modules itself (a terminal, as a static band is), or a
// composite that is one terminal between its input and its output (a dynamic
// band without dynamics), takes a step's chunks straight from the switch's
// port while its own queue is known to be empty and nothing else is due for
// it (see canTakeFeed), so an unchanged band passes its samples on without
// queueing them twice; any other step, and every step of any other child,
// goes through its queue.
class CModProcessSwitch : public CAudioProcessBase {
public:
    // The index before any event: no child has been made.
    static constexpr int32_t kNoIndex = -99999;

    CModProcessSwitch();
    ~CModProcessSwitch() override;

    void reset() override;
    void prepare() override;
    void processBlock() override;
    void collectHotLines(CAudioProcessHotLines& lines) const override;
    void disconnectAll() override;
    void bindParams() override;

    CAudioProcessBase* child() const { return m_child; }
    // The terminal that takes the switch's chunks directly: the child as a
    // terminal, or the one terminal of a composite child that is nothing but
    // that terminal between its input and its output; else null.
    CAudioProcessTerminalBase* terminalChild() const;

    // A step of n samples on chunks that would otherwise be queued on the
    // switch's input, for a caller that runs switches in a chain: while that
    // queue and the child's are idle and nothing is due for either, the
    // child runs on the chunks directly (keep: its outputs stay with it, see
    // CAudioProcessTerminalBase::runOnChunks) and the switch's time goes on.
    // False, having done nothing, otherwise.
    bool runChained(CAudioProcessChunkHead* const* chunks, int32_t count, int32_t n, bool keep);
    // While a chained step may run (the switch's input queue and the child's
    // idle, nothing due for the switch): the queues through which the child's
    // step would read its input; else null.
    // Inline, as soleForwardToChild: a settled band chain asks it of every level at every step.
    const CAudioProcessQueueList* chainedLink()
    {
        const CAudioProcessQueueList* input = soleInputQueues();
        const CAudioProcessForward* forward = m_idleFeed.isNoted() ? soleForwardToChild() : nullptr;
        if (!input || !CAudioProcessIdleFeed::isBegunOn(*input, m_idleInputQueue) || !forward ||
            !m_idleFeed.holds(*forward))
            return nullptr;
        return forward->link;
    }
    // The child when it is a terminal itself, else null.
    CAudioProcessTerminalBase* directTerminal() const { return m_terminalChild; }
    // After a step through the switch's own queue: whether that queue and the
    // child's are left idle, so that the next step can be chained.
    bool noteIdleInput();
    int32_t currentIndex() const { return m_currentIndex; }
    const CString& childPath() const { return m_childPath; }

private:
    void dropChild();
    void makeChild(int32_t index);
    // The main port's one forward when it goes to the child; null otherwise.
    const CAudioProcessForward* soleForwardToChild()
    {
        CAudioProcessPort* port = mainPort();
        if (!m_child || !port || port->forwardCount != 1 || port->forwards[0].destination != m_child)
            return nullptr;
        return &port->forwards[0];
    }
    // The child's step on the port's chunks, when the child's queue is idle and it takes them.
    bool runChildOnFeed();
    // A terminal or composite child's step on chunks that its queue on link would deliver.
    bool runChildOnChunks(CAudioProcessChunkHead* const* chunks, int32_t count, const CAudioProcessQueueList* link,
                          int32_t n, bool keep);
    // After a step through the child's queue: whether the queue is left idle.
    void noteIdleFeed();

    // What a chained step reads of the switch itself (chainedLink,
    // directTerminal) comes first: one cache line after the process's own.
    CAudioProcessBase* m_child = nullptr;
    // The child as a terminal, or null.
    CAudioProcessTerminalBase* m_terminalChild = nullptr;
    // The child as a composite, or null.
    CAudioProcess* m_compositeChild = nullptr;
    CAudioProcessIdleFeed m_idleFeed;
    // The switch's own input queue while it is known to be idle, else null.
    const CAudioProcessChunkQueue* m_idleInputQueue = nullptr;
    const CAudioProcessParamRef* m_indexView = nullptr;
    uint32_t m_indexChangeFlags = 0;
    int32_t m_currentIndex = kNoIndex;
    CString m_childPath;
};

} // namespace zul
