/*
 * Guards the way from a format text to snprintf. isValueFormat scans the text once and lets
 * floatingConversionEnd judge each conversion; only an accepted text is stored in m_format, so an
 * empty m_format is the single sign that there is no usable format. The constructor and assign
 * share that path, and both format methods depend on it, because snprintf is handed exactly one
 * double.
 */
#include "UI/Params/CValueFormat.h"

#include "Core/CLog.h"

#include <cstdio>

namespace zul {

namespace {

// Bounds the string variant: "%f" of 1e300 needs over 300 characters and is cut to 127 here.
constexpr int32_t kMaxBuffer = 128;

bool isFloatingConversion(uint32_t unit)
{
    return unit == 'f' || unit == 'F' || unit == 'e' || unit == 'E' || unit == 'g' || unit == 'G' || unit == 'a' ||
           unit == 'A';
}

bool isFlag(uint32_t unit)
{
    return unit == '-' || unit == '+' || unit == ' ' || unit == '#' || unit == '0';
}

bool isDigit(uint32_t unit)
{
    return unit >= '0' && unit <= '9';
}

// Skips the digits at index; false when there are more than the bound.
bool skipField(const CString& format, int& index)
{
    int digits = 0;
    while (index < format.length() && isDigit(format.at(index))) {
        ++index;
        ++digits;
    }
    return digits <= CValueFormat::kMaxFieldDigits;
}

// Where the conversion starting at the '%' at index ends (its last unit),
// or -1 when it is no bounded floating conversion.
int floatingConversionEnd(const CString& format, int index)
{
    // For "%+5.2e Hz" with index 0, at passes '+', '5', '.' and '2' and stops on 'e', so 5 is
    // returned.
    int at = index + 1;
    while (at < format.length() && isFlag(format.at(at)))
        ++at;
    if (!skipField(format, at))
        return -1;
    if (at < format.length() && format.at(at) == '.') {
        ++at;
        if (!skipField(format, at))
            return -1;
    }
    return at < format.length() && isFloatingConversion(format.at(at)) ? at : -1;
}

} // namespace

CValueFormat::CValueFormat(const CString& format)
{
    if (isValueFormat(format)) {
        m_format = format;
        // Loses nothing, since isValueFormat refuses units above 0xFF, and chars8 needs the 8-bit
        // form.
        m_format.narrow();
    }
}

bool CValueFormat::isValueFormat(const CString& format)
{
    if (format.length() > kMaxFormatLength)
        return false;
    int conversions = 0;
    for (int i = 0; i < format.length(); ++i) {
        const uint32_t unit = format.at(i);
        // A zero unit would end the text that snprintf sees early.
        if (unit == 0 || unit > 0xFF)
            return false;
        if (unit != '%')
            continue;
        // Both units are stepped over together, so the 'f' in "%%f" stays plain text.
        if (i + 1 < format.length() && format.at(i + 1) == '%') {
            ++i;
            continue;
        }
        const int end = floatingConversionEnd(format, i);
        if (end < 0)
            return false;
        ++conversions;
        i = end;
    }
    return conversions == 1;
}

bool CValueFormat::assign(const CString& format, const CString& what)
{
    *this = CValueFormat(format);
    if (!isUsable() && !format.isEmpty())
        writeLogLine(CString("Number format refused (one floating conversion expected): '")
                         .append(format)
                         .append("' // ")
                         .append(what));
    return isUsable();
}

int32_t CValueFormat::format(double value, char* out, int32_t size) const
{
    if (size <= 0)
        return 0;
    out[0] = 0;
    if (!isUsable())
        return 0;
    const int written = std::snprintf(out, size_t(size), m_format.chars8(), value);
    if (written < 0) {
        out[0] = 0;
        return 0;
    }
    // snprintf returns the length the uncut text needs: "12.5" into 4 bytes gives 4, while 3
    // characters were stored.
    return written < size ? written : size - 1;
}

CString CValueFormat::format(double value, int32_t bufferSize) const
{
    char text[kMaxBuffer] = {};
    const int32_t size = bufferSize < kMaxBuffer ? bufferSize : kMaxBuffer;
    const int32_t length = format(value, text, size);
    return CString(text, length);
}

} // namespace zul
