#pragma once

#include "Core/CString.h"

#include <cstdint>

namespace zul {

// The values of a parameter that satisfy a bypass-state condition, from a
// text such as "[0;1]" or "(0.5;*;0.5)": bounds quantised to multiples of
// the step (0.01 unless given), each bound included or not, or unbounded.
// Bounds are whole step counts kept as doubles: a bound far beyond 32 bits of
// steps stays what the text says instead of saturating. The definition and
// the composite's run-time test both use contains, so they cannot disagree.
struct CAudioProcessBypassRange {
    static constexpr double kDefaultStep = 0.01;

    // False on any fault, leaving the record as it was.
    bool parse(const CString& text);
    // x quantised to the step lies within both bounds (a range that was
    // never parsed holds nothing).
    bool contains(double x) const;

    bool defined = false;
    double lower = 0.0;
    bool lowerUnbounded = false;
    bool lowerClosed = false;
    double upper = 0.0;
    bool upperUnbounded = false;
    bool upperClosed = false;
    double step = kDefaultStep;
};

} // namespace zul
