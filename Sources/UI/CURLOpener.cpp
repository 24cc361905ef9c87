/*
 * Answers "open-url" by reading the "url" attribute, letting encodeAddress check and encode it,
 * and handing the wide result to the shell. The scheme is tested before a character is encoded,
 * and a refused address is logged instead of opened. The helpers above the class keep no state:
 * they decode a code point, decide whether it needs escaping and append its UTF-8 bytes.
 */
#include "UI/CURLOpener.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CString.h"
#include "Platform/CShell.h"

namespace zul {
namespace {

uint32_t lowerAscii(uint32_t unit)
{
    return unit >= 'A' && unit <= 'Z' ? unit + 32 : unit;
}

bool startsWithNoCase(const CString& text, const char* prefix)
{
    int i = 0;
    for (; prefix[i]; ++i)
        if (i >= text.length() || lowerAscii(text.at(i)) != static_cast<uint32_t>(prefix[i]))
            return false;
    return true;
}

bool isWebScheme(const CString& url)
{
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

bool needsEscape(uint32_t codePoint)
{
    if (codePoint <= 0x20 || codePoint >= 0x7F)
        return true;
    // '%' is left out of this list on purpose of the contract: escaping it would turn an existing
    // "%20" into "%2520".
    for (const char* c = "\"<>\\^`{|}"; *c; ++c)
        if (codePoint == static_cast<uint32_t>(*c))
            return true;
    return false;
}

void appendEscaped(CString& address, uint32_t byte)
{
    static const char kDigits[] = "0123456789ABCDEF";
    address.appendChar('%');
    // byte has to be below 256, or the index would run past the sixteen digits; 0x20 gives "%20".
    address.appendChar(static_cast<uint32_t>(kDigits[byte >> 4]));
    address.appendChar(static_cast<uint32_t>(kDigits[byte & 0xF]));
}

void appendUtf8Escaped(CString& address, uint32_t codePoint)
{
    if (codePoint < 0x80) {
        appendEscaped(address, codePoint);
    } else if (codePoint < 0x800) {
        // U+00E9 takes this branch: 0xC0 | 3 is C3 and 0x80 | 0x29 is A9, so "%C3%A9" is appended.
        appendEscaped(address, 0xC0 | (codePoint >> 6));
        appendEscaped(address, 0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        appendEscaped(address, 0xE0 | (codePoint >> 12));
        appendEscaped(address, 0x80 | ((codePoint >> 6) & 0x3F));
        appendEscaped(address, 0x80 | (codePoint & 0x3F));
    } else {
        appendEscaped(address, 0xF0 | (codePoint >> 18));
        appendEscaped(address, 0x80 | ((codePoint >> 12) & 0x3F));
        appendEscaped(address, 0x80 | ((codePoint >> 6) & 0x3F));
        appendEscaped(address, 0x80 | (codePoint & 0x3F));
    }
}

// The code point at index of a wide text (a surrogate pair counts as one;
// a lone surrogate becomes the replacement character); index moves past it.
uint32_t nextCodePoint(const CString& text, int& index)
{
    const uint32_t unit = text.at(index++);
    if (unit < 0xD800 || unit > 0xDFFF)
        return unit;
    if (unit <= 0xDBFF && index < text.length()) {
        const uint32_t low = text.at(index);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            ++index;
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return 0xFFFD;
}

} // namespace

void CURLOpener::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_HANDLER(info, CURLOpener, "open-url", onOpenUrl);
}

CError* CURLOpener::onOpenUrl()
{
    const CString url = getAttrStringCopy(CString("url"));
    CString address;
    if (!encodeAddress(url, address)) {
        CError::logAndDelete(ZUL_ERROR(CString("Sources/UI/CURLOpener"),
                                       "@zulstr_CURLOpener_onOpenUrl_Refused Not a web address: '%1'.", url));
        return nullptr;
    }
    CShell::openAddress(address.toWide().chars16());
    return nullptr;
}

bool CURLOpener::encodeAddress(const CString& url, CString& address)
{
    // Cleared first, so a refused address leaves an empty text and not the caller's old one.
    address = CString();
    if (url.isEmpty() || !isWebScheme(url))
        return false;
    for (int i = 0; i < url.length();) {
        // Both branches move i, which is why the loop header has no step; a surrogate pair moves
        // it by two.
        const uint32_t codePoint = url.isWide() ? nextCodePoint(url, i) : url.at(i++);
        if (needsEscape(codePoint))
            appendUtf8Escaped(address, codePoint);
        else
            address.appendChar(codePoint);
    }
    return true;
}

} // namespace zul
