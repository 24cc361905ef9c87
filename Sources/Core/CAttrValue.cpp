/*
 * Stores an attribute value as one kind and converts it to other kinds on demand. A store replaces
 * the form bits, keeps the slot's own bits and raises the revision. Reads of anything but a
 * pointer go through ensureForm, which returns a cached form or runs the conversion table on the
 * stored kind and caches the result. Decimal text parsing and rounding to 32 bits serve that
 * table.
 */
#include "Core/CAttrValue.h"

#include <cmath>

namespace zul {

namespace {

constexpr int kExactDigits = 18; // what a 64-bit accumulator holds without overflow

bool isDigit(uint32_t unit)
{
    return unit >= '0' && unit <= '9';
}

} // namespace

// Collects integer and fraction digits separately and joins them at the end: "-12,5" gives integer
// 12, fraction 5 and scale 10, so 12 + 5/10, negated to -12.5. Digits may be missing on either
// side of the separator.
bool parseDecimalText(const CString& text, double& out)
{
    out = 0.0;
    int length = text.length();
    int i = 0;
    bool negative = text.at(0) == '-';
    if (negative)
        ++i;
    // Integer digits beyond what 64 bits hold exactly carry on in double
    // precision instead of overflowing.
    uint64_t integer = 0;
    double largeInteger = 0.0;
    int integerDigits = 0;
    for (; i < length && isDigit(text.at(i)); ++i) {
        uint32_t digit = text.at(i) - '0';
        // The 19th digit seeds largeInteger from the 18 digits gathered so far; later digits
        // continue from largeInteger itself.
        if (integerDigits < kExactDigits)
            integer = integer * 10 + digit;
        else
            largeInteger = (integerDigits == kExactDigits ? double(integer) : largeInteger) * 10.0 + digit;
        ++integerDigits;
    }
    uint64_t fraction = 0;
    uint64_t scale = 1;
    if (i < length && (text.at(i) == '.' || text.at(i) == ',')) {
        int fractionDigits = 0;
        for (++i; i < length; ++i) {
            if (!isDigit(text.at(i)))
                return false;
            // Digits past the 18th are below double precision anyway.
            if (fractionDigits++ < kExactDigits) {
                fraction = fraction * 10 + (text.at(i) - '0');
                scale *= 10;
            }
        }
    }
    // Catches a stray character after the integer digits, as in "12a"; after a separator the loop
    // above has already checked the rest.
    if (i < length)
        return false;
    double value = integerDigits > kExactDigits ? largeInteger : double(integer);
    value += double(fraction) / double(scale);
    out = negative ? -value : value;
    return true;
}

bool doubleToInt32(double value, int32_t& out)
{
    // NaN would fail both range tests below and reach the cast, which is undefined for it.
    if (std::isnan(value))
        return false;
    double rounded = roundHalfAwayFromZero(value);
    // The limits are tested after rounding, so 2147483646.5 becomes INT32_MAX here, and infinities
    // saturate too.
    if (rounded >= 2147483647.0)
        out = INT32_MAX;
    else if (rounded <= -2147483648.0)
        out = INT32_MIN;
    else
        out = static_cast<int32_t>(rounded);
    return true;
}

CAttrValue& CAttrValue::assign(const CAttrValue& source)
{
    if (&source == this)
        return *this;
    ++m_revision;
    m_kind = source.m_kind;
    // Example: an int with cached text (0x0C) assigned to a slot with flags 0x48 gives 0x4C; the
    // text bit is then dropped, leaving 0x44. Text is copied only when it is the stored kind,
    // otherwise it is made again on request.
    m_flags = (source.m_flags & kFormMask) | (m_flags & kSlotMask);
    if (m_kind == kString)
        m_string.assign(source.m_string);
    else
        m_flags &= ~uint32_t(kHasString);
    if (m_flags & kHasBool)
        m_bool = source.m_bool;
    if (m_flags & kHasDouble)
        m_double = source.m_double;
    if (m_flags & kHasInt)
        m_int = source.m_int;
    if (m_flags & kHasPointer)
        m_pointer = source.m_pointer;
    return *this;
}

bool CAttrValue::hasSameContent(const CAttrValue& other) const
{
    // Int 1 and double 1.0 therefore differ, even if one has the other's form cached.
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case kBool:
        return m_bool == other.m_bool;
    case kDouble:
        return m_double == other.m_double || (std::isnan(m_double) && std::isnan(other.m_double));
    case kInt:
        return m_int == other.m_int;
    case kString:
        return m_string == other.m_string;
    case kPointer:
        return m_pointer == other.m_pointer;
    }
    return false;
}

