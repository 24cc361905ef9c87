#include "Audio/Modules/CModResampler.h"

#include "Audio/Modules/CModResamplerDef.h"
#include "Audio/Processes/CAudioProcessParamRef.h"
#include "Core/CError.h"
#include "Core/ParamRounding.h"

#include <algorithm>

namespace zul {

namespace {

const char* const kInterpolatorPath = "shared::audio.modUpsamplerInterpolator";
const char* const kDecimatorPath = "shared::audio.modDownsamplerDecimator";
const char* const kSteepFilterPath = "shared::audio.modResamplerFilterSteep";
const char* const kSoftFilterPath = "shared::audio.modResamplerFilterSoft";

int32_t roundedValue(const CAudioProcessParamRef* view, double fallback)
{
    return roundToInt32(view ? view->valueAt(0, 0, fallback) : fallback);
}

} // namespace

// Its chain changes only in prepare, on an event: at level 0 (no stage) its
// composite may wire around it.
CModResampler::CModResampler()
{
    setNumbering(true);
    allowPassInputThrough(PassThrough::everyLayout);
}

CError* CModResampler::init()
{
    const auto* def = dynamic_cast<const CModResamplerDef*>(definition());
    m_isUpsampler = def && def->isUpsampler();
    if (!def)
        return ZUL_ERROR(fullName() ? *fullName() : CString(),
                         "@zulstr_CModResampler_init_DefClassInvalid Resampler def of invalid class supplied.");
    const char* const ratePath = m_isUpsampler ? kInterpolatorPath : kDecimatorPath;
    if (CError* error = def->findObjectChecked(m_rateStage, CString(ratePath)))
        return ZUL_ERROR_PASS(error, def->fullName());
    if (CError* error = def->findObjectChecked(m_steepFilter, CString(kSteepFilterPath)))
        return ZUL_ERROR_PASS(error, def->fullName());
    if (CError* error = def->findObjectChecked(m_softFilter, CString(kSoftFilterPath)))
        return ZUL_ERROR_PASS(error, def->fullName());
    return CModProcessSeq::init();
}

void CModResampler::bindParams()
{
    bindParamByIndex(0, &m_modeView, &m_modeChangeFlags);
    bindParamByIndex(1, &m_hostModeView, &m_hostModeChangeFlags);
}

int32_t CModResampler::wantedLevel() const
{
    const int32_t mode = roundedValue(m_modeView, 1.0);
    const int32_t level = mode != 0 ? mode - 1 : roundedValue(m_hostModeView, 0.0);
    // A stored or host value beyond the range must not build a chain without end.
    return std::clamp(level, 0, kMaxLevel);
}

void CModResampler::prepare()
{
    if (!m_rateStage || !m_steepFilter || !m_softFilter)
        return;
    const int32_t wanted = wantedLevel();
    while (level() > wanted)
        removeStage();
    while (level() < wanted && addStage()) {
    }
}

bool CModResampler::addStage()
{
    const int32_t count = chainLength();
    CAudioProcessDefBase& filter = count == 0 ? *m_steepFilter : *m_softFilter;
    // Upsampler: interpolator, then filter, appended. Downsampler: filter,
    // then decimator, in front of the chain.
    const int32_t ratePosition = m_isUpsampler ? count : 0;
    const int32_t filterPosition = m_isUpsampler ? count + 1 : 0;
    if (!insertChild(ratePosition, "modInterpDecim", *m_rateStage))
        return false;
    if (insertChild(filterPosition, "modFilter", filter))
        return true;
    // Half a stage would leave the chain at no level at all.
    removeChildAt(m_isUpsampler ? count : 0);
    return false;
}

void CModResampler::removeStage()
{
    // The stage added last is the one at the highest rate: the end of the
    // upsampler's chain, the front of the downsampler's.
    for (int32_t i = 0; i < 2 && chainLength() > 0; ++i)
        removeChildAt(m_isUpsampler ? chainLength() - 1 : 0);
}

} // namespace zul
