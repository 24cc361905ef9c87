// The processing step of CAudioProcessBase: reading, mixing, aligning and
// consuming the input, and applying due parameter events.

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Params/CAudioParamEvent.h"
#include "Audio/Processes/CAudioProcessBase.h"
#include "Audio/Processes/CAudioProcessChunkQueue.h"
#include "Audio/Processes/CAudioProcessChunkRing.h"
#include "Audio/Processes/CAudioProcessDelayItem.h"
#include "Audio/Processes/CAudioProcessLink.h"
#include "Audio/Processes/CAudioProcessPort.h"
#include "Core/ParamRounding.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

// Channel indices within one output port.
constexpr int32_t kPortChannels = 16;

// One piece of a gap: the samples from start on that are zeros (up to zeros),
// then the held first sample. Returns the piece's handle, kNone when out of slots.
int32_t makeGapPiece(CTRVEKContext& ctx, int32_t held, int32_t start, int32_t count, int32_t zeros)
{
    // Samples are eight-byte doubles, hence the byte size.
    const int32_t piece = ctx.allocSlot(count * 8);
    if (CTRVEKBufferHandle::isNone(piece))
        return piece;
    // The zeros are counted from the start of the whole gap, so a piece takes its share. With
    // zeros 150 and pieces of 100, the piece at 0 is all zeros, the piece at 100 has 50 zeros and
    // 50 held samples, and the piece at 200 has none.
    const int32_t pieceZeros = std::clamp(zeros - start, 0, count);
    CTRVEKJob* job = ctx.newJob();
    job->kernel = &CTRVEKSignalKernels::fill0;
    job->count = pieceZeros;
    job->parameter = 0.0;
    ctx.setArg(job, 0, piece);
    ctx.runJob(job);
    ctx.runKernel2(CTRVEKSignalKernels::filld, count - pieceZeros, 0.0, CTRVEKBufferHandle::advance(piece, pieceZeros),
                   held);
    return piece;
}

// Puts a gap of that many samples in front of the ring's next chunk, in
// pieces a buffer handle reaches, the last piece first so that they are read
// in order. Returns the handle of the piece read first (kNone when none).
int32_t insertGap(CTRVEKContext& ctx, CAudioProcessChunkRing& ring, int32_t gap, int32_t zeros)
{
    constexpr int32_t reach = CAudioProcessChunkRing::kMaxChunkSamples;
    // Taken before the first push, because afterwards the ring's next chunk is a gap piece and no
    // longer the signal to hold. The ring must not be empty here.
    const int32_t held = ring.read->handle;
    int32_t front = CTRVEKBufferHandle::kNone;
    if (gap <= 0)
        return front;
    // Starts at the highest multiple of reach below the gap. If reach were 1000, a gap of 2500
    // would give a piece of 500 at 2000, then 1000 at 1000 and 1000 at 0.
    for (int32_t start = (gap - 1) / reach * reach; start >= 0; start -= reach) {
        const int32_t count = std::min(reach, gap - start);
        front = makeGapPiece(ctx, held, start, count, zeros);
        // Pieces pushed before the failure stay in the ring; the caller just gets no handle to
        // record.
        if (CTRVEKBufferHandle::isNone(front) || !ring.pushFront(ctx, front, count)) {
            front = CTRVEKBufferHandle::kNone;
            break;
        }
    }
    return front;
}

} // namespace

// Notes what one link offers and lowers m_stepCount to it, so that after a walk over the links the
// step is the shortest of them: links with 256 and 100 samples give 100. False means an active
// link has nothing yet and the step must wait.
bool CAudioProcessBase::readLink(CAudioProcessLink& link)
{
    // The sign carries a message: -256 means 256 samples whose channel layout or rate has to be
    // taken over first, and zero means nothing is pending.
    int32_t available = link.readCurrent();
    if (available == 0) {
        link.available = 0;
        if (link.active)
            return false;
        // An ended link that has run dry counts as a change, which leads updateInputLinks to
        // remove it.
        ++m_inputChangeCount;
        ++*link.changeCounter;
        return true;
    }
    if (available < 0) {
        const CAudioProcessChunkQueue* queue = link.queueList.first();
        link.channelCount = queue->ringCount;
        link.sampleRate = queue->sampleRate;
        ++m_inputChangeCount;
        ++*link.changeCounter;
        available = -available;
    }
    link.available = available;
    m_stepCount = std::min(m_stepCount, available);
    return true;
}

