#pragma once

#include <string>

namespace zul {

// Win32-style 16-bit paths in the POSIX stand-ins of the platform seam.
class CPosixPath {
public:
    // UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
    static std::string utf8(const char16_t* text);
    // The same with every '\' turned into '/'.
    static std::string path(const char16_t* path);
};

} // namespace zul
