#include "Audio/Modules/CModLevelerReduction.h"

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"

namespace zul {

void CModLevelerReduction::setKernels(const CTRVEKKernel* four, const CTRVEKKernel* three, const CTRVEKKernel* two,
                                      bool scaledLast)
{
    m_four = four;
    m_three = three;
    m_two = two;
    m_scaledLast = scaledLast;
}

int32_t CModLevelerReduction::reduce(const int32_t* inputs, int32_t count, int32_t n, double scale)
{
    if (count <= 0)
        return CTRVEKBufferHandle::kNone;
    m_pendingCount = 0;
    m_firstIsTemporary = false;
    for (int32_t i = 0; i < count; ++i)
        fold(inputs[i], n);
    return finish(n, scale);
}

void CModLevelerReduction::fold(int32_t input, int32_t n)
{
    if (m_pendingCount < 3) {
        m_pending[m_pendingCount++] = input;
        return;
    }
    const int32_t args[] = {m_pending[0], m_pending[1], m_pending[2], input};
    const int32_t result = submit(*m_four, n, 0.0, args, 4);
    releaseTemporary();
    m_firstIsTemporary = true;
    m_pending[0] = result;
    m_pendingCount = 1;
}

int32_t CModLevelerReduction::finish(int32_t n, double scale)
{
    if (m_scaledLast) {
        static const CTRVEKKernel* const kScaled[] = {&CTRVEKSignalKernels::mulc, &CTRVEKSignalKernels::add2mul,
                                                      &CTRVEKSignalKernels::add3mul};
        const int32_t result = submit(*kScaled[m_pendingCount - 1], n, scale, m_pending, m_pendingCount);
        releaseTemporary();
        return result;
    }
    if (m_pendingCount == 1) {
        if (!m_firstIsTemporary)
            m_context->addRef(m_pending[0]);
        return m_pending[0];
    }
    const int32_t result = submit(m_pendingCount == 2 ? *m_two : *m_three, n, 0.0, m_pending, m_pendingCount);
    releaseTemporary();
    return result;
}

int32_t CModLevelerReduction::submit(const CTRVEKKernel& kernel, int32_t n, double parameter, const int32_t* args,
                                     int32_t count)
{
    const int32_t out = m_context->allocSlot(n * 8);
    CTRVEKJob* job = m_context->newJob();
    job->kernel = &kernel;
    job->count = n;
    job->parameter = parameter;
    m_context->setArg(job, 0, out);
    for (int32_t i = 0; i < count; ++i)
        m_context->setArg(job, i + 1, args[i]);
    // Deferred: a dynamic band's leveler may run as one with the rest of the band.
    m_context->deferJob(job);
    return out;
}

void CModLevelerReduction::releaseTemporary()
{
    if (m_firstIsTemporary)
        m_context->releaseSlot(m_pending[0]);
}

} // namespace zul