bool CAudioProcessBase::prepareEveryInput()
{
    // Without the cache the links are reached through their ports, and the channels are assigned
    // from scratch.
    if (!m_inputCacheValid)
        return gatherInputs();
    m_stepCount = kNoStep;
    for (CAudioProcessLink* const* link = m_activeLinks.data(); *link; ++link)
        if (!readLink(**link))
            return false;
    // No link lowered the count, so there are no samples to step over.
    if (m_stepCount == kNoStep)
        return false;
    if (hasStepInputWork())
        updateStepInputs();
    // updateStepInputs may have rebuilt the input side and dropped the cache, so the flag is
    // tested again before the cached lists are used.
    if (!m_inputCacheValid) {
        assignPortChunks();
        return true;
    }
    // With one link whose chunks map in order, a plain array copy replaces the walk over the
    // pairs.
    if (m_identityCount >= 0) {
        CAudioProcessChunk* const* source = m_activeLinks.data()[0]->currentChunks;
        for (int32_t k = 0; k < m_identityCount; ++k)
            m_identityTarget[k] = source[k];
        return true;
    }
    // The slots are read anew in each step because readLink may have put other chunks into them.
    for (const SlotPair* pair = m_slotPairs.data(); pair->source; ++pair)
        *pair->target = *pair->source;
    return true;
}

bool CAudioProcessBase::canTakeChunks(CAudioProcessChunkHead* const* chunks, int32_t count,
                                      const CAudioProcessQueueList* link) const
{
    // The channel test alone does not look at handles; a chunk without a buffer still makes the
    // list unacceptable.
    if (!canTakeChannels(chunks, count, link))
        return false;
    for (int32_t k = 0; k < count; ++k)
        if (CTRVEKBufferHandle::isNone(chunks[k]->handle))
            return false;
    return true;
}

bool CAudioProcessBase::gatherInputs()
{
    // All links are read before anything is mixed or delayed, since both work on m_stepCount
    // samples and the last link may still shorten it.
    m_stepCount = kNoStep;
    for (CAudioProcessPort* port : m_ports)
        for (CAudioProcessLink* link : port->links)
            if (!readLink(*link))
                return false;
    if (m_stepCount == kNoStep)
        return false;
    updateStepInputs();
    assignPortChunks();
    return true;
}

// Brings the input side up to date for this step: first changed links, then parameter events, then
// delays. The order matters because applyParamEvents can cut m_stepCount, and the delay lines must
// advance by exactly the samples that will be consumed.
void CAudioProcessBase::updateStepInputs()
{
    if (m_inputChangeCount > 0 && updateInputLinks()) {
        m_inputChanged = true;
        // A changed input marks all groups of each flagged binding as changed, so that prepare,
        // called from applyParamEvents, sees them set. Setting m_paramsChanged makes the same call
        // clear them again.
        for (auto it = m_bindings.begin(); it != m_bindings.end(); ++it)
            if (it->value.changeFlags)
                *it->value.changeFlags = ~0u;
        m_paramsChanged = true;
        applyParamEvents();
    } else if (m_timedWork)
        applyParamEvents();
    for (CAudioProcessDelayItem* const* item = m_delayItems.data(); *item; ++item)
        runDelay(*item);
}

void CAudioProcessBase::assignPortChunks()
{
    // sourceSlots holds the sources of all the port's channels in a row, and slot is the running
    // start. Source counts of 1 and 3 make the first channel use slot 0 and the second use slots 1
    // to 3.
    for (CAudioProcessPort* port : m_ports) {
        int32_t slot = 0;
        for (int32_t k = 0; k < port->channelCount; ++k) {
            CAudioProcessChannel& channel = port->channels[k];
            const int32_t sources = channel.sourceCount;
            // A lone source is passed through without a copy. A mix goes into the channel's own
            // record, and consumeEveryInput recognises a mix to release by that pointer.
            if (sources == 1)
                port->currentChunks[k] = *port->sourceSlots[slot];
            else {
                channel.handle = mixSources(port->sourceSlots.data() + slot, sources);
                port->currentChunks[k] = &channel;
            }
            slot += sources;
        }
    }
}

