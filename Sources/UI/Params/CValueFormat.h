#pragma once

#include "Core/CString.h"

#include <cstdint>

namespace zul {

// A number format that the editor's description gives as text ("%.1f dB",
// "%0.1f", "%+5.2e Hz") and that value lists, meters and rulers apply to
// one double. The text goes to the C runtime's snprintf, so it is taken only
// when it holds exactly one floating conversion (f, F, e, E, g, G, a, A) with
// flags, a width and a precision of at most two digits each, plain text and
// "%%" around it, and at most kMaxFormatLength characters in all: "%s",
// "%n", "%d", "*", length modifiers or a second conversion would read
// arguments that are not there or write through them. A refused format
// formats every value as the empty text.
//
// Every target formats through mingw's ANSI stdio (the library's build sets
// it), so exact binary halves round to even on Windows as they do natively:
// "%.0f" gives "0" for 0.5 and "2" for 2.5, "%.2f" gives "0.12" for 0.125.
class CValueFormat {
public:
    // Characters a format may hold.
    static constexpr int kMaxFormatLength = 64;
    // Digits of the width and of the precision, each.
    static constexpr int kMaxFieldDigits = 2;

    CValueFormat() = default;
    // The format when isValueFormat takes it, else empty; nothing is logged.
    explicit CValueFormat(const CString& format);

    // Whether format holds exactly one bounded floating conversion and no
    // other, and is not too long.
    static bool isValueFormat(const CString& format);

    // Takes format when isValueFormat does; otherwise becomes empty and,
    // for a non-empty format, writes one log line naming what (the owner's
    // full name and attribute, say). Returns whether it was taken.
    bool assign(const CString& format, const CString& what);

    bool isUsable() const { return !m_format.isEmpty(); }
    // The taken format, 8-bit; empty when none.
    const CString& text() const { return m_format; }

    // value by the format into out (size bytes, size ≥ 1), cut to size - 1
    // characters and always terminated; the empty text without a usable
    // format. Returns the characters written.
    int32_t format(double value, char* out, int32_t size) const;
    // The same as a string, formatted into a buffer of bufferSize bytes
    // (at most 128).
    CString format(double value, int32_t bufferSize) const;

private:
    CString m_format;
};

} // namespace zul
