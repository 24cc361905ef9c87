#include "Audio/Processes/CAudioProcessBypassRange.h"

#include "Audio/Params/Converters/ConverterText.h"
#include "Core/CStringList.h"

#include <cmath>

namespace zul {
namespace {

// One bound: "*" for none, else a decimal number quantised to the step.
bool parseBound(const CString& piece, double step, double& bound, bool& unbounded)
{
    unbounded = piece == "*";
    if (unbounded)
        return true;
    double value = 0.0;
    if (!parseDecimal(piece, value))
        return false;
    bound = roundHalfAwayFromZero(value / step);
    return std::isfinite(bound);
}

} // namespace

bool CAudioProcessBypassRange::parse(const CString& text)
{
    int length = text.length();
    if (length < 5)
        return false;
    uint32_t first = text.at(0);
    uint32_t last = text.at(length - 1);
    if ((first != '[' && first != '(') || (last != ']' && last != ')'))
        return false;
    CStringList pieces;
    text.mid(1, length - 2).split(pieces, ';', true);
    if (pieces.count() != 2 && pieces.count() != 3)
        return false;
    CAudioProcessBypassRange parsed;
    parsed.lowerClosed = first == '[';
    parsed.upperClosed = last == ']';
    // Multiples of a step of 0 or below are no quantisation at all.
    if (pieces.count() == 3 && (!parseDecimal(pieces.at(2)->trim(), parsed.step) || !(parsed.step > 0.0)))
        return false;
    if (!parseBound(pieces.at(0)->trim(), parsed.step, parsed.lower, parsed.lowerUnbounded) ||
        !parseBound(pieces.at(1)->trim(), parsed.step, parsed.upper, parsed.upperUnbounded))
        return false;
    if (!parsed.lowerUnbounded && !parsed.upperUnbounded && parsed.upper < parsed.lower)
        return false;
    parsed.defined = true;
    *this = parsed;
    return true;
}

bool CAudioProcessBypassRange::contains(double x) const
{
    if (!defined)
        return false;
    // Compared as doubles: a value far outside the bounds has no 32-bit step count.
    const double k = roundHalfAwayFromZero(x / step);
    bool aboveLower = lowerUnbounded || k > lower || (k == lower && lowerClosed);
    bool belowUpper = upperUnbounded || k < upper || (k == upper && upperClosed);
    return aboveLower && belowUpper;
}

} // namespace zul