void CAttrValue::setFromCString(const CString& text)
{
    setForm(kString, kHasString);
    m_string.assign(text);
}

void CAttrValue::setFromChars(const char* text)
{
    setForm(kString, kHasString);
    m_string.assign(text);
}

// Across kinds only the matching field of out is written, not its kind or flags, so the caller
// must do that bookkeeping. The table is not symmetric: an int converts to bool, a double does
// not.
bool CAttrValue::convert(Kind wanted, CAttrValue& out) const
{
    if (wanted == m_kind) {
        out.assign(*this);
        return true;
    }
    switch (m_kind) {
    case kBool:
        if (wanted == kInt) {
            out.m_int = m_bool ? 1 : 0;
            return true;
        }
        if (wanted == kString) {
            out.m_string.assign(m_bool ? "true" : "false");
            return true;
        }
        return false;
    case kDouble:
        if (wanted == kInt)
            return doubleToInt32(m_double, out.m_int);
        if (wanted == kString) {
            out.m_string = CString::fromDouble(m_double, 4);
            return true;
        }
        return false;
    case kInt:
        if (wanted == kBool) {
            out.m_bool = m_int != 0;
            return true;
        }
        if (wanted == kDouble) {
            out.m_double = m_int;
            return true;
        }
        if (wanted == kString) {
            out.m_string = CString::fromInt(m_int, 0, 10);
            return true;
        }
        return false;
    case kString:
        return convertFromString(wanted, out);
    case kPointer:
        return false;
    }
    return false;
}

bool CAttrValue::convertFromString(Kind wanted, CAttrValue& out) const
{
    bool ok = false;
    switch (wanted) {
    case kBool:
        out.m_bool = m_string.toBool(false, &ok);
        return ok;
    case kDouble:
        return parseDecimalText(m_string, out.m_double);
    case kInt:
        out.m_int = m_string.toInt(0, &ok);
        return ok;
    default:
        return false;
    }
}

// A failed conversion leaves the value untouched, so a value whose every
// form was asked for once is only read from then on: threads may read it at
// once while nobody stores into it (the shared tree's attributes).
bool CAttrValue::ensureForm(Kind kind, uint32_t formFlag)
{
    if (hasForm(formFlag))
        return true;
    // A failing conversion may still write its output, as parseDecimalText does with 0.0, so the
    // result goes to a temporary first.
    CAttrValue converted;
    if (!convert(kind, converted))
        return false;
    switch (kind) {
    case kBool:
        m_bool = converted.m_bool;
        break;
    case kDouble:
        m_double = converted.m_double;
        break;
    case kInt:
        m_int = converted.m_int;
        break;
    case kString:
        m_string = converted.m_string;
        break;
    case kPointer:
        m_pointer = converted.m_pointer;
        break;
    }
    // The kind and revision stay as they are, so further conversions start from the stored content
    // and not from a cached form. Text "2,5" read as double sets m_double to 2.5 and turns flags
    // 0x08 into 0x0A, while the kind remains kString.
    m_flags |= formFlag;
    return true;
}

bool CAttrValue::readBool(bool& out)
{
    if (!ensureForm(kBool, kHasBool))
        return false;
    out = m_bool;
    return true;
}

bool CAttrValue::readDouble(double& out)
{
    if (!ensureForm(kDouble, kHasDouble))
        return false;
    out = m_double;
    return true;
}

bool CAttrValue::readInt(int32_t& out)
{
    if (!ensureForm(kInt, kHasInt))
        return false;
    out = m_int;
    return true;
}

// The pointer refers to this value's own member, so a later store of text changes what it shows.
const CString* CAttrValue::readString()
{
    return ensureForm(kString, kHasString) ? &m_string : nullptr;
}

bool CAttrValue::readPointer(void*& out)
{
    if (!hasForm(kHasPointer))
        return false; // only a stored pointer has this form
    out = m_pointer;
    return true;
}

} // namespace zul
