#include "Audio/Processes/CAudioProcess.h"

#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamEvent.h"
#include "Audio/Processes/CAudioProcessBypassState.h"
#include "Audio/Processes/CAudioProcessBypassStateDef.h"
#include "Audio/Processes/CAudioProcessChild.h"
#include "Audio/Processes/CAudioProcessDef.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"
#include "Audio/Processes/CAudioProcessForward.h"
#include "Audio/Processes/CAudioProcessHotLines.h"
#include "Audio/Processes/CAudioProcessLink.h"
#include "Audio/Processes/CAudioProcessLinkDef.h"
#include "Audio/Processes/CAudioProcessPort.h"
#include "Audio/Processes/CAudioProcessTerminalBase.h"
#include "Core/CError.h"
#include "Core/CLog.h"

#include <atomic>

namespace zul {

namespace {

// Explicit links take part only under this state id.
constexpr int32_t kActiveLinkState = -1;
// The live-set key of the composite itself.
constexpr int32_t kCompositeKey = -1;

std::atomic<bool> g_wiresAround{true};

CAudioProcessBypassState::Condition conditionOf(const CAudioProcessBypassStateDef& def)
{
    CAudioProcessBypassState::Condition condition;
    condition.value = def.value();
    condition.range = def.range();
    condition.andValue = def.andValue();
    condition.andRange = def.andRange();
    condition.isMultiband = def.isMultiband();
    condition.isInverted = def.isInverted();
    condition.isGroup0 = def.isGroup0();
    condition.isAndGroup0 = def.isAndGroup0();
    condition.onDelay = def.onDelay();
    condition.offDelay = def.offDelay();
    return condition;
}

CString contextOf(const CString* fullName)
{
    return fullName ? *fullName : CString();
}

bool isWildcard(const CString& name)
{
    return name == "*";
}

} // namespace

CAudioProcess::CAudioProcess()
{
    clearOwnPorts();
}

CAudioProcess::~CAudioProcess()
{
    m_live.clear();
    m_runOrder.clear();
    m_bypassStateById.clear();
    m_bypassStates.clear();
    m_childrenByName.clear();
    m_childOrder.clear();
    m_outputLinks.clear();
}

// ---- creation ------------------------------------------------------------------------

CError* CAudioProcess::init()
{
    m_compositeDef = dynamic_cast<const CAudioProcessDef*>(definition());
    if (!m_compositeDef)
        return ZUL_ERROR(contextOf(fullName()),
                         "@zulstr_CAudioProcess_init_ProcessDefClassInvalid Audio process def of invalid class "
                         "supplied.");
    for (CAudioProcessDefBase* childDef : m_compositeDef->processDefs()) {
        if (childDef->isPrototype())
            continue;
        const CString name = childDef->getAttrString("name");
        if (CError* error = addProcess(childDef, name))
            return ZUL_ERROR_PASS(error, contextOf(fullName()));
    }
    for (const CAudioProcessBypassStateDef* stateDef : m_compositeDef->bypassStateDefs())
        addBypassState(*stateDef);
    m_topologyDirty = true;
    return nullptr;
}

CError* CAudioProcess::addProcess(CAudioProcessDefBase* definition, const CString& name)
{
    bool inserted = false;
    auto* node = m_childrenByName.findOrInsert(name, &inserted);
    if (!node)
        return ZUL_ERROR(contextOf(fullName()), "@zulstr_CAudioProcessBase_NoMemory Not enough memory");
    if (!inserted)
        return ZUL_ERROR(contextOf(fullName()),
                         "@zulstr_CAudioProcess_addProcess_DupeName Duplicate audio process name '%1'.", name);
    CString path = contextOf(fullName());
    path.append(".");
    path.append(name);
    const bool isNode = definition->tag() == "audio:modNode";
    CAudioProcessChild* child =
        m_childOrder.add(new CAudioProcessChild(path, definition, isNode, m_childOrder.count()));
    if (!child) {
        m_childrenByName.erase(node);
        return ZUL_ERROR(contextOf(fullName()), "@zulstr_CAudioProcessBase_NoMemory Not enough memory");
    }
    node->value = child;
    m_topologyDirty = true;
    return nullptr;
}

void CAudioProcess::addBypassState(const CAudioProcessBypassStateDef& definition)
{
    CAudioProcessBypassState* state =
        m_bypassStates.add(new CAudioProcessBypassState(groupIndex(), &definition, conditionOf(definition)));
    if (!state)
        return;
    if (state->isDelayed())
        ++m_delayedStateCount;
    const CString& path = contextOf(fullName());
    const bool everyElement = !definition.isMultiband();
    subscribeParam(CAudioProcessDefBase::resolveParamPath(definition.param(), path), state->paramRef, everyElement,
                   definition.isGroup0());
    if (!definition.andParam().isEmpty())
        subscribeParam(CAudioProcessDefBase::resolveParamPath(definition.andParam(), path), state->andParamRef,
                       everyElement, definition.isAndGroup0());
    m_bypassStateById.set(definition.id(), state);
}

// ---- running ---------------------------------------------------------------------------

void CAudioProcess::prepare()
{
    // A new input layout reaches the children it feeds in this step: one
    // wired around for the layout before runs again.
    if (inputChanged())
        for (CAudioProcessChild* child : m_childOrder)
            if (child->skipped && child->process->passesOnlyThisLayout()) {
                child->skipWanted = false;
                m_topologyDirty = true;
            }
    const double stepEnd = stepEndTime();
    CAudioParamEventBatch& queue = eventQueue();
    while (CAudioParamEvent* event = queue.first()) {
        if (!(event->time < stepEnd))
            break;
        for (CAudioProcessBypassState* state : m_bypassStates) {
            if (state->paramRef.param == event->param && state->acceptEvent(*event, false))
                m_topologyDirty = true;
            if (state->andParamRef.param == event->param && state->acceptEvent(*event, true))
                m_topologyDirty = true;
        }
        queue.takeFirst()->dropReference();
    }
}

void CAudioProcess::processBlock()
{
    if (!prepareInputs())
        return;
    for (;;) {
        settleDelayedStates(!m_topologyBuilt);
        if (m_watchesSkips && isSkipReviewDue())
            reviewSkips();
        if (m_topologyDirty) {
            m_topologyDirty = false;
            m_topologyBuilt = true;
            rebuildTopology();
        }
        advanceTime(stepCount());
        const bool drained = consumeInputs();
        runInOrder();
        if (m_soleTerminal)
            m_idleFeed.note(forwardToSoleTerminal());
        if (drained || !prepareInputs())
            return;
    }
}

void CAudioProcess::runInOrder()
{
    CAudioProcessBase* const* order = m_runOrder.data();
    const int32_t count = m_runOrder.count();
    for (int32_t i = 0; i < count; ++i) {
        if (i + 1 < count)
            order[i + 1]->prefetchStep();
        order[i]->processBlock();
    }
}

void CAudioProcess::collectHotLines(CAudioProcessHotLines& lines) const
{
    collectBaseLines(lines, kHeadLines - 1);
    collectStepLines(lines);
    for (const CAudioProcessBase* child : m_runOrder)
        child->collectHotLines(lines);
}

// What the step tests before it runs its children, its own lines after the
// first: the topology flags, the sole terminal, the run order (apart where it
// outgrew its room) and, where some state has a delay, the bypass states with
// the delays of their conditions (without one a step reads no state).
// The last line of the bypass states' array holds only its last inline
// entries, which the equalizer's composites never fill: it is left out.
void CAudioProcess::collectStepLines(CAudioProcessHotLines& lines) const
{
    const char* first = reinterpret_cast<const char*>(&m_topologyDirty);
    const char* last = m_delayedStateCount == 0
                           ? reinterpret_cast<const char*>(&m_runOrder + 1)
                           : reinterpret_cast<const char*>(&m_bypassStates + 1) - sizeof(CAudioProcessBypassState*);
    lines.addRange(first, static_cast<size_t>(last - first));
    if (!m_runOrder.isInline())
        lines.addRange(m_runOrder.data(), sizeof(m_runOrder[0]) * static_cast<size_t>(m_runOrder.count()));
    if (m_delayedStateCount == 0)
        return;
    for (const CAudioProcessBypassState* state : m_bypassStates)
        lines.addRange(&state->condition.onDelay, 2 * sizeof(double));
}

CAudioProcessTerminalBase* CAudioProcess::soleTerminal() const
{
    return isSettled() ? m_soleTerminal : nullptr;
}

bool CAudioProcess::isSettled() const
{
    return !m_topologyDirty && isQuiet() && !hasPendingStates();
}

bool CAudioProcess::runOnChunks(CAudioProcessChunkHead* const* chunks, int32_t count,
                                const CAudioProcessQueueList* link, int32_t n, bool keep)
{
    CAudioProcessTerminalBase* terminal = soleTerminal();
    const CAudioProcessForward* forward = terminal && m_idleFeed.isNoted() ? forwardToSoleTerminal() : nullptr;
    if (!forward || !m_idleFeed.holds(*forward) || !canTakeChunks(chunks, count, link) ||
        !terminal->runOnChunks(chunks, count, forward->link, n, keep))
        return false;
    advanceTime(n);
    return true;
}

const CAudioProcessForward* CAudioProcess::forwardToSoleTerminal() const
{
    const CAudioProcessPort* port = mainPort();
    if (!m_soleTerminal || !port || port->forwardCount != 1 || port->forwards[0].destination != m_soleTerminal)
        return nullptr;
    return &port->forwards[0];
}

bool CAudioProcess::hasPendingStates() const
{
    // Only a delayed state waits.
    if (m_delayedStateCount == 0)
        return false;
    for (const CAudioProcessBypassState* state : m_bypassStates)
        if (state->isPending())
            return true;
    return false;
}

// Delayed states settle at the start of each step; until the first build
// (and after a reset) they take their conditions as they stand.
void CAudioProcess::settleDelayedStates(bool atOnce)
{
    if (m_delayedStateCount == 0)
        return;
    for (CAudioProcessBypassState* state : m_bypassStates)
        if (state->isDelayed() && state->settle(elementIndex(), processTime(), atOnce))
            m_topologyDirty = true;
}

void CAudioProcess::reset()
{
    m_idleFeed.clear();
    CAudioProcessBase::reset();
    // The children start again from rest: nothing left to wait for.
    settleDelayedStates(true);
    for (CAudioProcessBase* process : m_runOrder)
        process->reset();
}

void CAudioProcess::disconnectAll()
{
    m_idleFeed.clear();
    for (CAudioProcessChild* child : m_childOrder)
        if (child->process)
            child->process->disconnectAll();
    CAudioProcessBase::disconnectAll();
}

CAudioProcessBase* CAudioProcess::childProcess(const CString& name) const
{
    auto* node = m_childrenByName.find(name);
    return node ? node->value->process : nullptr;
}

// ---- children wired around --------------------------------------------------------

void CAudioProcess::allowWiringAround(bool allowed)
{
    g_wiresAround.store(allowed, std::memory_order_relaxed);
}

bool CAudioProcess::isSkipReviewDue() const
{
    return m_skipReviewDue || (m_collector && m_collector->deliveries() != m_reviewedDeliveries);
}

// A skipped child runs again as soon as work waits for its step (the event
// that changes what it does, at the latest); one in the run order is wired
// around once it is quiet. A child not yet quiet is looked at again next step.
void CAudioProcess::reviewSkips()
{
    m_skipReviewDue = false;
    m_reviewedDeliveries = m_collector ? m_collector->deliveries() : 0;
    for (CAudioProcessChild* child : m_childOrder) {
        CAudioProcessBase* process = child->process;
        if (!process || child->isNode || !process->mayPassInputThrough())
            continue;
        const bool wanted = child->skipped ? !process->hasQueuedWork() : canWireAround(*child);
        if (wanted == child->skipWanted)
            continue;
        child->skipWanted = wanted;
        m_topologyDirty = true;
    }
}

bool CAudioProcess::canWireAround(const CAudioProcessChild& child)
{
    const CAudioProcessBase& process = *child.process;
    if (!g_wiresAround.load(std::memory_order_relaxed) || isChildBypassed(&child))
        return false;
    // What it passes on is known once its events are applied and its input read.
    if (process.hasQueuedWork() || !process.isQuiet()) {
        m_skipReviewDue = true;
        return false;
    }
    if (!process.passesInputThrough() || !process.soleInputQueues())
        return false;
    // Its sources resolve into its destinations' ports as a node's do: from
    // their port 0, and its own output is port 0. One that passes only this
    // layout through is fed by the composite's input, whose new layout its
    // step sees first (prepare).
    for (const CAudioProcessChildLink& link : child.inLinks)
        if (link.wanted > 0 &&
            (link.sourcePort != 0 || link.destinationPort != 0 || (link.source && process.passesOnlyThisLayout())))
            return false;
    for (int32_t i = 0; i < process.connectionCount(); ++i) {
        const CAudioProcessConnection& connection = process.connection(i);
        const CAudioProcessBase* destination = connection.destination;
        const CAudioProcessPort* port = destination->findPort(connection.destinationPort);
        // A second link on the port would meet the source's in one, and a
        // delay line would start over on the new link.
        if (connection.sourcePort != 0 || !port || destination->hasDelayItems())
            return false;
        int32_t active = 0;
        for (const CAudioProcessLink* link : port->links)
            active += link->active ? 1 : 0;
        if (active != 1)
            return false;
    }
    return true;
}

void CAudioProcess::keepRunning(bool everyChild)
{
    for (CAudioProcessChild* child : m_childOrder)
        if (everyChild || isChildBypassed(child))
            child->skipWanted = false;
}

// ---- topology ------------------------------------------------------------------------

// A child whose process cannot be made is from then on left out like a
// bypassed one, and the links are worked out again without it; every round
// but the last leaves out one more child.
void CAudioProcess::rebuildTopology()
{
    // A bypassed child goes as in a rebuild without skips.
    keepRunning(false);
    for (int32_t round = 0; round <= m_childOrder.count() + 1; ++round) {
        m_creationFailed = false;
        m_skipBlocked = false;
        beginLinkPass();
        collectWantedLinks();
        pruneUnfedChildren();
        applyChildLinks();
        if (m_skipBlocked) {
            keepRunning(true);
            continue;
        }
        if (!m_creationFailed)
            break;
    }
    orderLiveChildren();
    m_soleTerminal = findSoleTerminal();
    m_idleFeed.clear();
    m_watchesSkips = false;
    for (const CAudioProcessChild* child : m_childOrder)
        if (child->process && child->process->mayPassInputThrough())
            m_watchesSkips = true;
    // The children just wired are quiet only after a step: they are looked at then.
    m_skipReviewDue = m_watchesSkips;
    m_collector = environment() ? environment()->collector : nullptr;
}

// One live child, fed on port 0 by the composite's port 0 and nothing else,
// its port 0 the composite's only output.
CAudioProcessTerminalBase* CAudioProcess::findSoleTerminal() const
{
    if (m_runOrder.count() != 1 || m_outputLinks.count() != 1)
        return nullptr;
    const CAudioProcessChildLink& out = m_outputLinks[0];
    const CAudioProcessChild* child = out.source;
    if (!child || child->process != m_runOrder[0] || out.sourcePort != 0 || out.destinationPort != 0 ||
        child->inLinks.count() != 1)
        return nullptr;
    const CAudioProcessChildLink& in = child->inLinks[0];
    if (in.source || in.sourcePort != 0 || in.destinationPort != 0)
        return nullptr;
    return dynamic_cast<CAudioProcessTerminalBase*>(child->process);
}

void CAudioProcess::beginLinkPass()
{
    // A skipped child's links were not applied.
    auto begin = [](LinkList& list, bool applied) {
        for (CAudioProcessChildLink& link : list) {
            link.previouslyWanted = applied ? link.wanted : 0;
            link.wanted = 0;
        }
    };
    for (CAudioProcessChild* child : m_childOrder)
        begin(child->inLinks, !child->skipped);
    begin(m_outputLinks, true);
}

CAudioProcess::LinkList& CAudioProcess::linksInto(CAudioProcessChild* destination)
{
    return destination ? destination->inLinks : m_outputLinks;
}

void CAudioProcess::wantLink(CAudioProcessChild* source, int32_t sourcePort, CAudioProcessChild* destination,
                             int32_t destinationPort)
{
    LinkList& list = linksInto(destination);
    for (CAudioProcessChildLink& link : list)
        if (link.source == source && link.sourcePort == sourcePort && link.destinationPort == destinationPort) {
            ++link.wanted;
            return;
        }
    list.add(CAudioProcessChildLink{source, sourcePort, destinationPort, 1, 0});
}

bool CAudioProcess::isStateActive(int32_t id) const
{
    auto* node = m_bypassStateById.find(id);
    return node && node->value->isActive(elementIndex());
}

bool CAudioProcess::isChildBypassed(const CAudioProcessChild* child) const
{
    return child->failed || isStateActive(child->definition->bypassStateId());
}

bool CAudioProcess::isLinkBypassed(const CAudioProcessLinkDef& link) const
{
    for (int32_t id : link.bypassStateIds())
        if (isStateActive(id))
            return true;
    return false;
}

CAudioProcessChild* CAudioProcess::findLiveChild(const CString& name) const
{
    auto* node = m_childrenByName.find(name);
    if (!node || isChildBypassed(node->value))
        return nullptr;
    return node->value;
}

void CAudioProcess::collectWantedLinks()
{
    if (m_compositeDef->isAutoLinks())
        wantAutoChain();
    if (const CArray<CAudioProcessLinkDef*>* links = m_compositeDef->linksOfState(kActiveLinkState)) {
        wantExplicitLinks(*links, true);
        wantExplicitLinks(*links, false);
    }
}

void CAudioProcess::wantAutoChain()
{
    CAudioProcessChild* previous = nullptr;
    for (CAudioProcessChild* member : m_childOrder) {
        if (member->definition->isOutOfOrder() || isChildBypassed(member))
            continue;
        if (!previous)
            wantLink(nullptr, 0, member, 0);
        else if (member->isWiredAround() || !previous->isWiredAround())
            wantLink(previous, 0, member, 0);
        else
            addNodeSources(previous, member, 0, 0);
        previous = member;
    }
    if (!previous)
        return;
    if (previous->isWiredAround())
        addNodeSources(previous, nullptr, 0, 0);
    else
        wantLink(previous, 0, nullptr, 0);
}

void CAudioProcess::wantExplicitLinks(const CArray<CAudioProcessLinkDef*>& links, bool intoNodes)
{
    for (const CAudioProcessLinkDef* link : links) {
        if (isLinkBypassed(*link))
            continue;
        const bool fromInput = isWildcard(link->srcName());
        const bool toOutput = isWildcard(link->dstName());
        CAudioProcessChild* source = fromInput ? nullptr : findLiveChild(link->srcName());
        CAudioProcessChild* destination = toOutput ? nullptr : findLiveChild(link->dstName());
        if ((!fromInput && !source) || (!toOutput && !destination))
            continue;
        const bool intoNode = destination && destination->isWiredAround();
        if (intoNode != intoNodes || (fromInput && toOutput))
            continue;
        if (source && source->isWiredAround() && !intoNode)
            addNodeSources(source, destination, link->dstPort(), 0);
        else
            wantLink(source, link->srcPort(), destination, link->dstPort());
    }
}

void CAudioProcess::addNodeSources(const CAudioProcessChild* node, CAudioProcessChild* destination,
                                   int32_t destinationPort, int32_t depth)
{
    // Nodes feeding nodes in a circle would resolve without end; no path
    // through distinct nodes is longer than the number of children.
    if (depth > m_childOrder.count())
        return;
    // Wanting a link can grow a list; a node is never its own destination
    // here, but its list is walked by index all the same.
    for (int32_t i = 0; i < node->inLinks.count(); ++i) {
        const CAudioProcessChildLink link = node->inLinks[i];
        if (link.wanted <= 0)
            continue;
        if (link.source && link.source->isWiredAround())
            addNodeSources(link.source, destination, destinationPort, depth + 1);
        else if (link.source || destination)
            wantLink(link.source, 0, destination, destinationPort);
        else if (!node->isNode)
            m_skipBlocked = true;
    }
}

void CAudioProcess::pruneUnfedChildren()
{
    for (CAudioProcessChild* child : m_childOrder) {
        if (child->inLinks.isEmpty())
            continue;
        const CAudioProcessChildLink* feed = nullptr;
        for (const CAudioProcessChildLink& link : child->inLinks)
            if (link.destinationPort == 0 && link.wanted >= 1) {
                feed = &link;
                break;
            }
        if (feed && reachesInput(*feed))
            continue;
        for (CAudioProcessChildLink& link : child->inLinks)
            link.wanted = 0;
    }
}

// The first wanted port-0 link of each source, followed back. A walk longer
// than there are children has gone round a cycle, which never reaches the input.
bool CAudioProcess::reachesInput(const CAudioProcessChildLink& start) const
{
    const CAudioProcessChildLink* link = &start;
    for (int32_t steps = 0; steps <= m_childOrder.count(); ++steps) {
        if (!link->source)
            return true;
        const CAudioProcessChildLink* next = nullptr;
        for (const CAudioProcessChildLink& in : link->source->inLinks)
            if (in.destinationPort == 0 && in.wanted >= 1) {
                next = &in;
                break;
            }
        if (!next)
            return false;
        link = next;
    }
    return false;
}

// A child wired around from now on keeps a live reference of its own, taken
// before its links go; one that runs again gives it back once they are made,
// its time first set to its feed's (feedTime), so that its new links take it
// as no gap.
void CAudioProcess::applyChildLinks()
{
    for (CAudioProcessChild* child : m_childOrder) {
        if (child->skipWanted && !child->skipped)
            takeLiveReference(child);
        if (!child->skipWanted && child->skipped && child->process)
            child->process->setProcessTime(feedTime(*child));
    }
    for (auto it = m_childrenByName.begin(); it != m_childrenByName.end(); ++it) {
        CAudioProcessChild* child = it->value;
        if (child->skipWanted)
            unwireInto(child->inLinks, child);
        else if (!child->isNode)
            applyLinkList(child->inLinks, child);
    }
    applyLinkList(m_outputLinks, nullptr);
    for (CAudioProcessChild* child : m_childOrder) {
        const bool resumes = !child->skipWanted && child->skipped;
        child->skipped = child->skipWanted;
        if (resumes)
            dropLiveReference(child);
    }
}

// What a child's time would be had it stepped all along: that of the process
// that feeds its port 0 (through skipped children), which stepped the same
// pieces, else the composite's own. Added up from the same pieces, the two
// times are the same bits; the composite's, from its own steps, may not be.
double CAudioProcess::feedTime(const CAudioProcessChild& child) const
{
    const CAudioProcessChild* feed = &child;
    for (int32_t depth = 0; feed && depth <= m_childOrder.count(); ++depth) {
        const CAudioProcessChild* source = nullptr;
        for (const CAudioProcessChildLink& link : feed->inLinks)
            if (link.destinationPort == 0 && link.wanted > 0) {
                source = link.source;
                break;
            }
        if (!source)
            break;
        if (!source->skipped && source->process)
            return source->process->processTime();
        feed = source;
    }
    return processTime();
}

void CAudioProcess::unwireInto(LinkList& list, CAudioProcessChild* destination)
{
    for (const CAudioProcessChildLink& link : list) {
        if (link.previouslyWanted <= 0)
            continue;
        unwire(link, destination);
        if (link.source)
            dropLiveReference(link.source);
        dropLiveReference(destination);
    }
}

void CAudioProcess::applyLinkList(LinkList& list, CAudioProcessChild* destination)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < list.count(); ++i) {
        const CAudioProcessChildLink link = list[i];
        if (link.wanted == 0 && link.previouslyWanted > 0) {
            unwire(link, destination);
            if (link.source)
                dropLiveReference(link.source);
            dropLiveReference(destination);
        }
        if (link.wanted > 0)
            list[kept++] = link;
    }
    list.resize(kept);
    for (int32_t i = 0; i < list.count(); ++i) {
        const CAudioProcessChildLink link = list[i];
        if (link.previouslyWanted >= 1)
            continue;
        takeLiveReference(destination);
        if (link.source)
            takeLiveReference(link.source);
        wire(link, destination);
    }
}

