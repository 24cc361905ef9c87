#include "Audio/Modules/CModSignalMixModule.h"

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"

#include <cmath>

namespace zul {

namespace {

// Decibels per neper of amplitude: 20 / ln 10.
constexpr double kDecibelsPerNeper = 8.685889638065037;

} // namespace

void CModSignalMixModule::regParams()
{
    registerParam(0, m_gainParam);
    registerParam(1, m_dbMultParam);
    registerParam(2, m_dbMult2Param);
}

void CModSignalMixModule::update()
{
    if (isFullUpdate()) {
        for (int32_t k = 0; k < channelCount(); ++k) {
            m_sideLinks1[k] = findSideInput(1, k);
            m_sideLinks2[k] = findSideInput(2, k);
        }
    }
    const double gain = paramValue(m_gainParam, 1.0);
    m_mixGainFactor = gain;
    // A NaN gain counts as active.
    m_mixGainActive = !(std::fabs(gain - 1.0) <= 2.220446049250313e-16);
    if (!m_mixGainActive)
        return;
    const double decibels = kDecibelsPerNeper * std::log(gain);
    const double m1 = paramValue(m_dbMultParam, 1.0);
    const double m2 = paramValue(m_dbMult2Param, 0.0);
    m_mixGainFactor = std::exp((m1 * decibels + m2 * std::fabs(decibels)) / kDecibelsPerNeper);
}

void CModSignalMixModule::submitJobs(int32_t n)
{
    CTRVEKContext& ctx = context();
    for (int32_t k = 0; k < channelCount(); ++k) {
        if (!isMixEnabled(k)) {
            passInput(k);
            continue;
        }
        CTRVEKJob* job = ctx.newJob();
        job->kernel = m_mixGainActive ? &CTRVEKSignalKernels::mixbc : &CTRVEKSignalKernels::mixb;
        job->count = n;
        job->parameter = m_mixGainFactor;
        ctx.setArg(job, 0, newOutput(k, n));
        ctx.setArg(job, 1, inputHandle(k));
        ctx.setArg(job, 2, (*m_sideLinks1[k])->handle);
        ctx.setArg(job, 3, (*m_sideLinks2[k])->handle);
        // Deferred: a dynamic band's jobs may run as one with the bands around it.
        ctx.deferJob(job);
    }
}

} // namespace zul
