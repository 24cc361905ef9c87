#include "Audio/Modules/CModVizTiming.h"

#include "Core/CString.h"

#include <cmath>

namespace zul {

namespace {

// The decimal text of an fps attribute; false when it is not one.
bool parseDecimal(const CString& text, double& value)
{
    int i = 0;
    const int n = text.length();
    const bool negative = n > 0 && text.at(0) == '-';
    if (negative)
        ++i;
    double whole = 0.0;
    int digits = 0;
    for (; i < n && text.at(i) >= '0' && text.at(i) <= '9'; ++i, ++digits)
        whole = whole * 10.0 + (text.at(i) - '0');
    double fraction = 0.0;
    if (i < n && (text.at(i) == '.' || text.at(i) == ',')) {
        double scale = 1.0;
        for (++i; i < n && text.at(i) >= '0' && text.at(i) <= '9'; ++i, ++digits, scale *= 10.0)
            fraction = fraction * 10.0 + (text.at(i) - '0');
        fraction /= scale;
    }
    if (i != n || digits == 0)
        return false;
    value = negative ? -(whole + fraction) : whole + fraction;
    return true;
}

} // namespace

double CModVizTiming::usableRate(double rate)
{
    return std::isfinite(rate) && rate > 0.0 ? rate : kFallbackRate;
}

double CModVizTiming::frameRate(const CString& text, double environmentRate)
{
    if (text.isEmpty())
        return usableRate(environmentRate);
    double value = 0.0;
    if (!parseDecimal(text, value))
        return kFallbackRate;
    return usableRate(value);
}

int32_t CModVizTiming::intervalSamples(double sampleRate, double rate)
{
    const double samples = roundHalfAwayFromZero(sampleRate / usableRate(rate));
    if (!(samples >= 1.0))
        return 1;
    if (samples >= kMaxInterval)
        return kMaxInterval;
    return static_cast<int32_t>(samples);
}

} // namespace zul
