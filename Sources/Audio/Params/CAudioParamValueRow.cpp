/*
 * Resizes a row by filling a second buffer and taking it over as the last step, so a negative
 * count or a failed allocation leaves the old values in place.
 */
#include "Audio/Params/CAudioParamValueRow.h"

#include <cstring>

namespace zul {

bool CAudioParamValueRow::resizeKeeping(int newCount)
{
    if (newCount < 0)
        return false;
    CBuffer<double, 16> grown;
    double* target = grown.allocate(newCount);
    if (newCount && !target)
        return false;
    int kept = newCount < count() ? newCount : count();
    if (kept)
        std::memcpy(target, data(), sizeof(double) * kept);
    // Growing from 4 to 6 doubles copies 4 and clears 2; zero bytes read as 0.0.
    if (newCount > kept)
        std::memset(target + kept, 0, sizeof(double) * (newCount - kept));
    takeOver(grown);
    return true;
}

} // namespace zul
