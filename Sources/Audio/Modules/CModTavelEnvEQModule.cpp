#include "Audio/Modules/CModTavelEnvEQModule.h"

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKEnvelopeKernels.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Modules/CModTavelEnvEQSettings.h"
#include "Audio/Modules/ModuleJobs.h"

namespace zul {

CModTavelEnvEQModule::~CModTavelEnvEQModule()
{
    if (m_recordContext)
        m_recordContext->releaseSlot(m_record);
}

void CModTavelEnvEQModule::regParams()
{
    for (int32_t key = 0; key < kParamCount; ++key)
        registerParam(key, m_params[key]);
}

void CModTavelEnvEQModule::update()
{
    if (isFullUpdate())
        m_sideLink = findSideInput(1);
    CTRVEKContext& ctx = context();
    const int32_t record = ctx.allocSlot(int32_t(sizeof(CTRVEKEnvelopeState)));
    // Out of slots: the envelope goes on with the record it has.
    if (CTRVEKBufferHandle::isNone(record))
        return;
    CModTavelEnvEQSettings s;
    s.invert = paramValue(m_params[0], s.invert);
    s.attack = paramValue(m_params[1], s.attack);
    s.release = paramValue(m_params[2], s.release);
    s.dyn = paramValue(m_params[3], s.dyn);
    s.envAttack = paramValue(m_params[4], s.envAttack);
    s.envRelease = paramValue(m_params[5], s.envRelease);
    s.writeRecord(*static_cast<CTRVEKEnvelopeState*>(ctx.slotData(record)));
    const int32_t previous = m_record;
    const bool carryOver = !isFullUpdate() && m_recordContext == &ctx && !CTRVEKBufferHandle::isNone(previous);
    if (carryOver)
        ctx.runKernel2(CTRVEKEnvelopeKernels::tavelenvequ, 0, sampleRate(), record, previous);
    else
        ctx.runKernel2(CTRVEKEnvelopeKernels::tavelenveqi, 0, sampleRate(), record, CTRVEKBufferHandle::kNone);
    if (m_recordContext)
        m_recordContext->releaseSlot(previous);
    m_recordContext = &ctx;
    m_record = record;
}

void CModTavelEnvEQModule::submitJobs(int32_t n)
{
    CTRVEKContext& ctx = context();
    for (int32_t k = 0; k < channelCount(); ++k) {
        const int32_t out = newOutput(k, n);
        if (k == 0 && m_sideLink && *m_sideLink) {
            // Deferred: a dynamic band's jobs may run as one with the bands around it.
            deferKernel4(ctx, CTRVEKEnvelopeKernels::tavelenveq, n, out, m_record, inputHandle(0),
                         (*m_sideLink)->handle);
        } else {
            ctx.runKernel2(CTRVEKSignalKernels::fill0, n, 0.0, out, CTRVEKBufferHandle::kNone);
        }
    }
}

void CModTavelEnvEQModule::clear()
{
    if (m_recordContext && !CTRVEKBufferHandle::isNone(m_record))
        m_recordContext->runKernel2(CTRVEKEnvelopeKernels::tavelenveqc, 0, 0.0, m_record, CTRVEKBufferHandle::kNone);
}

} // namespace zul
