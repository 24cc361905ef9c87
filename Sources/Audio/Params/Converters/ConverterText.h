#pragma once

#include "Core/CString.h"

// Display texts of parameter values: the number rule every typed value goes
// through, and the frequency, time and ratio texts of the converters. Texts
// carry no unit; the converter's label is shown beside them.
namespace zul {

// K x ln(v) = 20 x log10(v): decibels of a linear gain factor.
constexpr double kDecibelsPerNeper = 8.685889638065037;

// The decimal-text rule: an optional leading '-', digits, then at most one '.'
// or ',' followed by digits only. No blanks, sign '+', exponent or thousands
// separator. An empty text, "-" and "." read as 0. Returns false (value
// untouched) when the text is not a number, including an integer part too long
// for 64 bits; fraction digits beyond the 18th cannot change the double and are
// checked but not accumulated.
bool parseDecimal(const CString& text, double& value);

// Hz up to 999, then kHz with a final "k"; style 1 is the compact form.
CString& formatFrequency(CString& out, double frequency, int style);

// A time shown in the converter's display unit (value / scale); the compact
// form (style 1) switches to thousands of that unit with a final '*'.
CString& formatTime(CString& out, double value, double scale, bool isExact, int precise, int style);

// "a:b" (blanks around either number allowed) or a single number a meaning
// "a:1"; the result b / a never is exactly 1 (0.999 or 1.001 instead).
bool parseRatio(const CString& text, double& ratio);

// "1:x" for ratios of about 1 and above, "x:1" below; style 1 uses one decimal.
CString& formatRatio(CString& out, double ratio, int decimals, int style);

} // namespace zul
