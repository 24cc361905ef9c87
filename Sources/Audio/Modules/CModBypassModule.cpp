#include "Audio/Modules/CModBypassModule.h"

#include "Audio/Processes/CAudioProcessHotLines.h"

namespace zul {

void CModBypassModule::regParams()
{
    registerParam(0, m_enableParam);
    registerParam(1, m_groupSoloParam);
}

void CModBypassModule::update()
{
    if (isFullUpdate())
        for (int32_t k = 0; k < channelCount(); ++k)
            m_dryInputs[k] = findSideInput(1, k);
    // The bypass switch is one for the whole instance: group 0, element 0.
    if (m_enableParam.changed)
        m_isBypassed = m_enableParam.view && m_enableParam.view->valueAt(0, 0, 0.0) > 0.5;
    bool dryMissing = false;
    for (int32_t k = 0; k < channelCount(); ++k)
        dryMissing = dryMissing || !m_dryInputs[k];
    m_isMuted = (m_isBypassed && dryMissing) || isSoloedAway();
    if (m_isMuted)
        m_noise.ensure(context());
    else
        m_noise.drop();
}

bool CModBypassModule::isSoloedAway() const
{
    const CAudioProcessParamRef* view = m_groupSoloParam.view;
    if (!view || !view->storage.isDefined())
        return false;
    const CAudioParamStorage& storage = view->storage;
    bool anySoloed = false;
    bool ownSoloed = false;
    for (int32_t group = 0; group < storage.groupCount(); ++group) {
        if (!storage.hasValue(group, 0) || !(storage.value(group, 0) >= 0.5))
            continue;
        anySoloed = true;
        ownSoloed = ownSoloed || group == groupIndex();
    }
    return anySoloed && !ownSoloed;
}

void CModBypassModule::submitJobs(int32_t n)
{
    for (int32_t k = 0; k < channelCount(); ++k) {
        if (m_isMuted)
            m_noise.submitNoise(*this, k, n);
        else if (m_isBypassed)
            passHandle(k, (*m_dryInputs[k])->handle);
        else
            passInput(k);
    }
}

// Its step decides by the flags and, bypassed, takes each channel's dry
// input down its entry.
void CModBypassModule::collectStateLines(CAudioProcessHotLines& lines) const
{
    lines.addRange(&m_isBypassed, static_cast<size_t>(reinterpret_cast<const char*>(&m_noise + 1) -
                                                      reinterpret_cast<const char*>(&m_isBypassed)));
    lines.addRange(m_dryInputs, sizeof(m_dryInputs[0]) * static_cast<size_t>(channelCount()));
}

} // namespace zul
