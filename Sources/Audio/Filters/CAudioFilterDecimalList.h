#pragma once

#include "Core/CArray.h"
#include "Core/CString.h"

namespace zul {

// The number lists of the generators' attributes (allpass coefficients,
// parameter factors): pieces between commas, empty pieces dropped, nothing
// trimmed; each piece an optional leading '-', decimal digits and optionally a
// point with more digits. No exponent, no '+', no blanks, no locale.
struct CAudioFilterDecimalList {
    // The value of one piece; false (value untouched) when the piece does not
    // have the form above.
    static bool parse(const CString& piece, double& value);

    // Appends the value of every piece of text to values; a piece that is no
    // number counts as fallback and is logged with the attribute's name and
    // the owner's full name, since a typo would otherwise change a filter
    // without a trace. False when memory ran out.
    static bool read(const CString& text, double fallback, CArray<double>& values, const CString& attrName,
                     const CString& owner);
};

} // namespace zul