// Sums the sources with as few kernel runs as four-input adds allow. Three handles are held back,
// and a fourth folds them into a partial sum that becomes the first pending one. Five sources a to
// e run add4 on a, b, c, d, then add2 on that sum and e. The handle returned carries one reference
// that the caller must release.
int32_t CAudioProcessBase::mixSources(CAudioProcessChunk** const* slots, int32_t count)
{
    CTRVEKContext& ctx = *m_context;
    const int32_t bytes = m_stepCount * 8;
    int32_t pending[3];
    int32_t pendingCount = 0;
    int32_t partial = CTRVEKBufferHandle::kNone;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t h = (*slots[i])->handle;
        if (pendingCount < 3) {
            pending[pendingCount++] = h;
            continue;
        }
        const int32_t sum = ctx.allocSlot(bytes);
        CTRVEKJob* job = ctx.newJob();
        job->kernel = &CTRVEKSignalKernels::add4;
        job->count = m_stepCount;
        job->parameter = 0.0;
        ctx.setArg(job, 0, sum);
        ctx.setArg(job, 1, pending[0]);
        ctx.setArg(job, 2, pending[1]);
        ctx.setArg(job, 3, pending[2]);
        ctx.setArg(job, 4, h);
        ctx.runJob(job);
        // The previous partial sum was an input of the job just run, so it can be released only
        // now.
        ctx.releaseSlot(partial);
        partial = sum;
        pending[0] = sum;
        pendingCount = 1;
    }
    // One handle is left after 1, 4, 7 or 10 sources, and so on. A partial sum already has its own
    // reference to give away; a source's handle belongs to its link and needs an extra one.
    if (pendingCount == 1 && !m_isWeightedInput) {
        if (pending[0] != partial)
            ctx.addRef(pending[0]);
        return pending[0];
    }
    static const CTRVEKKernel* const plain[] = {nullptr, nullptr, &CTRVEKSignalKernels::add2,
                                                &CTRVEKSignalKernels::add3};
    // Indexed by the number of pending handles. Only the weighted table needs an entry for one,
    // since an unweighted single handle has returned above.
    static const CTRVEKKernel* const weighted[] = {nullptr, &CTRVEKSignalKernels::mulc, &CTRVEKSignalKernels::add2mul,
                                                   &CTRVEKSignalKernels::add3mul};
    const int32_t mix = ctx.allocSlot(bytes);
    CTRVEKJob* job = ctx.newJob();
    job->kernel = m_isWeightedInput ? weighted[pendingCount] : plain[pendingCount];
    job->count = m_stepCount;
    // The weight is applied once, in the last kernel, to the whole sum: four sources give 0.25.
    // The partial sums before it are unscaled.
    job->parameter = 1.0 / count;
    ctx.setArg(job, 0, mix);
    for (int32_t i = 0; i < pendingCount; ++i)
        ctx.setArg(job, i + 1, pending[i]);
    ctx.runJob(job);
    ctx.releaseSlot(partial);
    return mix;
}

// Rebuilds ports, channels, latencies, forwards and delays after links have changed. Returns true
// when the process has to take note: the rate, the channel layout, the set of ports or the highest
// latency is different from before.
bool CAudioProcessBase::updateInputLinks()
{
    // Alignment comes first, because it puts gaps in front of rings and reads the links again,
    // which changes the chunks the rebuild below looks at. The count is cleared beforehand since
    // alignLinkTimes raises it again for links that still have to wait.
    if (m_discontinuityCount > 0) {
        m_discontinuityCount = 0;
        alignLinkTimes();
    }
    const double oldRate = m_clock->inputRate;
    const int32_t oldLatency = m_maxInputLatency;
    m_inputChangeCount = 0;
    // Starts from zero so that the maximum can also fall when the slowest link has gone;
    // rebuildPortChannels raises it port by port.
    m_maxInputLatency = 0;
    bool firstLink = true;
    bool singleSource = true;
    bool changed = false;
    for (int32_t p = 0; p < m_ports.count();) {
        CAudioProcessPort& port = *m_ports[p];
        // Walks backwards so that a removal does not shift links still to be visited. An ended
        // link stays until its last samples are consumed.
        for (int32_t l = port.links.count() - 1; l >= 0; --l) {
            const CAudioProcessLink* link = port.links[l];
            if (!link->active && link->available == 0)
                port.links.removeAt(l);
        }
        if (port.forwardCount == 0 && port.links.isEmpty())
            port.active = false;
        // Port 0 is kept even when inactive. After a removal p is not advanced, as the next port
        // has moved into this place.
        if (!port.active && port.number != 0) {
            m_ports.removeAt(p);
            changed = true;
            continue;
        }
        rebuildPortChannels(port, firstLink, singleSource, changed);
        ++p;
    }
    // Every channel leaves the input side delayed to the highest latency.
    for (CAudioProcessPort* port : m_ports)
        for (int32_t k = 0; k < port->channelCount; ++k)
            port->channels[k].latency = m_maxInputLatency;
    // No port has a link, so there is no rate to take over and a default one keeps the period
    // defined.
    if (firstLink) {
        m_clock->inputRate = 44100.0;
        m_samplePeriod = 1.0 / 44100.0;
    }
    if (m_ports.isEmpty())
        singleSource = true;
    // Input arrives late by the highest latency, and events are shifted by the same time to meet
    // it: 441 samples at 44100 give 0.01 seconds.
    m_timeShift = m_useTimeShift ? m_maxInputLatency / m_clock->inputRate : 0.0;
    // Done after the channels are rebuilt, so that the queues are opened for the new layout, and
    // only for ports that noted a change.
    for (CAudioProcessPort* port : m_ports) {
        if (port->changeCount <= 0)
            continue;
        port->changeCount = 0;
        for (int32_t i = 0; i < port->forwardCount; ++i)
            openForwardQueue(port->forwards[i], *port);
    }
    // The cache maps one source slot to one channel, so a single mixed channel, or a port without
    // links or channels, rules it out.
    m_inputCacheValid = singleSource && !m_ports.isEmpty() && !m_ports[0]->links.isEmpty();
    if (m_inputCacheValid)
        rebuildInputCache();
    // A NaN rate counts as changed, and delay lines in use are then emptied, because their samples
    // belong to the old rate.
    if (m_clock->inputRate != oldRate || std::isnan(m_clock->inputRate) || std::isnan(oldRate)) {
        updateDelays(true);
        return true;
    }
    updateDelays(false);
    return changed || m_maxInputLatency != oldLatency;
}

