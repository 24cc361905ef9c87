#include "Audio/Processes/CAudioDelayLine.h"

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKCrossfadeState.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"

#include <algorithm>

namespace zul {

CAudioDelayLine::CAudioDelayLine(CTRVEKContext* context, int32_t bufferSize, int32_t crossfadeLength, double fillValue,
                                 bool holdFill)
    : m_context(context), m_bufferSize(bufferSize), m_crossfadeLength(crossfadeLength), m_fillValue(fillValue),
      m_holdSlot(context->allocSlot(8)), m_holdFill(holdFill)
{
    if (!CTRVEKBufferHandle::isNone(m_holdSlot))
        m_context->slotSamples(m_holdSlot)[0] = fillValue;
    setLength(buffersFor(0));
}

CAudioDelayLine::~CAudioDelayLine()
{
    releaseRing();
    m_context->releaseSlot(m_crossfadeState);
    m_context->releaseSlot(m_holdSlot);
}

int32_t CAudioDelayLine::buffersFor(int32_t length) const
{
    return std::max(length + kPiece, m_minimumCapacity) / m_bufferSize + 1;
}

void CAudioDelayLine::releaseRing()
{
    for (int32_t& buffer : m_ring) {
        m_context->releaseSlot(buffer);
        buffer = CTRVEKBufferHandle::kNone;
    }
}

void CAudioDelayLine::setLength(int32_t bufferCount)
{
    const int32_t old = m_ring.count();
    if (bufferCount == old || bufferCount < 1)
        return;
    CArray<int32_t, 8> ring;
    if (!ring.resize(bufferCount))
        return;
    for (int32_t& buffer : ring)
        buffer = CTRVEKBufferHandle::kNone;
    if (bufferCount < old || m_fresh) {
        for (int32_t i = 0; i < old; ++i) {
            const int32_t buffer = m_ring[(m_writeBuffer + i) % old];
            if (i < bufferCount)
                ring[i] = buffer;
            else
                m_context->releaseSlot(buffer);
        }
    } else {
        // A running line keeps every sample at its age: the new buffers go in
        // just behind the write buffer, and the older part of the write buffer
        // moves into the last of them.
        const int32_t added = bufferCount - old;
        ring[0] = old > 0 ? m_ring[m_writeBuffer] : CTRVEKBufferHandle::kNone;
        for (int32_t i = 1; i < old; ++i)
            ring[added + i] = m_ring[(m_writeBuffer + i) % old];
        m_ring = ring;
        m_writeBuffer = 0;
        m_capacity = bufferCount * m_bufferSize;
        const int32_t oldest = m_ring[0];
        if (!CTRVEKBufferHandle::isNone(oldest) && m_writePosition > 0) {
            const int32_t moved = readBuffer(added);
            if (!CTRVEKBufferHandle::isNone(moved))
                m_context->runKernel2(CTRVEKSignalKernels::copy, m_bufferSize - m_writePosition, 0.0,
                                      CTRVEKBufferHandle::advance(moved, m_writePosition),
                                      CTRVEKBufferHandle::advance(oldest, m_writePosition));
        }
        return;
    }
    m_ring = ring;
    m_writeBuffer = 0;
    m_capacity = bufferCount * m_bufferSize;
}

void CAudioDelayLine::resizeFor(int32_t length)
{
    const int32_t count = buffersFor(length);
    if (count != m_ring.count())
        setLength(count);
}

void CAudioDelayLine::growFor(int32_t length)
{
    const int32_t count = buffersFor(length);
    if (count > m_ring.count())
        setLength(count);
}

void CAudioDelayLine::startCrossfade(int32_t length)
{
    m_previousLength = m_length;
    m_length = length;
    m_pendingLength = -1;
    m_crossfading = true;
    growFor(std::max(length, m_previousLength));
    m_crossfadeLeft = m_crossfadeLength;
    m_context->releaseSlot(m_crossfadeState);
    m_crossfadeState = m_context->allocSlot(int32_t(sizeof(CTRVEKCrossfadeState)));
    CTRVEKJob* job = m_context->newJob();
    job->kernel = &CTRVEKSignalKernels::xfadei;
    job->count = m_crossfadeLength;
    job->parameter = 0.0;
    m_context->setArg(job, 0, m_crossfadeState);
    m_context->runJob(job);
}

void CAudioDelayLine::setDelay(int32_t length)
{
    if (length < 0)
        length = 0;
    if (m_crossfading) {
        m_pendingLength = length == m_length ? -1 : length;
        return;
    }
    if (length == m_length)
        return;
    if (m_fresh) {
        m_length = length;
        resizeFor(length);
        return;
    }
    startCrossfade(length);
}

void CAudioDelayLine::holdFirstSample(int32_t input)
{
    m_context->runKernel2(CTRVEKSignalKernels::copy, 1, 0.0, m_holdSlot, input);
}

void CAudioDelayLine::empty()
{
    releaseRing();
    m_writeBuffer = 0;
    m_writePosition = 0;
    m_fresh = true;
    if (m_crossfading) {
        if (m_pendingLength >= 0)
            m_length = m_pendingLength;
        m_pendingLength = -1;
        resizeFor(m_length);
        m_crossfading = false;
    }
}

int32_t CAudioDelayLine::readBuffer(int32_t index)
{
    int32_t& buffer = m_ring[index];
    if (!CTRVEKBufferHandle::isNone(buffer))
        return buffer;
    buffer = m_context->allocSlot(m_bufferSize * 8);
    if (CTRVEKBufferHandle::isNone(buffer))
        return buffer;
    if (m_holdFill)
        m_context->runKernel2(CTRVEKSignalKernels::filld, m_bufferSize, 0.0, buffer, m_holdSlot);
    else {
        CTRVEKJob* job = m_context->newJob();
        job->kernel = &CTRVEKSignalKernels::fillc;
        job->count = m_bufferSize;
        job->parameter = m_fillValue;
        m_context->setArg(job, 0, buffer);
        m_context->runJob(job);
    }
    return buffer;
}

void CAudioDelayLine::process(int32_t input, int32_t output, int32_t count)
{
    if (count < 1 || m_ring.count() < 1)
        return;
    for (int32_t done = 0; done < count;) {
        // A crossfade that ends inside the call may grow the ring.
        const int32_t buffers = m_ring.count();
        int32_t piece = std::min(std::min(count - done, kPiece), m_bufferSize - m_writePosition);
        const int32_t base = m_writePosition + m_bufferSize * m_writeBuffer + m_capacity;
        const int32_t readAt = base - m_length;
        const int32_t readIndex = (readAt / m_bufferSize) % buffers;
        const int32_t readOffset = readAt % m_bufferSize;
        const int32_t read = readBuffer(readIndex);
        piece = std::min(piece, m_bufferSize - readOffset);
        int32_t oldRead = CTRVEKBufferHandle::kNone;
        if (m_crossfading) {
            const int32_t oldAt = base - m_previousLength;
            const int32_t oldOffset = oldAt % m_bufferSize;
            oldRead = readBuffer((oldAt / m_bufferSize) % buffers);
            oldRead = CTRVEKBufferHandle::isNone(oldRead) ? oldRead : CTRVEKBufferHandle::advance(oldRead, oldOffset);
            piece = std::min(std::min(piece, m_crossfadeLeft), m_bufferSize - oldOffset);
        }
        // Not filled: every read runs at least a piece ahead of the write
        // in the circle, so it has made and filled each buffer first.
        int32_t& write = m_ring[m_writeBuffer];
        if (CTRVEKBufferHandle::isNone(write))
            write = m_context->allocSlot(m_bufferSize * 8);
        const int32_t in = CTRVEKBufferHandle::advance(input, done);
        const int32_t out = CTRVEKBufferHandle::advance(output, done);
        m_context->runKernel2(CTRVEKSignalKernels::copy, piece, 0.0,
                              CTRVEKBufferHandle::advance(write, m_writePosition), in);
        const int32_t from = CTRVEKBufferHandle::isNone(read) ? read : CTRVEKBufferHandle::advance(read, readOffset);
        if (m_crossfading) {
            CTRVEKJob* job = m_context->newJob();
            job->kernel = &CTRVEKSignalKernels::xfade;
            job->count = piece;
            job->parameter = 0.0;
            m_context->setArg(job, 0, out);
            m_context->setArg(job, 1, m_crossfadeState);
            m_context->setArg(job, 2, from);
            m_context->setArg(job, 3, oldRead);
            m_context->runJob(job);
            endCrossfadePiece(piece);
        } else
            m_context->runKernel2(CTRVEKSignalKernels::copy, piece, 0.0, out, from);
        m_writePosition += piece;
        if (m_writePosition >= m_bufferSize) {
            m_writePosition = 0;
            m_writeBuffer = (m_writeBuffer + 1) % m_ring.count();
        }
        m_fresh = false;
        done += piece;
    }
}

void CAudioDelayLine::endCrossfadePiece(int32_t samples)
{
    m_crossfadeLeft -= samples;
    if (m_crossfadeLeft > 0)
        return;
    if (m_pendingLength >= 0)
        startCrossfade(m_pendingLength);
    else
        m_crossfading = false;
}

} // namespace zul
