/*
 * Carries out what audio processes share: wiring outputs to other processes' input ports, pushing
 * chunks to those outputs, subscribing to parameters and pooling timed flags. A connection of a
 * process with ports of its own gets a link in the destination's port and a queue at the same
 * index of m_outputQueues, which the emit methods push to. A process without them hands its
 * connections to its children or, while it has none, forwards its port 0 to the destinations.
 * Changes to forwards end in a rebuild of the null-ended forward list, since that list holds
 * addresses inside the ports. The destructor gives back subscriptions, renames, blocks and the
 * clock.
 */
#include "Audio/Processes/CAudioProcessBase.h"

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Params/CAudioEnv.h"
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamSubscriber.h"
#include "Audio/Processes/CAudioGraphArena.h"
#include "Audio/Processes/CAudioProcessChunkQueue.h"
#include "Audio/Processes/CAudioProcessChunkRing.h"
#include "Audio/Processes/CAudioProcessDelayItem.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"
#include "Audio/Processes/CAudioProcessHotLines.h"
#include "Audio/Processes/CAudioProcessLink.h"
#include "Audio/Processes/CAudioProcessParamRef.h"
#include "Audio/Processes/CAudioProcessPort.h"
#include "Core/CError.h"

#include <cmath>

namespace zul {

namespace {

// Process times closer than this are the same time.
constexpr double kTimeEpsilon = 2.220446049250313e-16;

// Errors raised before a name is set still need a context, so a null name becomes an empty string.
CString contextOf(const CString* fullName)
{
    return fullName ? *fullName : CString();
}

} // namespace

// Neither allocation is fatal here. Without output channels the object still stands with a channel
// count of 0, and addOutputChannel reports the lack of memory.
CAudioProcessBase::CAudioProcessBase()
    : m_clock(CAudioProcessClock::take()), m_outputChannels(static_cast<CAudioProcessChannel*>(
                                               allocBlock(kMaxOutputChannels * sizeof(CAudioProcessChannel))))
{
    // The clock inside the object stands in when take yields none, so m_clock is never null after
    // construction. The destructor compares against its address to tell which kind it has.
    if (!m_clock)
        m_clock = &m_ownClock;
    if (m_outputChannels)
        for (int32_t i = 0; i < kMaxOutputChannels; ++i)
            m_outputChannels[i].clear();
    m_delayItems.add(nullptr);
}

CAudioProcessBase::~CAudioProcessBase()
{
    // The owner's list moves on to the next node before the current one is removed, so nothing is
    // read from a node after its subscriber is gone.
    while (CAudioParamSubscriber* node = m_subscriptions) {
        m_subscriptions = node->nextOfOwner;
        node->param->removeSubscriber(node);
    }
    // The collector is told of the kept paths while the strings still exist; m_renames is cleared
    // further down.
    if (m_environment && m_environment->collector)
        for (CString* path : m_renames)
            m_environment->collector->releaseRename(*path);
    while (KeyWordBlock* block = m_keyWordBlocks) {
        m_keyWordBlocks = block->previous;
        freeBlock(block);
    }
    releaseTimedFlagPool();
    m_bindings.clear();
    m_renames.clear();
    m_ports.clear();
    m_events.clear();
    freeBlock(m_outputChannels);
    // Only a clock obtained from take goes back through give; the object's own one dies with it.
    if (m_clock != &m_ownClock)
        CAudioProcessClock::give(m_clock);
}

// Queued and free flags live in the same blocks, so the head, tail and free pointers are all reset
// together with the blocks. Any left over would point into freed memory.
void CAudioProcessBase::releaseTimedFlagPool()
{
    while (TimedFlagBlock* block = m_timedFlagBlocks) {
        m_timedFlagBlocks = block->previous;
        freeBlock(block);
    }
    m_timedFlagBlockCount = 0;
    m_freeTimedFlags = m_timedFlagHead = m_timedFlagTail = nullptr;
}

CError* CAudioProcessBase::init()
{
    return nullptr;
}

void CAudioProcessBase::prepare() {}

void CAudioProcessBase::processBlock() {}

void CAudioProcessBase::bindParams() {}

// A null environment clears the audio environment but leaves m_context as it was; so does an
// environment that has no context. Arena lookup, graph-change notes and subscriptions read
// m_environment afterwards.
void CAudioProcessBase::setEnvironment(CAudioProcessEnvironment* environment)
{
    m_environment = environment;
    m_audioEnv = environment ? environment->audioEnv : nullptr;
    if (environment && environment->context)
        m_context = environment->context;
}

// The group-0 and element-0 flags are copied into parameter references and bindings when those are
// made, so they have to be set before subscribeParam and addBinding; a later change does not reach
// existing ones.
void CAudioProcessBase::setDefinition(const CAudioProcessDefBase* definition, bool isWeightedInput, bool isGroup0,
                                      bool isElement0)
{
    m_definition = definition;
    m_isWeightedInput = isWeightedInput;
    m_defIsGroup0 = isGroup0;
    m_defIsElement0 = isElement0;
}

void CAudioProcessBase::setCreationFlags(bool useAllParamGroups, bool groupBound, bool useAllParamElements,
                                         bool useTimeShift)
{
    m_useAllParamGroups = useAllParamGroups;
    m_groupBound = groupBound;
    m_useAllParamElements = useAllParamElements;
    m_useTimeShift = useTimeShift;
}

void CAudioProcessBase::setIndices(int32_t groupIndex, bool forcePlain, int32_t elementIndex)
{
    m_groupIndex = groupIndex;
    m_forcePlain = forcePlain;
    m_elementIndex = elementIndex;
}

// ---- ports and links ---------------------------------------------------------

CAudioProcessPort* CAudioProcessBase::findPort(int32_t number) const
{
    for (CAudioProcessPort* port : m_ports)
        if (port->number == number)
            return port;
    return nullptr;
}

// Finds the port of that number or makes it, so callers can name a port that nothing has used yet.
// Returns null if the record cannot be added. Port 0 is also kept as m_mainPort, and a new port
// invalidates the cached view of the inputs.
CAudioProcessPort* CAudioProcessBase::portRecord(int32_t number)
{
    if (CAudioProcessPort* port = findPort(number))
        return port;
    const CAudioGraphArena::Scope arena(graphArena());
    CAudioProcessPort* port = m_ports.add(CAudioProcessPort::make(number));
    if (!port)
        return nullptr;
    port->sourceSlots.resize(1);
    port->sourceSlots.clear();
    if (number == 0)
        m_mainPort = port;
    m_inputCacheValid = false;
    return port;
}

// Counts, on the destination, a link whose two ends stand at different process times. The bound is
// absolute: it equals the spacing of doubles between 1 and 2, so from 1 upwards two unequal times
// always count, while clocks at 1.5 and 1.5 give 0 and do not.
void CAudioProcessBase::noteTimeDifference(CAudioProcessBase* destination, double difference)
{
    if (std::fabs(difference) >= kTimeEpsilon)
        ++destination->m_discontinuityCount;
}

// With no environment the arena current at the time of the call is used, so records can be made
// before an environment is set.
CAudioGraphArena* CAudioProcessBase::graphArena() const
{
    return m_environment ? m_environment->arenaOrCurrent() : CAudioGraphArena::current();
}

void CAudioProcessBase::noteGraphChange()
{
    if (m_environment)
        m_environment->noteGraphChange();
}

// Makes the receiving half of a connection: the link belongs to the destination's port and is
// created in the destination's arena, whichever process asks for it. Null means that the port or
// the link could not be made, and callers must then undo their own half.
CAudioProcessLink* CAudioProcessBase::newLink(CAudioProcessBase* destination, int32_t destinationPort,
                                              int32_t sourcePort, double difference)
{
    CAudioProcessPort* port = destination->portRecord(destinationPort);
    if (!port)
        return nullptr;
    // The destination's context comes first; the source's serves only while the destination has
    // none.
    CTRVEKContext* context = destination->m_context ? destination->m_context : m_context;
    // The link, its first queue and ring, beside the rest of the instance's records.
    const CAudioGraphArena::Scope arena(destination->graphArena());
    CAudioProcessLink* link =
        port->links.add(new CAudioProcessLink(context, sourcePort, difference, &port->changeCount));
    if (!link)
        return nullptr;
    // A new link alters what the destination's step has to read, so its cached inputs are
    // invalidated and the graph change is noted along with the port's activation.
    port->active = true;
    destination->m_inputCacheValid = false;
    destination->noteGraphChange();
    return link;
}

// A connection is identified by destination, destination port and source port together. The same
// triple can be present twice, as connect does not look for it; the first one found is then used.
int32_t CAudioProcessBase::findConnection(const CAudioProcessBase* destination, int32_t destinationPort,
                                          int32_t sourcePort) const
{
    for (int32_t i = 0; i < m_connections.count(); ++i) {
        const CAudioProcessConnection& c = m_connections[i];
        if (c.destination == destination && c.destinationPort == destinationPort && c.sourcePort == sourcePort)
            return i;
    }
    return -1;
}

// Records the connection first and wires it second, so that addChild and removeChild can later
// replay it; a failed wiring takes the record out again. The new index is shared by m_connections
// and m_outputQueues, and the two must stay in step because emitting goes by index alone.
CError* CAudioProcessBase::connect(CAudioProcessBase* destination, int32_t destinationPort, int32_t sourcePort)
{
    if (m_connections.count() >= kMaxConnections)
        return ZUL_ERROR(contextOf(m_fullName),
                         "@zulstr_CAudioProcessBase_connect_TooMany A process has at most %1 output connections",
                         CString::fromInt(kMaxConnections));
    const int32_t index = m_connections.count();
    if (!m_connections.add(CAudioProcessConnection{destination, destinationPort, sourcePort, nullptr}))
        return ZUL_ERROR(contextOf(m_fullName), "@zulstr_CAudioProcessBase_NoMemory Not enough memory");
    m_connectionCount = m_connections.count();
    // Without ports of its own the process has no link to record, so the connection's link stays
    // null. With children, each is connected to the destination in its place, and the loop makes
    // no further calls after the first error. With none, port 0 is forwarded and sourcePort plays
    // no part.
    if (!m_ownPorts) {
        CError* error = nullptr;
        if (m_children.isEmpty())
            error = linkOutput(0, destination, destinationPort);
        else
            for (CAudioProcessBase* child : m_children)
                if (!error)
                    error = child->connect(destination, destinationPort, sourcePort);
        if (error)
            removeConnectionAt(index);
        return ZUL_ERROR_PASS(error, contextOf(m_fullName));
    }
    // The sign is source time minus destination time: a source at 2.0 feeding a destination at 1.5
    // gives 0.5, which goes into the link and counts as a discontinuity.
    const double difference = m_clock->time - destination->m_clock->time;
    noteTimeDifference(destination, difference);
    CAudioProcessLink* link = newLink(destination, destinationPort, sourcePort, difference);
    if (!link) {
        removeConnectionAt(index);
        return ZUL_ERROR(contextOf(m_fullName), "@zulstr_CAudioProcessBase_NoMemory Not enough memory");
    }
    // The address of the link's queue list serves as the link's identity: deactivateLink finds the
    // link by it, and openOutputQueues opens further queues in it.
    m_connections[index].link = &link->queueList;
    const CAudioProcessChunkHead* channels[kMaxOutputChannels];
    for (int32_t i = 0; i < m_outputChannelCount; ++i)
        channels[i] = &m_outputChannels[i];
    m_outputQueues[index] =
        CAudioProcessLink::openQueue(link->queueList, m_outputSampleRate, channels, m_outputChannelCount);
    return nullptr;
}

// Marks the link inactive and frees nothing; its record stays in the port. Matching goes by the
// address of the queue list, because two links between the same pair of ports would otherwise look
// alike.
void CAudioProcessBase::deactivateLink(CAudioProcessBase* destination, int32_t destinationPort,
                                       const CAudioProcessQueueList* list)
{
    CAudioProcessPort* port = destination->findPort(destinationPort);
    if (!port)
        return;
    destination->noteGraphChange();
    for (CAudioProcessLink* link : port->links)
        if (&link->queueList == list)
            link->active = false;
}

// Closes the gap in both arrays so that queue i still belongs to connection i. Removing index 1 of
// three connections moves queue 2 to slot 1 and the empty slot 3 to slot 2. The last slot has no
// successor and is set to null.
void CAudioProcessBase::removeConnectionAt(int32_t index)
{
    m_connections.removeAt(index);
    m_connectionCount = m_connections.count();
    for (int32_t i = index; i < kMaxConnections - 1; ++i)
        m_outputQueues[i] = m_outputQueues[i + 1];
    m_outputQueues[kMaxConnections - 1] = nullptr;
}

// Undoes connect along the same three ways, chosen by the present state of m_ownPorts and the
// child list. The record goes last because its link pointer is needed for the deactivation. An
// unknown connection is ignored, and of two equal ones a single call removes one.
void CAudioProcessBase::disconnect(CAudioProcessBase* destination, int32_t destinationPort, int32_t sourcePort)
{
    const int32_t index = findConnection(destination, destinationPort, sourcePort);
    if (index < 0)
        return;
    if (m_ownPorts)
        deactivateLink(destination, destinationPort, m_connections[index].link);
    else if (m_children.isEmpty())
        unlinkOutput(0, destination, destinationPort);
    else
        for (CAudioProcessBase* child : m_children)
            child->disconnect(destination, destinationPort, sourcePort);
    removeConnectionAt(index);
}

// Opens a queue that matches the port's current channels at the clock's input rate. The result is
// stored in the forward itself; the forward triples hold the address of that field, so they see
// the new queue without a rebuild.
CAudioProcessChunkQueue* CAudioProcessBase::openForwardQueue(CAudioProcessForward& forward,
                                                             const CAudioProcessPort& port)
{
    const CAudioProcessChunkHead* channels[CAudioProcessPort::kMaxChannels];
    for (int32_t i = 0; i < port.channelCount; ++i)
        channels[i] = &port.channels[i];
    noteGraphChange();
    // The queue and its rings beside the rest of the instance's records.
    const CAudioGraphArena::Scope arena(graphArena());
    forward.currentQueue = CAudioProcessLink::openQueue(*forward.link, m_clock->inputRate, channels, port.channelCount);
    return forward.currentQueue;
}

// Feeds what arrives at one of this process's input ports straight to another process's port. When
// m_inputChangeCount is not 0, the forward starts with a null queue and none is opened here.
CError* CAudioProcessBase::linkOutput(int32_t ownPort, CAudioProcessBase* destination, int32_t destinationPort)
{
    CAudioProcessPort* port = portRecord(ownPort);
    if (!port)
        return ZUL_ERROR(contextOf(m_fullName), "@zulstr_CAudioProcessBase_NoMemory Not enough memory");
    if (port->forwardCount >= CAudioProcessPort::kMaxForwards)
        return ZUL_ERROR(contextOf(m_fullName),
                         "@zulstr_CAudioProcessBase_linkOutput_TooMany An input port forwards to at most %1 ports",
                         CString::fromInt(CAudioProcessPort::kMaxForwards));
    // The forward's room first, so that no link is made for a forward that cannot be kept.
    if (!port->forwards.reserve(port->forwardCount + 1))
        return ZUL_ERROR(contextOf(m_fullName), "@zulstr_CAudioProcessBase_NoMemory Not enough memory");
    // As in connect, the link starts with the offset between the two clocks; its source port is
    // always 0.
    const double difference = m_clock->time - destination->m_clock->time;
    CAudioProcessLink* link = newLink(destination, destinationPort, 0, difference);
    if (!link)
        return ZUL_ERROR(contextOf(m_fullName), "@zulstr_CAudioProcessBase_NoMemory Not enough memory");
    noteTimeDifference(destination, difference);
    // Room was made above: the add cannot fail.
    CAudioProcessForward& forward =
        *port->forwards.add(CAudioProcessForward{destination, destinationPort, &link->queueList, nullptr});
    port->forwardCount = port->forwards.count();
    port->active = true;
    // The forward triples always name every forward, so that a cached
    // step's consumeInputs passes on what the ports' forwards would.
    if (m_inputChangeCount == 0)
        openForwardQueue(forward, *port);
    // The triples point into the port's forward array, which grows by an entry here and may have
    // moved, so the old addresses cannot be kept.
    rebuildForwardList();
    return nullptr;
}

// Takes out the first forward that matches and stops, so equal forwards need a call each. The link
// is deactivated before the entry goes, since the entry holds its pointer, and the later entries
// shift down, which is why the triples are rebuilt.
void CAudioProcessBase::unlinkOutput(int32_t ownPort, CAudioProcessBase* destination, int32_t destinationPort)
{
    CAudioProcessPort* port = findPort(ownPort);
    if (!port)
        return;
    for (int32_t i = 0; i < port->forwardCount; ++i) {
        CAudioProcessForward& forward = port->forwards[i];
        if (forward.destination != destination || forward.destinationPort != destinationPort)
            continue;
        deactivateLink(destination, destinationPort, forward.link);
        port->forwards.removeAt(i);
        port->forwardCount = port->forwards.count();
        rebuildForwardList();
        return;
    }
}

// Connects the child to every destination the process already has. The first child also replaces
// the process's own forwards: each is unlinked before the child is connected, so a destination
// does not get the forwarded input as well as the child's output. Further children are added
// beside the first.
CError* CAudioProcessBase::addChild(CAudioProcessBase* child)
{
    if (!m_children.add(child))
        return ZUL_ERROR(contextOf(m_fullName), "@zulstr_CAudioProcessBase_NoMemory Not enough memory");
    const bool first = m_children.count() == 1;
    for (const CAudioProcessConnection& c : m_connections) {
        if (first)
            unlinkOutput(0, c.destination, c.destinationPort);
        if (CError* error = child->connect(c.destination, c.destinationPort, c.sourcePort))
            return ZUL_ERROR_PASS(error, contextOf(m_fullName));
    }
    return nullptr;
}

// Disconnects the child from the process's destinations. When the last child leaves, port 0 is
// forwarded to them again, so the connections are still served. The method returns no error, hence
// a failed forward is logged. A process that is not a child is ignored.
void CAudioProcessBase::removeChild(CAudioProcessBase* child)
{
    const int32_t index = m_children.indexOf(child);
    if (index < 0)
        return;
    for (const CAudioProcessConnection& c : m_connections)
        child->disconnect(c.destination, c.destinationPort, c.sourcePort);
    m_children.removeAt(index);
    if (m_children.isEmpty())
        for (const CAudioProcessConnection& c : m_connections)
            CError::logAndDelete(linkOutput(0, c.destination, c.destinationPort));
}

void CAudioProcessBase::disconnectAll()
{
    while (!m_connections.isEmpty()) {
        // A copy, not a reference: disconnect removes the entry from the array while its fields
        // are still in use. One entry goes per round, so the loop ends.
        const CAudioProcessConnection c = m_connections[0];
        disconnect(c.destination, c.destinationPort, c.sourcePort);
    }
    // The children are dropped only after the connections, because disconnect reaches the
    // children's links through this list. The forwards still left in the ports are those with no
    // connection behind them.
    m_children.clear();
    for (CAudioProcessPort* port : m_ports) {
        for (int32_t i = 0; i < port->forwardCount; ++i)
            deactivateLink(port->forwards[i].destination, port->forwards[i].destinationPort, port->forwards[i].link);
        port->forwards.clear();
        port->forwardCount = 0;
    }
    rebuildForwardList();
}

// Flattens the forwards of all ports into one list for the step. A triple holds the address of the
// forward's queue pointer, the port's chunk entries and the address of its channel count, so
// changes of queue or count show through.
void CAudioProcessBase::rebuildForwardList()
{
    m_forwardTriples.clear();
    for (CAudioProcessPort* port : m_ports)
        for (int32_t i = 0; i < port->forwardCount; ++i)
            m_forwardTriples.add(
                ForwardTriple{&port->forwards[i].currentQueue, port->currentChunks, &port->channelCount});
    // Taken before the closing null triple is added, after which the list is never empty. Two
    // forwards give three triples.
    m_hasForwards = !m_forwardTriples.isEmpty();
    m_forwardTriples.add(ForwardTriple{nullptr, nullptr, nullptr});
    notePassOn();
}

// Tells whether the step merely passes one link's chunks on to forwards. Both lists end with a
// null entry, so an active-link count of 2 means exactly one link, and 2 or more triples mean at
// least one forward. It depends on several members and has to be worked out again when one of them
// changes.
void CAudioProcessBase::notePassOn()
{
    // The forward triples' chunks are the one port's entries, which the
    // identity copy fills from the link's current chunks, ring by ring.
    m_passesOnQuietly = m_ports.count() == 1 && m_activeLinks.count() == 2 && m_identityCount >= 0 &&
                        m_forwardTriples.count() >= 2 && m_identityTarget == m_ports[0]->currentChunks;
}

// ---- output --------------------------------------------------------------------

CError* CAudioProcessBase::addOutputChannel(int32_t channelId, int32_t channelTag, int32_t latency)
{
    if (!m_outputChannels)
        return ZUL_ERROR(contextOf(m_fullName), "@zulstr_CAudioProcessBase_NoMemory Not enough memory");
    if (m_outputChannelCount >= kMaxOutputChannels)
        return ZUL_ERROR(contextOf(m_fullName),
                         "@zulstr_CAudioProcessBase_addOutputChannel_TooMany A process has at most %1 output channels",
                         CString::fromInt(kMaxOutputChannels));
    // Starts as the range test, ids 0 to kMaxChannelId being valid, and then also covers
    // duplicates, so both cases share one error. Ids must be unique because emitting finds a ring
    // by channel id.
    bool taken = channelId < 0 || channelId > CAudioProcessChunkQueue::kMaxChannelId;
    for (int32_t i = 0; i < m_outputChannelCount && !taken; ++i)
        taken = m_outputChannels[i].channelId == channelId;
    if (taken)
        return ZUL_ERROR(contextOf(m_fullName),
                         "@zulstr_CAudioProcessBase_addOutputChannel_BadId Channel id %1 is out of range or taken",
                         CString::fromInt(channelId));
    // The slot is counted and cleared before it is filled. Queues that are already open are not
    // touched; openOutputQueues opens new ones with the enlarged set.
    CAudioProcessChannel& channel = m_outputChannels[m_outputChannelCount++];
    channel.clear();
    channel.channelId = channelId;
    channel.channelTag = channelTag;
    channel.latency = latency;
    return nullptr;
}

// Gives each linked connection a new queue with the present channels and output rate, and points
// its slot at it, so later chunks go there. Connections served by children or forwards have a null
// link and are passed over.
void CAudioProcessBase::openOutputQueues()
{
    noteGraphChange();
    const CAudioGraphArena::Scope arena(graphArena());
    const CAudioProcessChunkHead* channels[kMaxOutputChannels];
    for (int32_t i = 0; i < m_outputChannelCount; ++i)
        channels[i] = &m_outputChannels[i];
    for (int32_t i = 0; i < m_connections.count(); ++i)
        if (m_connections[i].link)
            m_outputQueues[i] = CAudioProcessLink::openQueue(*m_connections[i].link, m_outputSampleRate, channels,
                                                             m_outputChannelCount);
}

// Sends a chunk and leaves the caller's reference with the caller: the ring gets one of its own,
// added before the push. A connection without a queue, or without a ring for this channel, gets
// nothing.
void CAudioProcessBase::emitChunk(int32_t channelId, int32_t handle, int32_t count)
{
    // As emitOwnedChunk: the one connection of most outputs without the loop.
    if (m_connectionCount != 1) {
        emitChunkToEach(channelId, handle, count);
        return;
    }
    CAudioProcessChunkQueue* queue = m_outputQueues[0];
    if (CAudioProcessChunkRing* ring = queue ? queue->ringOf(channelId) : nullptr) {
        m_context->addRef(handle);
        ring->push(*m_context, handle, count);
    }
}

void CAudioProcessBase::emitChunkToEach(int32_t channelId, int32_t handle, int32_t count)
{
    for (int32_t i = 0; i < m_connections.count(); ++i) {
        CAudioProcessChunkQueue* queue = m_outputQueues[i];
        CAudioProcessChunkRing* ring = queue ? queue->ringOf(channelId) : nullptr;
        if (!ring)
            continue;
        m_context->addRef(handle);
        ring->push(*m_context, handle, count);
    }
}

// Sends a chunk and gives the caller's reference away with it, so the caller must not release the
// handle afterwards. If no ring takes it, the reference is released here; otherwise the slot would
// stay occupied.
void CAudioProcessBase::emitOwnedChunk(int32_t channelId, int32_t handle, int32_t count)
{
    // Most outputs have one connection: the loop (and the registers it
    // saves) stays out of their way, every step of every module comes here.
    if (m_connectionCount != 1) {
        emitOwnedChunkToEach(channelId, handle, count);
        return;
    }
    CAudioProcessChunkQueue* queue = m_outputQueues[0];
    if (CAudioProcessChunkRing* ring = queue ? queue->ringOf(channelId) : nullptr)
        ring->push(*m_context, handle, count);
    else
        m_context->releaseSlot(handle);
}

void CAudioProcessBase::emitOwnedChunkToEach(int32_t channelId, int32_t handle, int32_t count)
{
    // The push runs one ring behind the search, so that the last ring found gets the caller's
    // reference and only the earlier ones need a new one. Three rings take two added references
    // and three pushes; a single ring takes none. Handing over the caller's reference last also
    // keeps the chunk alive during the earlier pushes.
    CAudioProcessChunkRing* held = nullptr;
    for (int32_t i = 0; i < m_connections.count(); ++i) {
        CAudioProcessChunkQueue* queue = m_outputQueues[i];
        CAudioProcessChunkRing* ring = queue ? queue->ringOf(channelId) : nullptr;
        if (!ring)
            continue;
        if (held) {
            m_context->addRef(handle);
            held->push(*m_context, handle, count);
        }
        held = ring;
    }
    if (held)
        held->push(*m_context, handle, count);
    else
        m_context->releaseSlot(handle);
}

// ---- parameters ------------------------------------------------------------------

bool CAudioProcessBase::subscribeParam(const CString& path, CAudioProcessParamRef& ref, bool everyElement,
                                       bool everyGroup)
{
    // Parameters come through the environment's collector, so subscribing fails until an
    // environment with one is set.
    CAudioParamCollector* collector = m_environment ? m_environment->collector : nullptr;
    if (!collector)
        return false;
    ref.param = collector->getRemappedParam(path);
    ref.isGroup0 = m_defIsGroup0;
    ref.isElement0 = m_defIsElement0;
    // A filter of -1 lets every group through. With group index 3 the filter is 3, unless the
    // caller asks for every group or the definition is bound to group 0; elements work the same
    // way.
    const int32_t groupFilter = everyGroup || m_defIsGroup0 ? -1 : m_groupIndex;
    const int32_t elementFilter = everyElement || m_defIsElement0 ? -1 : m_elementIndex;
    // The collector is handed the addresses of the event list, the reference's storage and the
    // timed-work flag. The reference must therefore stay in place until the subscription is
    // removed, which the destructor does through the list extended below.
    CAudioParamSubscriber* node =
        collector->subscribe(ref.param, &m_events, &ref.storage, &m_timedWork, groupFilter, elementFilter);
    if (!node)
        return false;
    node->nextOfOwner = m_subscriptions;
    m_subscriptions = node;
    return true;
}

// Uses the flags stored in the reference when it was subscribed. For group index 3 and element
// index 2, a reference with isElement0 set reads group 3, element 0.
double CAudioProcessBase::getBoundParamValue(const CAudioProcessParamRef& ref, double defaultValue) const
{
    return ref.valueAt(ref.isGroup0 ? 0 : m_groupIndex, ref.isElement0 ? 0 : m_elementIndex, defaultValue);
}

// One binding per key: a second call with the same key overwrites the parameter, change flags and
// group flags of the first. Null means that no node could be made.
CAudioProcessParamBinding* CAudioProcessBase::addBinding(const void* key, CAudioParam* param, uint32_t* changeFlags)
{
    auto* node = m_bindings.findOrInsert(key);
    if (!node)
        return nullptr;
    node->value.param = param;
    node->value.changeFlags = changeFlags;
    node->value.isGroup0 = m_defIsGroup0;
    node->value.isElement0 = m_defIsElement0;
    return &node->value;
}

CAudioProcessParamBinding* CAudioProcessBase::findBinding(const void* key) const
{
    auto* node = m_bindings.find(key);
    return node ? &node->value : nullptr;
}

// Hands out words one after another from chained blocks, which never move, so a word's address
// holds until the destructor frees the blocks. If a block held 8 words, the ninth call would find
// 8 handed out, compute block 1, allocate it and return its word 0. Null means that the block
// limit is reached or memory ran out; neither uses up a word.
uint32_t* CAudioProcessBase::takeKeyWord()
{
    const int32_t block = m_keyWordsHandedOut / kKeyWordBlock;
    if (block >= kMaxKeyWordBlocks)
        return nullptr;
    // Words are handed out in order: block is the newest one or the next.
    if (block == m_keyWordBlockCount) {
        auto* words = static_cast<KeyWordBlock*>(allocBlock(sizeof(KeyWordBlock)));
        if (!words)
            return nullptr;
        words->previous = m_keyWordBlocks;
        m_keyWordBlocks = words;
        ++m_keyWordBlockCount;
    }
    return &m_keyWordBlocks->words[m_keyWordsHandedOut++ % kKeyWordBlock];
}

// Keeps its own copy of the path so that the destructor can release the rename with the collector.
void CAudioProcessBase::keepRename(const CString& path)
{
    m_renames.add(new CString(path));
}

// Appends a flag to the queue in the order of the calls; the times are not sorted here, and the
// flag pointer must stay valid while queued. Items come from a free list that grows by a block
// when empty. False means that the block limit is reached or memory ran out, and nothing was
// queued.
bool CAudioProcessBase::addTimedFlag(double time, bool* flag)
{
    if (!m_freeTimedFlags) {
        if (m_timedFlagBlockCount >= kMaxTimedFlagBlocks)
            return false;
        auto* block = static_cast<TimedFlagBlock*>(allocBlock(sizeof(TimedFlagBlock)));
        if (!block)
            return false;
        block->previous = m_timedFlagBlocks;
        m_timedFlagBlocks = block;
        ++m_timedFlagBlockCount;
        CAudioProcessTimedFlag* flags = block->flags;
        // Chains the new block's items into a free list: each points to the one after it and the
        // last to null.
        for (int32_t i = 0; i < kTimedFlagBlock; ++i)
            flags[i].next = i + 1 < kTimedFlagBlock ? &flags[i + 1] : nullptr;
        m_freeTimedFlags = flags;
    }
    CAudioProcessTimedFlag* item = m_freeTimedFlags;
    m_freeTimedFlags = item->next;
    item->time = time;
    item->flag = flag;
    item->next = nullptr;
    if (m_timedFlagTail)
        m_timedFlagTail->next = item;
    else
        m_timedFlagHead = item;
    m_timedFlagTail = item;
    m_timedWork = true;
    return true;
}

void CAudioProcessBase::dropTimedFlags()
{
    // The whole queue is put in front of the free list by two pointer changes, whatever its
    // length: with A and B queued and C free, the free list becomes A, B, C. No flag is written
    // and no block is freed.
    if (m_timedFlagTail) {
        m_timedFlagTail->next = m_freeTimedFlags;
        m_freeTimedFlags = m_timedFlagHead;
    }
    m_timedFlagHead = nullptr;
    m_timedFlagTail = nullptr;
    // Waiting parameter events are timed work too, so the mark is cleared only when there are
    // none.
    m_timedWork = !m_events.isEmpty();
}

namespace {

// A queue's object and, of its first rings, each ring and its current records.
void collectQueueLines(CAudioProcessHotLines& lines, const CAudioProcessChunkQueue* queue)
{
    // Bounds the lines spent on a queue with many channels; rings past the fourth are left out.
    constexpr int32_t kRingsListed = 4;
    if (!queue)
        return;
    lines.add(queue);
    for (int32_t r = 0; r < queue->ringCount && r < kRingsListed; ++r) {
        const CAudioProcessChunkRing* ring = queue->ringAt(r);
        if (!ring)
            continue;
        lines.add(ring);
        lines.add(ring->read);
        lines.add(ring->write);
    }
}

} // namespace

// Adds the object's leading cache lines by address: 3 gives the offsets 0, 1 and 2 times
// kCacheLine. The count must not reach past the actual object, so it is for the caller to choose.
void CAudioProcessBase::collectHeadLines(CAudioProcessHotLines& lines, int32_t headLines) const
{
    const char* self = reinterpret_cast<const char*>(this);
    for (int32_t k = 0; k < headLines; ++k)
        lines.add(self + k * kCacheLine);
}

// The lists the step walks where they outgrew their room in the process (each
// a small pool block, read down a pointer), and every further link's record,
// which consumeInputs reads to consume it.
void CAudioProcessBase::collectListLines(CAudioProcessHotLines& lines) const
{
    // A list that still fits inline lies within the process object itself; only one that moved to
    // a block of its own has an address to add.
    if (!m_activeLinks.isInline())
        lines.add(m_activeLinks.data());
    if (!m_forwardTriples.isInline())
        lines.add(m_forwardTriples.data());
    if (!m_slotPairs.isInline())
        lines.add(m_slotPairs.data());
    // The active links end with a null entry.
    if (m_activeLinks.count() > 1)
        for (CAudioProcessLink* const* link = m_activeLinks.data() + 1; *link; ++link)
            lines.add(reinterpret_cast<const char*>(*link) + kCacheLine);
}

void CAudioProcessBase::collectHotLines(CAudioProcessHotLines& lines) const
{
    collectBaseLines(lines, kHeadLines);
}

void CAudioProcessBase::collectBaseLines(CAudioProcessHotLines& lines, int32_t headLines) const
{
    // Limits the output queues listed, as kRingsListed does for rings. The port's record is added
    // only when there is exactly one port.
    constexpr int32_t kQueuesListed = 4;
    collectHeadLines(lines, headLines);
    if (m_ports.count() == 1)
        lines.add(m_ports[0]);
    for (int32_t c = 0; c < m_connectionCount && c < kQueuesListed; ++c)
        collectQueueLines(lines, m_outputQueues[c]);
    collectListLines(lines);
    // The list can be empty or hold just its closing null, and both mean that no link is active.
    // This handles the first link and its first queue; collectListLines has already added the
    // records of the others.
    const CAudioProcessLink* link = m_activeLinks.isEmpty() ? nullptr : m_activeLinks.data()[0];
    if (!link)
        return;
    // Of the link's record its second line: its step never reads the first.
    lines.add(reinterpret_cast<const char*>(link) + kCacheLine);
    collectQueueLines(lines, link->queueList.first());
}

} // namespace zul
