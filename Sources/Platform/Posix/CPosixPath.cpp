#include "Platform/Posix/CPosixPath.h"

#include <cstdint>

namespace zul {

namespace {

bool isHighSurrogate(uint32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(uint32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
        return;
    }
    int continuation = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
    static const unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
    out += static_cast<char>(kLead[continuation] | (code >> (6 * continuation)));
    for (int shift = 6 * (continuation - 1); shift >= 0; shift -= 6)
        out += static_cast<char>(0x80 | ((code >> shift) & 0x3F));
}

std::string convert(const char16_t* text, bool slashes)
{
    std::string out;
    for (const char16_t* unit = text; unit && *unit; ++unit) {
        uint32_t code = *unit;
        if (isHighSurrogate(code) && isLowSurrogate(unit[1])) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unit[1] - 0xDC00u);
            ++unit;
        } else if (isHighSurrogate(code) || isLowSurrogate(code)) {
            code = 0xFFFD;
        }
        appendUtf8(out, slashes && code == '\\' ? '/' : code);
    }
    return out;
}

} // namespace

std::string CPosixPath::utf8(const char16_t* text)
{
    return convert(text, false);
}

std::string CPosixPath::path(const char16_t* path)
{
    return convert(path, true);
}

} // namespace zul
