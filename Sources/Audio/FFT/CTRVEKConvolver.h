#pragma once

#include "Audio/FFT/CTRVEKFrameworkAllocated.h"

#include <cstdint>

namespace zul {

class CError;
class CTRVEKContext;
class CTRVEKConvolverSegment;
struct CTRVEKImpulseSource;

// Low-latency convolution with a long impulse response: the response is split
// into segments of growing block size chosen by a cost search; each segment is
// a uniformly partitioned overlap-save convolver (CTRVEKConvolverSegment). A
// segment of block size P starts at impulse offset P - P0, where P0 is the
// first block size, so every segment's latency of one block lines up and the
// sum of their outputs is the full convolution delayed by P0.
//
// Use: buildPartitions once per impulse response, start with the first input
// block, then process every block.
class CTRVEKConvolver : public CTRVEKFrameworkAllocated {
public:
    static constexpr int kMaxSegments = 10;
    static constexpr int32_t kMinBlockSizeHint = 32;
    static constexpr int32_t kMaxBlockSizeHint = 16384;
    // The longest impulse chunk a plan reads: a buffer handle's byte offset
    // (20 bits, signed) cannot name a sample further into a slot.
    static constexpr int32_t kMaxChunkSamples = 65536;

    CTRVEKConvolver() = default;
    ~CTRVEKConvolver();
    CTRVEKConvolver(const CTRVEKConvolver&) = delete;
    CTRVEKConvolver& operator=(const CTRVEKConvolver&) = delete;

    // Replaces the plan. The first block size is the power of two not below
    // the hint, which is kept within 32 .. 16384. Plans are always built
    // with aligned segment latencies; see the source for why the
    // spread-latency request is not honoured. An impulse response with a
    // chunk that cannot be read through buffer handles (longer than
    // kMaxChunkSamples from where its handle points, or of negative length)
    // is refused with an error, leaving a plan that writes silence; the source
    // is then left unread.
    CError* buildPartitions(CTRVEKContext& context, int32_t blockSizeHint, bool aligned, CTRVEKImpulseSource& source);

    // Primes every segment with the first input value (once per plan).
    void start(int32_t in);
    // Arms every segment's start again: the next start restarts the plan as
    // if its earlier input had all been that block's first value.
    void setStartFlags();
    // Consumes count input samples and writes count output samples. A plan
    // without segments (an empty impulse response) writes silence.
    void process(int32_t in, int32_t out, int32_t count);

    // Samples by which the output lags the input: the first block size.
    int32_t latency() const { return m_latency; }
    double planCost() const { return m_bestCost; }
    int segmentCount() const { return m_segmentCount; }
    const CTRVEKConvolverSegment& segment(int i) const { return *m_segments[i]; }

private:
    CTRVEKContext* m_context = nullptr;
    CTRVEKConvolverSegment* m_segments[kMaxSegments] = {};
    int m_segmentCount = 0;
    int32_t m_latency = 0;
    int m_orderBound = 9;
    bool m_aligned = true;
    double m_bestCost = 1e10;
    // Plans as {order code, partition count} pairs; order code c means blocks of 2^(c+5).
    int32_t m_bestPlan[2 * kMaxSegments] = {};
    int m_bestPlanLength = 0;
    int32_t m_plan[2 * kMaxSegments] = {};
    int m_planLength = 0;

    void destroySegments();
    void search(double cost, int64_t remaining, int code);
    void offerPlan(double cost);
};

} // namespace zul
