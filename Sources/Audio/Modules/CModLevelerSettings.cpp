#include "Audio/Modules/CModLevelerSettings.h"

#include "Core/CString.h"

#include <cmath>

namespace zul {

void CModLevelerSettings::setMode(double mode)
{
    useMinimum = roundHalfAwayFromZero(mode) != 0.0;
}

void CModLevelerSettings::setMix(double mix)
{
    mixAmount = mix;
    meanEnabled = std::fabs(mix) > kTolerance;
    extremeEnabled = std::fabs(mix - 1.0) > kTolerance;
}

void CModLevelerSettings::setLinking(double linking)
{
    unlinkAmount = 1.0 - linking;
    linkEnabled = std::fabs(linking) > kTolerance;
    linkPartial = std::fabs(1.0 - linking) > kTolerance;
}

} // namespace zul
