#pragma once

#include "Audio/Processes/CAudioProcessBase.h"
#include "Audio/Processes/CAudioProcessChildLink.h"
#include "Audio/Processes/CAudioProcessIdleFeed.h"
#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"

#include <cstdint>

namespace zul {

class CAudioParamCollector;
class CAudioProcessBypassState;
class CAudioProcessBypassStateDef;
class CAudioProcessChild;
class CAudioProcessDef;
class CAudioProcessDefBase;
class CAudioProcessLinkDef;
class CAudioProcessTerminalBase;

// The process of a composite definition (audio:process-def): a sub-graph of
// child processes. From the definition's children, links and bypass states
// it decides which links between its children, its input and its output
// are wanted, makes a child's process only while a wanted link touches it,
// wires what changed, and runs the live children so that each runs after
// those that feed it. A bypass state that changes marks the topology, and
// the next step rebuilds it: links wanted before and now stay as they are,
// so unchanged children keep their state and their queued input.
//
// It has no ports of its own: its input is forwarded to the children linked
// from it, and the children linked to its output serve its connections.
//
// A child that passes its input through (CAudioProcessBase::passesInputThrough:
// an M/S coder with no pair, a resampler at level 0, a router that keeps the
// composite's input channels) is wired around like a node while nothing waits
// for its step: its source feeds its destinations straight, and it leaves the
// run order, where its step cost as much as a filter's. It is looked at again
// whenever an event reaches any process of the instance (the collector's
// deliveries): one that reaches it brings it back at the start of the step,
// before the event's time, so its own step applies the event where it falls;
// so does a new layout of the composite's input for one that passes only its
// layout through.
class CAudioProcess : public CAudioProcessBase {
public:
    CAudioProcess();
    ~CAudioProcess() override;

    CError* init() override;
    // Drops its own queued input and that of every child in the run order.
    void reset() override;
    // Hands the due bypass-parameter events to the bypass states.
    void prepare() override;
    void processBlock() override;
    void collectHotLines(CAudioProcessHotLines& lines) const override;
    // The live children's wiring first, then its own.
    void disconnectAll() override;

    // One more child of that definition and name; a name taken fails.
    CError* addProcess(CAudioProcessDefBase* definition, const CString& name);

    // While the composite is one terminal fed by its input and serving its
    // output, with nothing due for the composite itself (no event, rebuild
    // or delayed state waiting): that terminal, else null.
    CAudioProcessTerminalBase* soleTerminal() const;
    // Nothing is due for the composite itself: no event, rebuild or delayed state waiting.
    bool isSettled() const;
    // A step of n samples on chunks that its queue on link would deliver
    // (see CAudioProcessBase::canTakeChunks), run by the sole terminal on
    // them while the composite's own forward to it is idle; keep as in
    // CAudioProcessTerminalBase::runOnChunks. False, having done nothing, otherwise.
    bool runOnChunks(CAudioProcessChunkHead* const* chunks, int32_t count, const CAudioProcessQueueList* link,
                     int32_t n, bool keep);

    // Whether composites wire around children that pass their input through
    // (on by default): tests compare the bits of both ways.
    static void allowWiringAround(bool allowed);

    // ---- state (diagnostics and tests)

    // The process of the child of that name, or null (not live, no such child).
    CAudioProcessBase* childProcess(const CString& name) const;
    const CArray<CAudioProcessBase*, 8>& runOrder() const { return m_runOrder; }
    bool isTopologyDirty() const { return m_topologyDirty; }

private:
    void collectStepLines(CAudioProcessHotLines& lines) const;
    using LinkList = CArray<CAudioProcessChildLink, 2>;

