#include "Audio/Filters/CAudioFilterDecimalList.h"

#include "Core/CLog.h"
#include "Core/CStringList.h"

#include <cmath>
#include <cstdint>

namespace zul {
namespace {

// Significant fraction digits beyond these lie below a double's precision, and
// the kept ones still fit a 64-bit integer.
constexpr int kKeptFractionDigits = 19;

bool isDigit(uint32_t unit)
{
    return unit >= '0' && unit <= '9';
}

// 10^count by multiplication: exact up to 10^22, so a short fraction is
// divided by an exact power.
double powerOfTen(int count)
{
    double power = 1.0;
    for (int i = 0; i < count; ++i)
        power *= 10.0;
    return power;
}

void logInvalid(const CString& piece, double fallback, const CString& attrName, const CString& owner)
{
    CString line("Invalid number '");
    line.append(piece);
    line.append("' in attribute '");
    line.append(attrName);
    line.append("'; ");
    line.append(CString::fromInt(static_cast<int>(fallback)));
    line.append(" is used instead");
    if (!owner.isEmpty()) {
        line.append(" // ");
        line.append(owner);
    }
    writeLogLine(line);
}

} // namespace

bool CAudioFilterDecimalList::parse(const CString& piece, double& value)
{
    const int length = piece.length();
    int i = piece.at(0) == '-' ? 1 : 0;
    const bool negative = i == 1;
    double whole = 0.0;
    const int wholeStart = i;
    for (; i < length && isDigit(piece.at(i)); ++i)
        whole = whole * 10.0 + static_cast<double>(piece.at(i) - '0');
    if (i == wholeStart)
        return false;
    double fraction = 0.0;
    if (i < length && piece.at(i) == '.') {
        ++i;
        const int fractionStart = i;
        uint64_t digits = 0;
        int leadingZeros = 0;
        int kept = 0;
        for (; i < length && isDigit(piece.at(i)); ++i) {
            const uint32_t digit = piece.at(i) - '0';
            if (kept == 0 && digit == 0) {
                ++leadingZeros;
            } else if (kept < kKeptFractionDigits) {
                digits = digits * 10u + digit;
                ++kept;
            }
        }
        if (i == fractionStart)
            return false;
        fraction = static_cast<double>(digits) / powerOfTen(leadingZeros + kept);
    }
    if (i != length)
        return false;
    const double result = negative ? -(whole + fraction) : whole + fraction;
    if (!std::isfinite(result))
        return false;
    value = result;
    return true;
}

bool CAudioFilterDecimalList::read(const CString& text, double fallback, CArray<double>& values,
                                   const CString& attrName, const CString& owner)
{
    CStringList pieces;
    text.split(pieces, ',', true);
    for (const CString* piece : pieces) {
        double value = fallback;
        if (!parse(*piece, value))
            logInvalid(*piece, fallback, attrName, owner);
        if (!values.add(value))
            return false;
    }
    return true;
}

} // namespace zul