// Works in two passes over the port's links. The first finds which of the 16 channel indices occur
// and the tag of each; the second collects the matching slots channel by channel, which gives
// sourceSlots its grouped order. The reference arguments carry results from port to port.
void CAudioProcessBase::rebuildPortChannels(CAudioProcessPort& port, bool& firstLink, bool& singleSource, bool& changed)
{
    port.sourceSlots.clear();
    int32_t tags[kPortChannels];
    bool present[kPortChannels] = {};
    for (CAudioProcessLink* link : port.links) {
        // The first link met across all ports sets the input rate for the whole process.
        if (firstLink) {
            firstLink = false;
            m_clock->inputRate = link->sampleRate;
            m_samplePeriod = 1.0 / link->sampleRate;
        }
        const CAudioProcessChunkQueue* queue = link->queueList.first();
        const int32_t rings = queue ? queue->ringCount : 0;
        for (int32_t j = 0; j < rings; ++j) {
            const CAudioProcessChunk* chunk = link->currentChunks[j];
            // A channel id holds the port above its low four bits: 35 is port 2, index 3. Chunks
            // of other source ports on the link are passed over.
            if ((chunk->channelId >> 4) != link->sourcePort)
                continue;
            m_maxInputLatency = std::max(m_maxInputLatency, chunk->latency);
            const int32_t index = chunk->channelId & (kPortChannels - 1);
            // The first chunk found for an index decides its tag; the second pass leaves out
            // chunks with a different one.
            if (!present[index]) {
                present[index] = true;
                tags[index] = chunk->channelTag;
            }
        }
    }
    int32_t records = 0;
    for (int32_t index = 0; index < kPortChannels; ++index) {
        if (!present[index])
            continue;
        int32_t sources = 0;
        for (CAudioProcessLink* link : port.links) {
            const CAudioProcessChunkQueue* queue = link->queueList.first();
            const int32_t rings = queue ? queue->ringCount : 0;
            for (int32_t j = 0; j < rings; ++j) {
                const CAudioProcessChunk* chunk = link->currentChunks[j];
                if ((chunk->channelId >> 4) != link->sourcePort || (chunk->channelId & (kPortChannels - 1)) != index ||
                    chunk->channelTag != tags[index])
                    continue;
                // The address of the slot is kept, not the chunk, because the slot is filled anew
                // when the link is read.
                port.sourceSlots.add(&link->currentChunks[j]);
                ++sources;
            }
        }
        CAudioProcessChannel& record = port.channels[records];
        if (record.channelId != index || record.channelTag != tags[index])
            changed = true;
        record.channelId = index;
        record.channelTag = tags[index];
        // Provisional, since a later port can still raise the maximum; updateInputLinks writes the
        // final value into the records afterwards.
        record.latency = m_maxInputLatency;
        record.sourceCount = sources;
        port.currentChunks[records] = &record;
        if (sources > 1)
            singleSource = false;
        ++records;
    }
    if (records != port.channelCount)
        changed = true;
    port.channelCount = records;
    // Clears the ids of unused records, so that a channel appearing there later differs from its
    // record and counts as a change.
    for (int32_t k = records; k < CAudioProcessPort::kMaxChannels; ++k)
        port.channels[k].channelId = -1;
    if (port.links.isEmpty() || records == 0)
        singleSource = false;
}

void CAudioProcessBase::rebuildInputCache()
{
    m_activeLinks.clear();
    m_queueLists.clear();
    m_slotPairs.clear();
    for (CAudioProcessPort* port : m_ports) {
        for (CAudioProcessLink* link : port->links) {
            m_activeLinks.add(link);
            m_queueLists.add(&link->queueList);
        }
        // With one source to a channel, slot j belongs to channel j, so the pairs need no source
        // counts.
        for (int32_t j = 0; j < port->channelCount; ++j)
            m_slotPairs.add(SlotPair{port->sourceSlots[j], &port->currentChunks[j]});
    }
    // Null entries end the lists, and the step's loops rely on them instead of counts.
    m_activeLinks.add(nullptr);
    m_queueLists.add(nullptr);
    m_slotPairs.add(SlotPair{nullptr, nullptr});
    noteIdentityPairs();
    rebuildForwardList();
}

// Detects the common case where source k goes to target k over one link, for which
// prepareEveryInput can copy in bulk. Rings in another order than the channels, or rings skipped
// for their port, break the match and leave the count at -1.
void CAudioProcessBase::noteIdentityPairs()
{
    m_identityCount = -1;
    m_identityTarget = nullptr;
    // Two entries are one link and the closing null.
    if (m_ports.count() != 1 || m_activeLinks.count() != 2)
        return;
    CAudioProcessChunk** source = m_activeLinks[0]->currentChunks;
    CAudioProcessChunkHead** target = m_ports[0]->currentChunks;
    const int32_t pairs = m_slotPairs.count() - 1;
    for (int32_t k = 0; k < pairs; ++k)
        if (m_slotPairs[k].source != source + k || m_slotPairs[k].target != target + k)
            return;
    m_identityTarget = target;
    m_identityCount = pairs;
}

