/*
 * Holds the number parser and the display rules behind the converters' texts. parseDecimal is the
 * single reader of digits, and parseRatio applies it to each side of the colon. The formatters
 * choose decimals and suffix by comparing a rounded magnitude with thresholds, so that the length
 * of a text stays about the same as values grow.
 */
#include "Audio/Params/Converters/ConverterText.h"

#include "Core/CStringList.h"

#include <cmath>
#include <cstdint>

namespace zul {

namespace {

// Fraction digits that a 64-bit denominator (10^18) still holds.
constexpr int kMaxFractionDigits = 18;

CString& withSuffix(CString& out, const CString& text, const char* suffix)
{
    out = text;
    out += suffix;
    return out;
}

} // namespace

// Collects the integer part and the fraction as separate 64-bit integers and joins them at the
// end: "12,5" becomes 12 + 5 / 10. value is written only on the successful return, which callers
// with a default in it depend on.
bool parseDecimal(const CString& text, double& value)
{
    int length = text.length();
    int index = 0;
    bool negative = length > 0 && text.at(0) == '-';
    if (negative)
        index = 1;

    int64_t integerPart = 0;
    int64_t numerator = 0;
    int64_t denominator = 1;
    int fractionDigits = 0;
    bool inFraction = false;
    for (; index < length; ++index) {
        uint32_t c = text.at(index);
        if (c >= '0' && c <= '9') {
            int digit = int(c - '0');
            if (!inFraction) {
                // Tested before multiplying, since signed overflow would be undefined. INT64_MAX
                // itself still passes; one more is refused.
                if (integerPart > (INT64_MAX - digit) / 10)
                    return false;
                integerPart = integerPart * 10 + digit;
            } else if (fractionDigits < kMaxFractionDigits) {
                numerator = numerator * 10 + digit;
                denominator *= 10;
                ++fractionDigits;
            }
        } else if ((c == '.' || c == ',') && !inFraction) {
            inFraction = true;
        } else {
            return false;
        }
    }
    double result = double(integerPart) + double(numerator) / double(denominator);
    value = negative ? -result : result;
    return true;
}

CString& formatFrequency(CString& out, double frequency, int style)
{
    double kilohertz = frequency * 0.001;
    double tenths = roundHalfAwayFromZero(10.0 * frequency);
    if (style == 1) {
        if (tenths < 10000.0)
            out = CString::fromDouble(frequency, 0);
        else if (tenths < 100000.0)
            withSuffix(out, CString::fromDouble(kilohertz, 1), "k");
        else
            withSuffix(out, CString::fromDouble(kilohertz, 0), "k");
        return out;
    }
    // Each limit is tested on the rounded number, so that rounding cannot add a digit: 99.96 has
    // 1000 tenths and shows as "100", not "100.0". Likewise 9995 moves on to one decimal, as
    // "10.0k".
    if (tenths < 1000.0)
        out = CString::fromDouble(frequency, 1);
    else if (roundHalfAwayFromZero(frequency) < 1000.0)
        out = CString::fromDouble(frequency, 0);
    else if (roundHalfAwayFromZero(frequency * 0.1) < 1000.0)
        withSuffix(out, CString::fromDouble(kilohertz, 2), "k");
    else
        withSuffix(out, CString::fromDouble(kilohertz, 1), "k");
    return out;
}

CString& formatTime(CString& out, double value, double scale, bool isExact, int precise, int style)
{
    double shown = value / scale;
    // Rounded without the sign, so negative times get the same layout as positive ones.
    double magnitude = std::floor(std::fabs(shown) + 0.5);
    // The compact form ignores isExact and precise. With scale 0.001, a value of 1.5 is 1500 units
    // and shows as "1.5*".
    if (style == 1) {
        if (magnitude < 10.0)
            out = CString::fromDouble(shown, 1);
        else if (magnitude < 100.0)
            out = CString::fromDouble(shown, 0);
        else
            withSuffix(out, CString::fromDouble(value * 0.001 / scale, 1), "*");
        return out;
    }
    // Without isExact or precise, 9.4 shows as "9.40", while 9.6 rounds to 10 and shows as "9.6".
    int decimals = precise;
    if (isExact || magnitude < 10.0)
        decimals += 2;
    else if (magnitude < 100.0)
        decimals += 1;
    out = CString::fromDouble(shown, decimals);
    return out;
}

namespace {

bool parseRatioPart(const CString& piece, double& value)
{
    // parseDecimal refuses blanks, so trimming here is what allows "4 : 1".
    return parseDecimal(piece.trim(), value);
}

} // namespace

bool parseRatio(const CString& text, double& ratio)
{
    CStringList pieces;
    text.split(pieces, ':', true);
    if (pieces.count() < 1 || pieces.count() > 2)
        return false;
    // A lone number "4" keeps this 1 and means "4:1", a ratio of 0.25.
    double b = 1.0;
    if (pieces.count() == 2 && !parseRatioPart(*pieces.at(1), b))
        return false;
    double a = 0.0;
    // The first number is the divisor below, so zero cannot be accepted.
    if (!parseRatioPart(*pieces.at(0), a) || a == 0.0)
        return false;
    double r = b / a;
    // Exactly 1 has no side in the display ("1:x" or "x:1"); typed values
    // close to it are kept just off it.
    if (std::fabs(r - 1.0) < 0.001)
        r = r <= 1.0 ? 0.999 : 1.001;
    ratio = r;
    return true;
}

CString& formatRatio(CString& out, double ratio, int decimals, int style)
{
    int n = style == 1 ? 1 : decimals;
    int fewer = n > 0 ? n - 1 : 0;
    // Thousandths of the inverse ratio pick the side: 0.999 gives 1001 and the "x:1" form, 1.001
    // gives 999 and "1:x".
    double k = roundHalfAwayFromZero(1000.0 / ratio);
    if (k > 1000.0) {
        // From 10 upwards one decimal is dropped: with two decimals, 0.05 shows as "20.0:1".
        withSuffix(out, CString::fromDouble(1.0 / ratio, k >= 10000.0 ? fewer : n), ":1");
        return out;
    }
    out = "1:";
    out += CString::fromDouble(ratio, roundHalfAwayFromZero(10.0 * ratio) >= 100.0 ? fewer : n);
    return out;
}

} // namespace zul
