/*
 * Rewrites texts in single left-to-right passes, each building a new string. Encoding and decoding
 * are a pair: because '%' is encoded too, a literal "%7B" travels as "%257B" and comes back
 * unchanged. Escaping markup is separate, and decoding does not remove the spaces it inserts.
 */
#include "UI/Views/ErrorMessageText.h"

namespace zul {

namespace {

constexpr uint32_t kZeroWidthSpace = 0x200B;

const char* const kMarkupTags[] = {"B", "/B", "I", "/I", "C1", "/C1", "C2", "/C2", "SUP", "/SUP", "BR"};

int hexDigit(uint32_t unit)
{
    if (unit >= '0' && unit <= '9')
        return int(unit - '0');
    if (unit >= 'A' && unit <= 'F')
        return int(unit - 'A' + 10);
    if (unit >= 'a' && unit <= 'f')
        return int(unit - 'a' + 10);
    return -1;
}

// The character a "%XX" at index stands for, or 0 when it is not one of
// the encoded three.
uint32_t encodedAt(const CString& text, int index)
{
    if (text.at(index) != '%' || index + 2 >= text.length())
        return 0;
    // Lower-case digits count too, so "%7b" decodes like the "%7B" that encodeLiteralText writes.
    const int high = hexDigit(text.at(index + 1)), low = hexDigit(text.at(index + 2));
    if (high < 0 || low < 0)
        return 0;
    const uint32_t unit = uint32_t(high * 16 + low);
    // Other valid codes give 0 and stay as written: "%41" remains three characters.
    return unit == '%' || unit == '{' || unit == '}' ? unit : 0;
}

bool isMarkupTag(const CString& tagText)
{
    if (tagText.mid(0, 4) == "IMG=")
        return true;
    for (const char* tag : kMarkupTags) {
        if (tagText == tag)
            return true;
    }
    return false;
}

} // namespace

CString encodeLiteralText(const CString& text)
{
    CString encoded;
    for (int i = 0; i < text.length(); ++i) {
        const uint32_t unit = text.at(i);
        if (unit == '%')
            encoded.append("%25");
        else if (unit == '{')
            encoded.append("%7B");
        else if (unit == '}')
            encoded.append("%7D");
        else
            encoded.appendChar(unit);
    }
    return encoded;
}

CString decodeLiteralText(const CString& text)
{
    CString decoded;
    for (int i = 0; i < text.length(); ++i) {
        if (const uint32_t unit = encodedAt(text, i)) {
            decoded.appendChar(unit);
            // Skips the two digits, so a decoded '%' is not read again: "%257B" becomes "%7B", not
            // "{".
            i += 2;
        } else {
            decoded.appendChar(text.at(i));
        }
    }
    return decoded;
}

CString escapeMarkup(const CString& text)
{
    CString escaped;
    for (int i = 0; i < text.length(); ++i) {
        escaped.appendChar(text.at(i));
        if (text.at(i) != '[')
            continue;
        // Each '[' is tested up to the next ']'. In "[[B]" the first yields "[B", which is no tag,
        // and only the second gets the space.
        const int close = text.find(']', i + 1);
        if (close > i && isMarkupTag(text.mid(i + 1, close - i - 1)))
            escaped.appendChar(kZeroWidthSpace);
    }
    return escaped;
}

} // namespace zul