// Puts a link that starts later than the clock into step by inserting a gap ahead of its first
// chunk. Such a gap is silent while other links still have samples on the channel and holds the
// first sample after that.
void CAudioProcessBase::alignLinkTimes()
{
    CTRVEKContext& ctx = *m_context;
    for (CAudioProcessPort* port : m_ports) {
        for (CAudioProcessLink* link : port->links) {
            CAudioProcessChunkQueue* queue = link->queueList.first();
            // Seconds become samples at the link's own rate: 0.01 at 44100 gives 441. An offset
            // that rounds to zero or less inserts nothing.
            const int32_t gap = roundToInt32(link->timeOffset * link->sampleRate);
            if (gap > 0 && queue && queue->firstRing->isEmpty()) {
                // Nothing to hold yet: the alignment waits for the link's first chunk.
                ++m_discontinuityCount;
                continue;
            }
            for (int32_t k = 0; gap > 0 && k < queue->ringCount; ++k) {
                CAudioProcessChunkRing* ring = queue->ringAt(k);
                if (ring->isEmpty())
                    continue;
                const int32_t id = ring->read->channelId;
                // The gap must add nothing to a mix as long as another link of the port still
                // delivers this channel. With a gap of 300 and 100 samples pending elsewhere, it
                // has 100 zeros and then 200 held samples.
                int32_t zeros = 0;
                for (CAudioProcessLink* other : port->links)
                    if (other != link)
                        zeros = std::max(zeros, other->pendingSamplesOf(id));
                // A ring holds no more than its bound: a longer gap is cut to fit.
                const int32_t room = CAudioProcessChunkRing::kMaxPendingSamples - ring->pendingSamples();
                // A full ring gives a length of zero, for which insertGap does nothing and returns
                // no handle.
                const int32_t length = std::min(gap, std::max(room, 0));
                const int32_t chunk = insertGap(ctx, *ring, length, std::min(zeros, length));
                if (CTRVEKBufferHandle::isNone(chunk))
                    continue;
                if (!link->gapRecord) {
                    // Made when the first gap is recorded and freed by updateLinkDelays. If the
                    // allocation fails the gap still plays, it just goes unrecorded.
                    link->gapRecord = static_cast<int32_t*>(allocBlock(CAudioProcessLink::kMaxChannels * 4));
                    if (link->gapRecord)
                        for (int32_t i = 0; i < CAudioProcessLink::kMaxChannels; ++i)
                            link->gapRecord[i] = CTRVEKBufferHandle::kNone;
                }
                if (link->gapRecord && id >= 0 && id < CAudioProcessLink::kMaxChannels)
                    link->gapRecord[id] = chunk;
            }
            // The gap is now the first chunk, so the link is read again and the step shortened if
            // that chunk is smaller. The sign is dropped because the caller is already rebuilding
            // the layout.
            const int32_t available = std::abs(link->readCurrent());
            link->available = available;
            if (available > 0)
                m_stepCount = std::min(m_stepCount, available);
            // Cleared so that a later alignment does not insert the same gap again.
            link->timeOffset = 0.0;
        }
    }
}

void CAudioProcessBase::applyParamEvents()
{
    // Whatever falls before the end of the step's first sample is due now; later items make the
    // step shorter instead.
    double stepEnd = m_clock->time + m_samplePeriod;
    fireTimedFlags(stepEnd);
    // Timed flags were compared with the clock itself, but parameter events wait for the delayed
    // input. With a shift of 0.01 and the clock at 1.0, events up to about 0.99 are due.
    stepEnd -= m_timeShift;
    m_stepEndTime = stepEnd;
    if (!m_bindings.isEmpty())
        applyDueEvents(stepEnd);
    // Runs between applying events and clearing the change flags, the one moment at which it can
    // see what has changed.
    prepare();
    if (m_paramsChanged) {
        m_paramsChanged = false;
        for (auto it = m_bindings.begin(); it != m_bindings.end(); ++it)
            if (it->value.changeFlags)
                *it->value.changeFlags = 0;
    }
    m_inputChanged = false;
    // Taken from what is left, so that steps with nothing queued can skip this work.
    m_timedWork = !m_events.isEmpty() || m_timedFlagHead;
    if (m_timedWork)
        cutStepAtNextEvent();
}

// Splits the list in one walk: due items set their flag and go to the free list for reuse, the
// others are relinked in their old order. The whole list is walked, so it need not be sorted by
// time.
void CAudioProcessBase::fireTimedFlags(double stepEnd)
{
    CAudioProcessTimedFlag* kept = nullptr;
    CAudioProcessTimedFlag* keptTail = nullptr;
    for (CAudioProcessTimedFlag* item = m_timedFlagHead; item;) {
        // Saved first, because both branches overwrite the item's next pointer.
        CAudioProcessTimedFlag* next = item->next;
        if (item->time < stepEnd) {
            *item->flag = true;
            item->next = m_freeTimedFlags;
            m_freeTimedFlags = item;
        } else {
            item->next = nullptr;
            if (keptTail)
                keptTail->next = item;
            else
                kept = item;
            keptTail = item;
        }
        item = next;
    }
    m_timedFlagHead = kept;
    m_timedFlagTail = keptTail;
}

