/*
 * Copies a text character by character, putting the replacement in place of each refused one; the
 * replacement is not tested itself, so it must be an acceptable character.
 */
#include "Core/PortableFileName.h"

namespace zul {

namespace {

bool isRefusedInFileName(uint32_t c)
{
    return c < 0x20 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
           c == '|';
}

} // namespace

CString portableFileName(const CString& text, uint32_t replacement)
{
    CString name;
    for (int32_t i = 0; i < text.length(); ++i) {
        const uint32_t c = text.at(i);
        name.appendChar(isRefusedInFileName(c) ? replacement : c);
    }
    return name;
}

} // namespace zul
