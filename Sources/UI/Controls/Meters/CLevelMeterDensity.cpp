// The level meter's density mode: per bar a histogram over its lamps of
// where the level has been, each update adding the time that passed to
// the lamps the level swept through and every lamp decaying by ten per
// peak time.
#include "UI/Controls/Meters/CLevelMeter.h"
#include "UI/Controls/Meters/CLevelMeterListener.h"
#include "UI/Views/CRenderClock.h"

#include <cmath>

namespace zul {

void CLevelMeter::setChannelLevel(int32_t listener, int32_t channel, double time)
{
    if (!densityMode || multibandDisplay)
        return;
    if (channel < 0) {
        resetDensity();
        return;
    }
    if (listener < 0 || listener >= listeners.count())
        return;
    CMeterLevel level{true, kSilence};
    const bool active = listeners[listener]->getChannelLevel(channel, false, level);
    addDensity(channel, level.level, active);
    updateElapsed(channel, time);
}

void CLevelMeter::setBandLevel(int32_t listener, int32_t band, double time)
{
    if (!densityMode || !multibandDisplay)
        return;
    if (band < 0) {
        resetDensity();
        return;
    }
    if (listener < 0 || listener >= listeners.count())
        return;
    const CLevelMeterListener& source = *listeners[listener];
    double level = kSilence;
    bool active = false;
    if (band < source.bandCount()) {
        const double value = source.bandValues[band];
        level = isRawData() ? value : CMeterLevel::toDecibels(value);
        active = source.isBandComplete(band);
    }
    addDensity(band, level, active);
    updateElapsed(band, time);
}

void CLevelMeter::resetDensity()
{
    elapsed.clear();
    lastTime.clear();
    lastLevel.clear();
    hasLastLevel.clear();
    densityBins.clear();
    invalidate();
}

void CLevelMeter::addDensity(int32_t bar, double level, bool active)
{
    if (!densityMode || bar < 0)
        return;
    while (densityBins.count() <= bar) {
        if (!densityBins.add(new CArray<double, 4>))
            return;
    }
    CArray<double, 4>& values = *densityBins[bar];
    if (values.count() != lampCount) {
        values.resize(lampCount);
        for (double& v : values)
            v = 0.0;
    }
    const double dt = bar < elapsed.count() ? elapsed[bar] : 0.0;
    // A peak time of 0 would decay by 0.1^inf and make the histogram NaN.
    const double decay = std::pow(0.1, dt / std::fmax(peakTime, kShortestPeakTime));
    for (double& v : values)
        v *= decay;
    if (!active)
        return;
    if (hasLastLevel.count() <= bar) {
        lastLevel.resize(bar + 1);
        hasLastLevel.resize(bar + 1);
    }
    const double previous = hasLastLevel[bar] ? lastLevel[bar] : level;
    lastLevel[bar] = level;
    hasLastLevel[bar] = true;
    double lo = 0.0, hi = 0.0;
    sortedCoordinates(level, previous, lo, hi);
    const int32_t f = static_cast<int32_t>(std::floor(lo));
    const int32_t g = static_cast<int32_t>(std::floor(hi));
    for (int32_t j = f; j <= g + 1; ++j) {
        if (j < 0 || j >= lampCount)
            continue;
        const double w = j == f ? 1.0 + f - lo : (j == g + 1 ? hi - g : 1.0);
        values[j] += 10.0 * dt * w;
    }
}

void CLevelMeter::updateElapsed(int32_t bar, double time)
{
    const double t = time < 0.0 ? CRenderClock::now() : time;
    // A time stamp that is not a number or is endless says nothing about
    // the time that passed; kept, it would make the next interval endless
    // and every lamp of the bar NaN for good.
    if (bar < 0 || !std::isfinite(t))
        return;
    while (lastTime.count() <= bar)
        lastTime.add(t);
    while (elapsed.count() <= bar)
        elapsed.add(0.0);
    if (std::fabs(t - lastTime[bar]) > kEpsilon) {
        elapsed[bar] = t - lastTime[bar];
        lastTime[bar] = t;
    }
}

} // namespace zul
