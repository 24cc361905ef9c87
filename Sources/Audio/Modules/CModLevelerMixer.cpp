#include "Audio/Modules/CModLevelerMixer.h"

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"

namespace zul {

CModLevelerMixer::CModLevelerMixer()
{
    using K = CTRVEKSignalKernels;
    m_minimum.setKernels(&K::min4, &K::min3, &K::min2, false);
    m_maximum.setKernels(&K::max4, &K::max3, &K::max2, false);
    m_sum.setKernels(&K::add4, nullptr, nullptr, true);
}

void CModLevelerMixer::setContext(CTRVEKContext* context)
{
    m_context = context;
    m_minimum.setContext(context);
    m_maximum.setContext(context);
    m_sum.setContext(context);
}

int32_t CModLevelerMixer::process(const CModLevelerSettings& settings, const int32_t* inputs, int32_t count, int32_t n,
                                  int32_t* outputs)
{
    if (!settings.linkEnabled) {
        for (int32_t i = 0; i < count; ++i) {
            m_context->addRef(inputs[i]);
            outputs[i] = inputs[i];
        }
        return count;
    }
    const int32_t level = commonLevel(settings, inputs, count, n);
    if (!settings.linkPartial) {
        outputs[0] = level;
        return 1;
    }
    for (int32_t i = 0; i < count; ++i)
        outputs[i] = mix(inputs[i], level, n, settings.unlinkAmount);
    m_context->releaseSlot(level);
    return count;
}

int32_t CModLevelerMixer::commonLevel(const CModLevelerSettings& settings, const int32_t* inputs, int32_t count,
                                      int32_t n)
{
    const int32_t extreme = settings.extremeEnabled
                                ? (settings.useMinimum ? m_minimum : m_maximum).reduce(inputs, count, n, 1.0)
                                : CTRVEKBufferHandle::kNone;
    if (!settings.meanEnabled)
        return extreme;
    const int32_t mean = m_sum.reduce(inputs, count, n, 1.0 / count);
    if (!settings.extremeEnabled)
        return mean;
    const int32_t level = mix(mean, extreme, n, settings.mixAmount);
    m_context->releaseSlot(mean);
    m_context->releaseSlot(extreme);
    return level;
}

// b + amount x (a - b) in a new buffer.
int32_t CModLevelerMixer::mix(int32_t a, int32_t b, int32_t n, double amount)
{
    const int32_t out = m_context->allocSlot(n * 8);
    m_context->runKernel3(CTRVEKSignalKernels::mix, n, amount, out, a, b);
    return out;
}

} // namespace zul
