#include "Audio/FFT/CTRVEKConvolver.h"

#include "Audio/FFT/CTRVEKConvolverSegment.h"
#include "Audio/FFT/CTRVEKImpulseSource.h"
#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Core/CError.h"

#include <algorithm>

namespace zul {

namespace {

// Relative cost of a segment per order code, and of each of its partitions.
const double kSegmentCost[10] = {0.002119005,        0.00217909125,      0.00232524140625, 0.00255607734375,
                                 0.00267597421875,   0.002956078125,     0.00316796484375, 0.004176580078125,
                                 0.0059840771484375, 0.00685213439941406};
const double kPartitionCost = 0.000994214904606;

int bitLength(uint32_t v)
{
    int bits = 0;
    for (; v; v >>= 1)
        ++bits;
    return bits;
}

int64_t ceilDiv(int64_t a, int64_t b)
{
    return (a + b - 1) / b;
}

// Every sample of the chunk can be named by a handle: its last one lies within
// the offset range of the chunk's slot.
bool isAddressable(const CTRVEKImpulseChunk& chunk)
{
    if (chunk.count < 0)
        return false;
    const int64_t lastByte = int64_t(CTRVEKBufferHandle::byteOffset(chunk.handle)) + 8 * int64_t(chunk.count - 1);
    return chunk.count == 0 || lastByte < int64_t(CTRVEKConvolver::kMaxChunkSamples) * 8;
}

} // namespace

CTRVEKConvolver::~CTRVEKConvolver()
{
    destroySegments();
}

void CTRVEKConvolver::destroySegments()
{
    for (int i = 0; i < m_segmentCount; ++i)
        delete m_segments[i];
    m_segmentCount = 0;
}

// A hint outside 32 .. 16384 would leave the first order code outside the
// segment table and give a plan with no segments, which then would write
// nothing at all; it is clamped instead. Spread plans, whose later segments
// would be fed by input they never read and whose latencies do not add up to
// a delayed convolution, are built as aligned plans.
CError* CTRVEKConvolver::buildPartitions(CTRVEKContext& context, int32_t blockSizeHint, bool,
                                         CTRVEKImpulseSource& source)
{
    destroySegments();
    m_context = &context;
    m_aligned = true;
    const int32_t hint = std::clamp(blockSizeHint, kMinBlockSizeHint, kMaxBlockSizeHint);
    const int firstCode = bitLength(uint32_t(hint - 1)) - 5;
    m_orderBound = hint >= 8192 ? 10 : 9;
    m_latency = int32_t(1) << (firstCode + 5);
    m_bestCost = 1e10;
    m_bestPlanLength = 0;
    m_planLength = 0;
    for (const CTRVEKImpulseChunk* chunk = source.chunk; chunk; chunk = chunk->next)
        if (!isAddressable(*chunk))
            return ZUL_ERROR(CString(),
                             "@zulstr_CTRVEKConvolver_buildPartitions_LongChunk The impulse response has a piece of "
                             "%1 samples; pieces of at most %2 samples can be read.",
                             CString::fromInt(chunk->count), CString::fromInt(kMaxChunkSamples));
    const int64_t length = source.remaining();
    if (length <= 0)
        return nullptr;
    search(0.0, length, firstCode);
    for (int i = 0; i < m_bestPlanLength; i += 2)
        m_segments[m_segmentCount++] =
            new CTRVEKConvolverSegment(context, m_bestPlan[i] + 5, m_bestPlan[i + 1], i == 0, source);
    return nullptr;
}

// Every ordered combination of growing block sizes from the first code up to
// the bound; a segment of code k before one of code j has 2^(j-k) - 1
// partitions, which keeps each segment's block size equal to its impulse
// offset plus the first block size.
void CTRVEKConvolver::search(double cost, int64_t remaining, int code)
{
    m_plan[m_planLength++] = code;
    const int64_t block = int64_t(1) << (code + 5);
    if (code == m_orderBound - 1) {
        const int64_t n = ceilDiv(remaining, block);
        m_plan[m_planLength++] = int32_t(n);
        offerPlan(cost + kSegmentCost[code] + double(n) * kPartitionCost);
        --m_planLength;
    } else {
        for (int next = code + 1; next < m_orderBound; ++next) {
            int64_t n = m_aligned ? (int64_t(1) << (next - code)) - 1 : (int64_t(2) << (next - code)) - 2;
            const bool covers = n * block >= remaining;
            if (covers)
                n = ceilDiv(remaining, block);
            m_plan[m_planLength++] = int32_t(n);
            const double withSegment = cost + kSegmentCost[code] + double(n) * kPartitionCost;
            if (covers)
                offerPlan(withSegment);
            else
                search(withSegment, remaining - n * block, next);
            --m_planLength;
        }
    }
    --m_planLength;
}

void CTRVEKConvolver::offerPlan(double cost)
{
    if (cost < m_bestCost) {
        m_bestCost = cost;
        std::copy(m_plan, m_plan + m_planLength, m_bestPlan);
        m_bestPlanLength = m_planLength;
    }
}

void CTRVEKConvolver::start(int32_t in)
{
    for (int i = 0; i < m_segmentCount; ++i)
        m_segments[i]->start(in);
}

void CTRVEKConvolver::setStartFlags()
{
    for (int i = 0; i < m_segmentCount; ++i)
        m_segments[i]->setStartFlag();
}

void CTRVEKConvolver::process(int32_t in, int32_t out, int32_t count)
{
    if (m_segmentCount == 0 && m_context && count > 0) {
        CTRVEKJob* job = m_context->newJob();
        job->kernel = &CTRVEKSignalKernels::fill0;
        job->count = count;
        m_context->setArg(job, 0, out);
        m_context->runJob(job);
        return;
    }
    for (int i = 0; i < m_segmentCount; ++i)
        m_segments[i]->process(in, out, count);
}

} // namespace zul