void CAudioProcessBase::applyDueEvents(double stepEnd)
{
    while (CAudioParamEvent* event = m_events.first()) {
        // Written as a negation so that a NaN time stops the loop too.
        if (!(event->time < stepEnd))
            break;
        // An event for a parameter without a binding here is dropped from the queue without
        // effect.
        if (auto* node = m_bindings.find(event->param)) {
            CAudioProcessParamBinding& binding = node->value;
            binding.storage.applyChange(event->change);
            // One bit stands for a group, wrapped at 32, so groups 1 and 33 share bit 1. A change
            // of the definition concerns all groups.
            if (binding.changeFlags)
                *binding.changeFlags |=
                    event->change.isDefinition() ? ~0u : 1u << (uint32_t(event->change.group) % 32u);
            m_paramsChanged = true;
        }
        // Comes last, since the change is read from the event and dropping the reference may end
        // its life.
        m_events.takeFirst()->dropReference();
    }
}

void CAudioProcessBase::cutStepAtNextEvent()
{
    double next = HUGE_VAL;
    for (const CAudioProcessTimedFlag* item = m_timedFlagHead; item; item = item->next)
        next = std::min(next, item->time);
    // Events are applied in queue order (the collector queues them in time
    // order), so the first one is the next that can fall due.
    if (const CAudioParamEvent* event = m_events.first())
        next = std::min(next, m_timeShift + event->time);
    const double ahead = (next - m_clock->time) * m_clock->inputRate;
    // Also taken when nothing is queued, as next is then infinite, and when the result is NaN; the
    // cast to an integer below needs a bounded value.
    if (!(ahead < double(kNoStep)))
        return;
    // Positive and below kNoStep here, so the plain half-up rounding is the half-away one.
    const int32_t samples = ahead <= 1.0 ? 1 : int32_t(std::floor(ahead + 0.5));
    // The step keeps at least one sample, so time moves on even if the event is less than a sample
    // away. An event 10.5 samples ahead cuts a step of 256 to 11.
    m_stepCount = samples <= 1 ? 1 : std::min(m_stepCount, samples);
}

void CAudioProcessBase::forwardChunks(CAudioProcessPort& port, int32_t n)
{
    for (int32_t i = 0; i < port.forwardCount; ++i)
        if (CAudioProcessChunkQueue* queue = port.forwards[i].currentQueue)
            forwardTo(*queue, port.currentChunks, port.channelCount, n);
}

void CAudioProcessBase::forwardTo(CAudioProcessChunkQueue& queue, CAudioProcessChunkHead* const* chunks,
                                  int32_t channelCount, int32_t n)
{
    for (int32_t k = 0; k < channelCount; ++k) {
        const CAudioProcessChunkHead* chunk = chunks[k];
        CAudioProcessChunkRing* ring = queue.ringOf(chunk->channelId);
        // Channels the receiving queue has no ring for are left out, as are chunks without a
        // buffer.
        if (!ring || CTRVEKBufferHandle::isNone(chunk->handle))
            continue;
        // The ring gets a reference of its own, because the input gives up its reference when it
        // is consumed.
        m_context->addRef(chunk->handle);
        ring->push(*m_context, chunk->handle, n);
    }
}

void CAudioProcessBase::handChunksOver(CAudioProcessChunkQueue& queue, CAudioProcessLink& link, int32_t channelCount,
                                       int32_t n)
{
    // Ring k of the link must belong to chunk k, so the ring pointer advances together with k,
    // also when a channel is skipped.
    CAudioProcessChunkRing* source = link.queueList.first()->firstRing;
    for (int32_t k = 0; k < channelCount; ++k, source = source->next) {
        CAudioProcessChunk* chunk = link.currentChunks[k];
        CAudioProcessChunkRing* ring = queue.ringOf(chunk->channelId);
        if (!ring || CTRVEKBufferHandle::isNone(chunk->handle))
            continue;
        // The pop that follows releases a reference only from a pending chunk with samples.
        if (source->isEmpty() || chunk->count <= 0) {
            m_context->addRef(chunk->handle);
            ring->push(*m_context, chunk->handle, n);
            continue;
        }
        // The link's reference moves to the ring without being counted again. Clearing the handle
        // keeps the consume that follows from releasing it a second time.
        ring->push(*m_context, chunk->handle, n);
        chunk->handle = CTRVEKBufferHandle::kNone;
    }
}