    void addBypassState(const CAudioProcessBypassStateDef& definition);
    void rebuildTopology();
    // Whether reviewSkips has something to look at: an event reached some
    // process since it last looked, or a child was not yet quiet then.
    bool isSkipReviewDue() const;
    // Marks the children to wire around, and those to run again; a change
    // marks the topology.
    void reviewSkips();
    // A child in the run order that can be wired around now: it passes its
    // input through, is quiet with one link from port 0, and each of its
    // destinations reads it on a port of that one link without a delay.
    bool canWireAround(const CAudioProcessChild& child);
    // Every skipped child runs again (a bypassed or failed one, a wiring
    // that would join the input to the output).
    void keepRunning(bool everyChild);
    // Every process of the run order steps in turn; each asks for the next one's first cache lines before it steps.
    void runInOrder();
    void settleDelayedStates(bool atOnce);
    bool hasPendingStates() const;
    // The terminal that the topology makes the composite's only work, or null.
    CAudioProcessTerminalBase* findSoleTerminal() const;
    const CAudioProcessForward* forwardToSoleTerminal() const;

    // ---- wanted links
    void beginLinkPass();
    void collectWantedLinks();
    void wantAutoChain();
    void wantExplicitLinks(const CArray<CAudioProcessLinkDef*>& links, bool intoNodes);
    // Null destination: the composite's output.
    void wantLink(CAudioProcessChild* source, int32_t sourcePort, CAudioProcessChild* destination,
                  int32_t destinationPort);
    // Whatever feeds node, wanted into destination's port instead.
    void addNodeSources(const CAudioProcessChild* node, CAudioProcessChild* destination, int32_t destinationPort,
                        int32_t depth);
    bool isStateActive(int32_t id) const;
    bool isChildBypassed(const CAudioProcessChild* child) const;
    bool isLinkBypassed(const CAudioProcessLinkDef& link) const;
    CAudioProcessChild* findLiveChild(const CString& name) const;
    LinkList& linksInto(CAudioProcessChild* destination);

    // ---- prune, apply, order
    void pruneUnfedChildren();
    bool reachesInput(const CAudioProcessChildLink& link) const;
    void applyChildLinks();
    void applyLinkList(LinkList& list, CAudioProcessChild* destination);
    double feedTime(const CAudioProcessChild& child) const;
    // A child wired around: its applied links go, its list stays for the sources it names.
    void unwireInto(LinkList& list, CAudioProcessChild* destination);
    void unwire(const CAudioProcessChildLink& link, CAudioProcessChild* destination);
    void wire(const CAudioProcessChildLink& link, CAudioProcessChild* destination);
    // Live references: null stands for the composite itself.
    void takeLiveReference(CAudioProcessChild* child);
    void dropLiveReference(CAudioProcessChild* child);
    void createChildProcess(CAudioProcessChild& child);
    void orderLiveChildren();

    // What a step reads, together at a cache line of its own: the flags, the
    // sole terminal and its idle feed, the run order and the bypass states.
    alignas(kCacheLine) bool m_topologyDirty = false;
    bool m_creationFailed = false;
    bool m_topologyBuilt = false;
    // Some live child may pass its input through: its steps look for skips.
    bool m_watchesSkips = false;
    // The bypass states with a delay (a state's delay is its definition's, for
    // its life): with none, a step reads no state.
    int32_t m_delayedStateCount = 0;
    CAudioProcessTerminalBase* m_soleTerminal = nullptr;
    CAudioProcessIdleFeed m_idleFeed;
    bool m_skipReviewDue = false;
    // The rebuild's wanted links would join the composite's input to its
    // output through skipped children: the round is done again without skips.
    bool m_skipBlocked = false;
    const CAudioParamCollector* m_collector = nullptr;
    uint64_t m_reviewedDeliveries = 0;
    CArray<CAudioProcessBase*, 8> m_runOrder;
    CPtrArray<CAudioProcessBypassState, 8> m_bypassStates;
    const CAudioProcessDef* m_compositeDef = nullptr;
    LinkList m_outputLinks;
    CMap<CString, CAudioProcessChild*> m_childrenByName;
    CPtrArray<CAudioProcessChild, 8> m_childOrder;
    CMap<int32_t, CAudioProcessBypassState*> m_bypassStateById;
    // Live children by their place in the child order (-1: the composite),
    // with the number of applied link ends that name each; ordered by place
    // so that rebuilds and run orders come out the same every time.
    CMap<int32_t, int32_t> m_live;
};

} // namespace zul
