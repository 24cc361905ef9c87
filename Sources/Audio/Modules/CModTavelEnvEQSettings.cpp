#include "Audio/Modules/CModTavelEnvEQSettings.h"

#include "Audio/Kernels/CTRVEKEnvelopeState.h"

#include <cstring>

namespace zul {

void CModTavelEnvEQSettings::writeRecord(CTRVEKEnvelopeState& record) const
{
    std::memset(&record, 0, sizeof record);
    // Not a number is not inverted.
    record.invertOutput = invert >= 0.5 ? 1 : 0;
    record.attackTime = attack;
    record.releaseTime = release;
    record.dynAmount = dyn;
    record.envAttackTime = envAttack;
    record.envReleaseTime = envRelease;
}

} // namespace zul
