#pragma once

#include "Audio/FFT/CTRVEKConvolver.h"
#include "Audio/FFT/CTRVEKFrameworkAllocated.h"
#include "Audio/Kernels/CTRVEKBufferHandle.h"

#include <cstdint>

namespace zul {

class CError;
class CTRVEKContext;

// The taps of an FIR filter convolved with its input and delayed by exactly
// B samples, for any power of two B from 1 to 16384. Partitions of B samples
// and longer run in the partitioned convolver; as its smallest partitions
// hold 32 samples, a B below 32 has its first 32 - B taps computed directly
// and the rest in partitions of 32, which then line up with the delay.
class CFIRConvolver : public CTRVEKFrameworkAllocated {
public:
    static constexpr int32_t kMaxBlockSize = CTRVEKConvolver::kMaxBlockSizeHint;
    static constexpr int32_t kMinPartition = CTRVEKConvolver::kMinBlockSizeHint;

    // blockSize: a power of two; others are taken to the next one, within 1 .. 16384.
    CFIRConvolver(CTRVEKContext& context, int32_t blockSize);
    ~CFIRConvolver();
    CFIRConvolver(const CFIRConvolver&) = delete;
    CFIRConvolver& operator=(const CFIRConvolver&) = delete;

    // Plans the convolution of the tapCount taps in the slot named by taps;
    // the caller may release the slot afterwards. Errors leave a convolver
    // that writes silence.
    CError* build(int32_t taps, int32_t tapCount);

    // The next start restarts the convolution from that block's first input.
    void setStartFlags();
    // Before each block's process: primes every part whose start flag is set
    // with the block's first value, as if all earlier input had been that value.
    void start(int32_t in);
    // Writes count output samples (the convolution delayed by blockSize).
    void process(int32_t in, int32_t out, int32_t count);

    int32_t latency() const { return m_blockSize; }
    int32_t directTapCount() const { return m_directTaps; }
    const CTRVEKConvolver& partitions() const { return m_partitions; }

private:
    void releaseDirect();

    CTRVEKContext* m_context;
    int32_t m_blockSize;
    CTRVEKConvolver m_partitions;
    // The direct part: B, the tap count M, the M taps, then the B + M - 1
    // latest input samples, oldest first.
    int32_t m_direct = CTRVEKBufferHandle::kNone;
    int32_t m_directTaps = 0;
    bool m_directStart = false;
};

} // namespace zul