// A short way through a step that only passes chunks on. False tells the caller to take the
// general step, with no time advanced and nothing consumed; drained is written only when the
// result is true.
bool CAudioProcessBase::passOnQuietStep(bool& drained)
{
    // Reading the link again in the general step gives the same: readCurrent only notes the current chunks.
    if (!m_inputCacheValid || !m_passesOnQuietly)
        return false;
    CAudioProcessLink& link = *m_activeLinks.data()[0];
    const int32_t n = link.readCurrent();
    // A negative count announces a new layout and zero means no samples. Both need the general
    // step, as do pending events or delays and a chunk that would be consumed in part.
    if (n <= 0 || hasStepInputWork() || !link.consumesWhole(n))
        return false;
    beginIdentityStep(link, n);
    advanceTime(n);
    // Every forward but the last gets a reference of its own, as in consumeInputs; the last takes the link's.
    CAudioProcessChunkQueue* last = nullptr;
    // The queue found before is sent when the next one turns up, so the last is known at the end.
    // With A, B and C, the first two go through forwardTo and C through handChunksOver.
    for (const ForwardTriple* triple = m_forwardTriples.data(); triple->queue; ++triple) {
        if (CAudioProcessChunkQueue* queue = *triple->queue) {
            if (last)
                forwardTo(*last, m_identityTarget, m_identityCount, n);
            last = queue;
        }
    }
    if (last)
        handChunksOver(*last, link, m_identityCount, n);
    // Must follow the handover, which still needs the link's pending chunks.
    drained = link.consume(n);
    return true;
}

bool CAudioProcessBase::consumeEveryInput(bool passOn)
{
    const int32_t n = m_stepCount;
    // With the cache valid every channel has one source (no mix to release)
    // and the cached lists name every forward and link: the ports stay
    // untouched. All forwards go before all links are consumed, as each
    // port's would: a port passes on its own links' chunks only.
    if (m_inputCacheValid) {
        if (passOn && m_hasForwards)
            forwardCachedChunks(n);
        bool drained = true;
        // The walk goes on after a false result, because each link has to move by the same n
        // samples to stay aligned.
        for (CAudioProcessLink* const* link = m_activeLinks.data(); *link; ++link)
            if (!(*link)->consume(n))
                drained = false;
        return drained;
    }
    bool drained = true;
    for (CAudioProcessPort* port : m_ports) {
        // Most ports forward nowhere: no call for them.
        if (passOn && port->forwardCount > 0)
            forwardChunks(*port, n);
        for (int32_t k = 0; k < port->channelCount; ++k) {
            CAudioProcessChannel& channel = port->channels[k];
            // Only a mixed channel's entry names its own record (compared first: no load).
            if (port->currentChunks[k] == &channel && channel.sourceCount > 1) {
                // Gives back the reference mixSources returned. Forwarding came first, so the
                // receiving rings hold their own by now.
                m_context->releaseSlot(channel.handle);
                channel.handle = CTRVEKBufferHandle::kNone;
            }
        }
        for (CAudioProcessLink* link : port->links)
            if (!link->consume(n))
                drained = false;
    }
    return drained;
}

void CAudioProcessBase::forwardCachedChunks(int32_t n)
{
    // The triples point at the port's queue pointer and channel count, so their present values are
    // used; a forward without a current queue is skipped.
    for (const ForwardTriple* triple = m_forwardTriples.data(); triple->queue; ++triple)
        if (CAudioProcessChunkQueue* queue = *triple->queue)
            forwardTo(*queue, triple->chunks, *triple->channelCount, n);
}

void CAudioProcessBase::reset()
{
    // Pending input and the samples in the delay lines go together, or old sound would come out
    // after the reset. Links, channels and delay items stay in place.
    for (CAudioProcessPort* port : m_ports)
        for (CAudioProcessLink* link : port->links)
            link->dropPending();
    for (CAudioProcessDelayItem* const* item = m_delayItems.data(); *item; ++item)
        (*item)->line.empty();
}

CAudioProcessQueueList* CAudioProcessBase::addExternalInput(int32_t portNumber, int32_t sourcePort, double time)
{
    // In seconds, positive when the input starts later than the clock: an input at 1.5 with the
    // clock at 1.0 gives 0.5.
    const double difference = time - m_clock->time;
    noteTimeDifference(this, difference);
    CAudioProcessLink* link = newLink(this, portNumber, sourcePort, difference);
    // The queue list is part of the link, so the pointer is good only as long as the link exists.
    return link ? &link->queueList : nullptr;
}

// ---- delays -------------------------------------------------------------------------

void CAudioProcessBase::updateDelays(bool rateChanged)
{
    // The links create and delete their items first; the flat list is built afterwards so that it
    // holds no deleted item.
    for (CAudioProcessPort* port : m_ports)
        for (CAudioProcessLink* link : port->links)
            updateLinkDelays(*link, rateChanged);
    m_delayItems.clear();
    for (CAudioProcessPort* port : m_ports)
        for (CAudioProcessLink* link : port->links)
            for (CAudioProcessDelayItem* item : link->delayItems)
                if (item)
                    m_delayItems.add(item);
    // Read before the closing null is added, which would make the list look filled.
    m_hasDelayItems = !m_delayItems.isEmpty();
    m_delayItems.add(nullptr);
}

