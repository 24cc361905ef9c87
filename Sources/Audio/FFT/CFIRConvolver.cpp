#include "Audio/FFT/CFIRConvolver.h"

#include "Audio/FFT/CTRVEKImpulseSource.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Kernels/CTRVEKKernel.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Core/CError.h"

#include <algorithm>
#include <cstring>

namespace zul {
namespace {

constexpr int32_t kHeader = 2; // B and M before the taps

// out += the direct part of the convolution: out[i] += sum over k < M of
// taps[k] x[i - B - k], reading input before this block from the history.
void firdirect(CTRVEKJob* job)
{
    double* out = job->samples(0);
    double* state = job->samples(1);
    const double* in = job->samples(2);
    const int32_t B = int32_t(state[0]);
    const int32_t M = int32_t(state[1]);
    const double* taps = state + kHeader;
    double* history = state + kHeader + M;
    const int32_t H = B + M - 1;
    const int32_t n = job->count;
    for (int32_t i = 0; i < n; ++i) {
        double sum = 0;
        for (int32_t k = 0; k < M; ++k) {
            const int32_t j = i - B - k;
            sum += taps[k] * (j >= 0 ? in[j] : history[H + j]);
        }
        out[i] += sum;
    }
    if (n >= H) {
        std::memcpy(history, in + n - H, sizeof(double) * H);
    } else {
        std::memmove(history, history + n, sizeof(double) * (H - n));
        std::memcpy(history + H - n, in, sizeof(double) * n);
    }
}

const CTRVEKKernel kDirectKernel = {firdirect, 3, 3, "TRVEK_firdirect"};

int32_t powerOfTwoWithin(int32_t size)
{
    int32_t b = 1;
    while (b < size && b < CFIRConvolver::kMaxBlockSize)
        b <<= 1;
    return b;
}

} // namespace

CFIRConvolver::CFIRConvolver(CTRVEKContext& context, int32_t blockSize)
    : m_context(&context), m_blockSize(powerOfTwoWithin(blockSize))
{
}

CFIRConvolver::~CFIRConvolver()
{
    releaseDirect();
}

void CFIRConvolver::releaseDirect()
{
    if (!CTRVEKBufferHandle::isNone(m_direct))
        m_context->releaseSlot(m_direct);
    m_direct = CTRVEKBufferHandle::kNone;
    m_directTaps = 0;
}

CError* CFIRConvolver::build(int32_t taps, int32_t tapCount)
{
    releaseDirect();
    const int32_t B = m_blockSize;
    const int32_t M = B < kMinPartition ? std::min(kMinPartition - B, std::max(tapCount, int32_t(0))) : 0;
    if (M > 0) {
        const int32_t H = B + M - 1;
        m_direct = m_context->allocSlot(8 * (kHeader + M + H));
        if (CTRVEKBufferHandle::isNone(m_direct))
            return ZUL_ERROR(CString(), "@zulstr_CFIRConvolver_build_NoSlot No buffer for the first %1 taps.",
                             CString::fromInt(M));
        double* state = m_context->slotSamples(m_direct);
        state[0] = B;
        state[1] = M;
        std::memset(state + kHeader + M, 0, sizeof(double) * H);
        m_context->runKernel2(CTRVEKSignalKernels::copy, M, 0.0, CTRVEKBufferHandle::advance(m_direct, kHeader), taps);
        m_directTaps = M;
        m_directStart = true;
    }
    CTRVEKImpulseChunk rest{m_context, CTRVEKBufferHandle::advance(taps, M), tapCount - M, nullptr};
    CTRVEKImpulseSource source;
    source.chunk = tapCount > M ? &rest : nullptr;
    return m_partitions.buildPartitions(*m_context, std::max(B, kMinPartition), true, source);
}

void CFIRConvolver::setStartFlags()
{
    m_partitions.setStartFlags();
    m_directStart = m_directTaps > 0;
}

void CFIRConvolver::start(int32_t in)
{
    m_partitions.start(in);
    if (!m_directStart)
        return;
    m_directStart = false;
    const int32_t H = m_blockSize + m_directTaps - 1;
    m_context->runKernel2(CTRVEKSignalKernels::filld, H, 0.0,
                          CTRVEKBufferHandle::advance(m_direct, kHeader + m_directTaps), in);
}

void CFIRConvolver::process(int32_t in, int32_t out, int32_t count)
{
    if (count <= 0)
        return;
    m_partitions.process(in, out, count);
    if (m_directTaps == 0)
        return;
    CTRVEKJob* job = m_context->newJob();
    job->kernel = &kDirectKernel;
    job->count = count;
    m_context->setArg(job, 0, out);
    m_context->setArg(job, 1, m_direct);
    m_context->setArg(job, 2, in);
    m_context->runJob(job);
}

} // namespace zul