// A child without a process (its creation failed) has nothing to wire.
void CAudioProcess::unwire(const CAudioProcessChildLink& link, CAudioProcessChild* destination)
{
    CAudioProcessBase* source = link.source ? link.source->process : nullptr;
    CAudioProcessBase* target = destination ? destination->process : nullptr;
    if (link.source && destination) {
        if (source && target)
            source->disconnect(target, link.destinationPort, link.sourcePort);
    } else if (link.source) {
        if (source)
            removeChild(source);
    } else if (target) {
        unlinkOutput(link.sourcePort, target, link.destinationPort);
    }
}

void CAudioProcess::wire(const CAudioProcessChildLink& link, CAudioProcessChild* destination)
{
    CAudioProcessBase* source = link.source ? link.source->process : nullptr;
    CAudioProcessBase* target = destination ? destination->process : nullptr;
    CError* error = nullptr;
    if (link.source && destination) {
        if (source && target)
            error = source->connect(target, link.destinationPort, link.sourcePort);
    } else if (link.source) {
        if (source)
            error = addChild(source);
    } else if (target) {
        error = linkOutput(link.sourcePort, target, link.destinationPort);
    }
    CError::logAndDelete(error);
}

void CAudioProcess::takeLiveReference(CAudioProcessChild* child)
{
    bool inserted = false;
    auto* node = m_live.findOrInsert(child ? child->position : kCompositeKey, &inserted);
    if (!node)
        return;
    ++node->value;
    if (inserted && child)
        createChildProcess(*child);
}