// A link's channels that arrive earlier than the latest input get a delay
// line of the difference; lines no channel uses any more go, and so does the
// gap record once no channel reads a gap.
void CAudioProcessBase::updateLinkDelays(CAudioProcessLink& link, bool rateChanged)
{
    // Marks and sweeps: delayChannel sets the mark again for the lines still needed, and the last
    // loop deletes the rest.
    for (CAudioProcessDelayItem* item : link.delayItems)
        if (item)
            item->inUse = false;
    const CAudioProcessChunkQueue* queue = link.queueList.first();
    const int32_t rings = queue ? queue->ringCount : 0;
    bool readingGap = false;
    for (int32_t e = 0; e < rings; ++e) {
        // A channel still in its gap gets no delay line, and one it had before is swept below.
        if (isReadingGap(link, *queue, e)) {
            readingGap = true;
            continue;
        }
        delayChannel(link, e, rateChanged);
    }
    if (!readingGap && link.gapRecord) {
        freeBlock(link.gapRecord);
        link.gapRecord = nullptr;
    }
    for (CAudioProcessDelayItem*& item : link.delayItems)
        if (item && !item->inUse) {
            delete item;
            item = nullptr;
        }
}

// Whether ring e still reads the gap its channel's record names; a channel
// past its gap forgets it.
bool CAudioProcessBase::isReadingGap(CAudioProcessLink& link, const CAudioProcessChunkQueue& queue, int32_t e)
{
    const CAudioProcessChunk* chunk = link.currentChunks[e];
    const int32_t id = chunk->channelId;
    if (!link.gapRecord || id < 0 || id >= CAudioProcessLink::kMaxChannels)
        return false;
    // The record holds the handle of the gap piece read first, so an equal handle on a ring with
    // pending samples means that piece is still current.
    if (link.gapRecord[id] == chunk->handle && !queue.ringAt(e)->isEmpty())
        return true;
    link.gapRecord[id] = CTRVEKBufferHandle::kNone;
    return false;
}

// Ring e of the link's source port, later than the latest input by some
// samples, is delayed by them through the channel's delay line.
void CAudioProcessBase::delayChannel(CAudioProcessLink& link, int32_t e, bool rateChanged)
{
    const CAudioProcessChunk* chunk = link.currentChunks[e];
    const int32_t id = chunk->channelId;
    if ((id >> 4) != link.sourcePort)
        return;
    // With a highest latency of 512, a channel at 200 is held back by 312 samples. A channel at
    // the maximum needs no line, and an old one stays unmarked.
    const int32_t diff = m_maxInputLatency - chunk->latency;
    if (diff < 1)
        return;
    CAudioProcessDelayItem** place = link.delayItems.placeOf(id & (kPortChannels - 1));
    if (!place)
        return;
    CAudioProcessDelayItem*& item = *place;
    // Samples kept from the old rate must not run into the new signal.
    if (item && rateChanged)
        item->line.empty();
    if (!item)
        item = new CAudioProcessDelayItem(m_context);
    if (!item)
        return;
    // Set again on each update, since the channel may have moved to another ring of the link.
    item->slot = &link.currentChunks[e];
    item->line.setDelay(diff);
    item->inUse = true;
}

void CAudioProcessBase::runDelay(CAudioProcessDelayItem* item)
{
    CTRVEKContext& ctx = *m_context;
    CAudioProcessChunk* chunk = *item->slot;
    const int32_t n = m_stepCount;
    const int32_t h = chunk->handle;
    if (n <= 0 || chunk->count <= 0)
        return;
    CAudioDelayLine& line = item->line;
    // A new line that is to be filled with a held value takes it from the first sample of this
    // chunk, before any processing.
    if (line.isFresh() && line.holdsFill())
        line.holdFirstSample(h);
    // With no other holder the samples can be overwritten in place. A shared buffer would be
    // changed for its other readers as well, so it is copied below.
    if (ctx.slotHolders(h) == 1) {
        line.process(h, h, n);
        return;
    }
    const int32_t offset = CTRVEKBufferHandle::byteOffset(h);
    // The copy keeps the chunk's byte offset so that its handle can carry the same one: offset 64
    // and 100 samples need 864 bytes.
    const int32_t copy = ctx.allocSlot(offset + chunk->count * 8);
    if (CTRVEKBufferHandle::isNone(copy))
        return;
    const int32_t target = copy + (offset << CTRVEKBufferHandle::kOffsetShift);
    line.process(h, target, n);
    // The samples beyond this step are copied undelayed, because later steps read them from this
    // chunk and delay them then. With 256 samples and a step of 100, 156 are copied.
    if (chunk->count > n)
        ctx.runKernel2(CTRVEKSignalKernels::copy, chunk->count - n, 0.0, CTRVEKBufferHandle::advance(target, n),
                       CTRVEKBufferHandle::advance(h, n));
    // The chunk trades its reference to the shared buffer for the one on the copy, so later steps
    // over this chunk can work in place while nobody else holds it.
    ctx.releaseSlot(h);
    chunk->handle = target;
}

} // namespace zul
