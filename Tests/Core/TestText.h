#pragma once

#include "Core/CString.h"

#include <string>

namespace zul {

// A string's code units, independent of its width, for comparisons in tests.
inline std::u16string unitsOf(const CString& s)
{
    std::u16string out;
    for (int i = 0; i < s.length(); ++i)
        out.push_back(static_cast<char16_t>(s.at(i)));
    return out;
}

// The low byte of each unit; readable for texts below 256.
inline std::string narrowOf(const CString& s)
{
    std::string out;
    for (int i = 0; i < s.length(); ++i)
        out.push_back(static_cast<char>(s.at(i)));
    return out;
}

} // namespace zul
