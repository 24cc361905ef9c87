#include "Audio/Modules/CModGlowvaneModule.h"

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSaturationKernels.h"
#include "Audio/Modules/CModGlowvaneSettings.h"
#include "Audio/Modules/ModuleJobs.h"

namespace zul {

CModGlowvaneModule::~CModGlowvaneModule()
{
    releaseBlock();
}

void CModGlowvaneModule::regParams()
{
    for (int32_t key = 0; key < kParamCount; ++key)
        registerParam(key, m_params[key]);
}

void CModGlowvaneModule::update()
{
    if (isFullUpdate())
        m_sideInput = findSideInput(1);
    releaseBlock();
    CTRVEKContext& ctx = context();
    m_block = ctx.allocSlot(int32_t(sizeof(CTRVEKSaturationState)));
    if (CTRVEKBufferHandle::isNone(m_block))
        return; // out of slots: the jobs run silent
    m_blockContext = &ctx;
    CModGlowvaneSettings s;
    double* const fields[kParamCount] = {&s.ratioA,     &s.ratioB, &s.kneeA,     &s.kneeB,         &s.biasI,
                                         &s.biasV,      &s.gainI,  &s.gainV,     &s.autoGainPoint, &s.feedFrequency,
                                         &s.feedInvert, &s.type,   &s.makeupGain};
    for (int32_t key = 0; key < kParamCount; ++key)
        *fields[key] = paramValue(m_params[key], *fields[key]);
    s.writeBlock(*static_cast<CTRVEKSaturationState*>(ctx.slotData(m_block)));
    m_feedsForward = s.feedsForward();
    ctx.runKernel2(CTRVEKSaturationKernels::glowvanei, 0, sampleRate(), m_block, CTRVEKBufferHandle::kNone);
}

void CModGlowvaneModule::submitJobs(int32_t n)
{
    if (channelCount() == 0)
        return;
    // A module given more channels than its one shapes the first and passes the others on.
    for (int32_t k = 1; k < channelCount(); ++k)
        passInput(k);
    if (!m_sideInput || !*m_sideInput) {
        passInput(0);
        return;
    }
    const CTRVEKKernel& transfer =
        m_feedsForward ? CTRVEKSaturationKernels::glowvane2 : CTRVEKSaturationKernels::glowvane;
    const int32_t out = newOutput(0, n);
    runKernel4(context(), transfer, n, out, m_block, inputHandle(0), (*m_sideInput)->handle);
}

void CModGlowvaneModule::clear()
{
    if (m_blockContext)
        m_blockContext->runKernel2(CTRVEKSaturationKernels::glowvanec, 0, 0.0, m_block, CTRVEKBufferHandle::kNone);
}

void CModGlowvaneModule::releaseBlock()
{
    if (m_blockContext)
        m_blockContext->releaseSlot(m_block);
    m_blockContext = nullptr;
    m_block = CTRVEKBufferHandle::kNone;
}

} // namespace zul