void CAudioProcess::dropLiveReference(CAudioProcessChild* child)
{
    auto* node = m_live.find(child ? child->position : kCompositeKey);
    if (!node || --node->value > 0)
        return;
    m_live.erase(node);
    if (child && child->process) {
        child->process->disconnectAll();
        delete child->process;
        child->process = nullptr;
    }
}

// A process whose init failed is in no state to run: it is neither wired nor
// run, and the child counts as bypassed (the rebuild rewires around it).
void CAudioProcess::createChildProcess(CAudioProcessChild& child)
{
    if (!CAudioProcessDefBase::dropFailedProcess(
            child.definition->createProcess(&child.process, child.path, environment(), processTime(), groupIndex(),
                                            elementIndex(), false, isGroupBound(), false),
            child.process))
        return;
    child.failed = true;
    m_creationFailed = true;
}

void CAudioProcess::orderLiveChildren()
{
    m_runOrder.clear();
    for (CAudioProcessChild* child : m_childOrder)
        child->placed = false;
    bool compositePlaced = false;
    auto isUnplacedSource = [](const LinkList& list) {
        for (const CAudioProcessChildLink& link : list)
            if (link.source && !link.source->placed)
                return true;
        return false;
    };
    int32_t placed = 0;
    for (bool progress = true; progress;) {
        progress = false;
        for (auto it = m_live.begin(); it != m_live.end(); ++it) {
            if (it->key == kCompositeKey) {
                if (compositePlaced || isUnplacedSource(m_outputLinks))
                    continue;
                compositePlaced = true;
            } else {
                CAudioProcessChild* child = m_childOrder[it->key];
                // A skipped child does not run: nothing waits for it.
                if (child->placed || (!child->skipped && isUnplacedSource(child->inLinks)))
                    continue;
                child->placed = true;
                if (child->process && !child->skipped)
                    m_runOrder.add(child->process);
            }
            ++placed;
            progress = true;
        }
    }
    if (placed < m_live.count())
        writeLogLine(CString("process seq err"));
}

} // namespace zul
