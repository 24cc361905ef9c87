#include "Audio/Modules/CModGlowvaneSettings.h"

#include "Audio/Kernels/CTRVEKSaturationState.h"

#include <cstring>

namespace zul {

void CModGlowvaneSettings::writeBlock(CTRVEKSaturationState& block) const
{
    std::memset(&block, 0, sizeof block);
    const bool fastPartInverted = feedsForward() && invertsFeed();
    block.slopeSetting1 = ratioA;
    block.slopeSetting2 = ratioB;
    block.width1 = kneeA;
    block.width2 = kneeB;
    block.bias = biasI;
    block.baseMix = biasV;
    block.drive = gainI;
    block.mixDepth = fastPartInverted ? -gainV : gainV;
    block.referenceLevel = autoGainPoint;
    block.negateSmoothing = invertsFeed() && !fastPartInverted ? 1 : 0;
    block.smoothingFrequency = feedFrequency;
    block.outputGain = makeupGain;
}

} // namespace zul
