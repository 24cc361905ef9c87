#pragma once

#include "Core/Allocator.h"

#include <cstddef>
#include <cstdint>

namespace zul {

class CStringList;

// The framework's one text type. Each string picks its width at run time:
// 8-bit characters (the byte is the code point, U+0000..U+00FF) until a
// character of 256 or more arrives, then 16-bit UTF-16 code units. Short texts
// live inside the object; longer ones in a framework allocator block.
//
// A terminating zero unit always follows the characters, so chars8() and
// chars16() can be handed to C and Win32 functions directly. The object points
// into itself while inline, so it must never be moved with memcpy. Strings
// kept in containers are allocated whole from the framework allocator (a
// failed new gives null). Exhausted memory for the characters themselves
// ends the process rather than writing through a null block.
class CString : public CBlockAllocated {
public:
    static constexpr int kInlineBytes = 48;

    CString();
    CString(const char* text);
    CString(const char* text, int count);
    CString(const CString& other);
    CString(CString&& other) noexcept;
    ~CString();

    CString& operator=(const CString& other) { return assign(other); }
    CString& operator=(CString&& other) noexcept;
    CString& operator=(const char* text) { return assign(text); }

    // Takes the source's width, then its characters.
    CString& assign(const CString& other);
    // 8-bit copy of a C string; null is the empty string.
    CString& assign(const char* text);
    CString& assign(const char* text, int count);
    // 16-bit copy of UTF-16 units; count -1 reads up to the terminating zero.
    CString& assignWide(const char16_t* units, int count = -1);
    // Decodes UTF-8 up to the terminating zero byte (or byteCount bytes).
    CString& assignUtf8(const char* bytes);
    CString& assignUtf8(const char* bytes, uint32_t byteCount);

    int length() const { return m_length; }
    bool isEmpty() const { return m_length == 0; }
    bool isWide() const { return m_wide; }
    bool isInline() const { return m_data == m_inline; }
    // Size in bytes of the heap block; 0 while inline.
    int capacity() const { return isInline() ? 0 : m_capacity; }

    const void* data() const { return m_data; }
    void* data() { return m_data; }
    // Valid only for the matching width.
    const char* chars8() const { return static_cast<const char*>(m_data); }
    char* chars8() { return static_cast<char*>(m_data); }
    const char16_t* chars16() const { return static_cast<const char16_t*>(m_data); }
    char16_t* chars16() { return static_cast<char16_t*>(m_data); }

    // Code unit at index; 0 outside 0..length-1.
    uint32_t at(int index) const
    {
        if (index < 0 || index >= m_length)
            return 0;
        return m_wide ? chars16()[index] : static_cast<unsigned char>(chars8()[index]);
    }

    // Sets the length in characters, writes the terminator and returns the
    // data pointer. keep false allows the old characters to be dropped when the
    // block moves (for callers that overwrite them next).
    void* resize(int length, bool keep);
    // 8-bit to 16-bit in place (zero extension).
    void widen();
    // 16-bit to 8-bit in place (low byte of each unit); storage unchanged.
    void narrow();

    // Appends one character (its low 16 bits); a unit of 256 or more widens.
    void appendChar(uint32_t unit);
    CString& append(const CString& other);
    CString& append(const char* text);
    CString& operator+=(const CString& other) { return append(other); }
    CString& operator+=(const char* text) { return append(text); }

    // Ordinal three-way comparison by code unit value (-1, 0, 1), up to the
    // first zero unit; widths do not matter.
    int compare(const CString& other) const;
    bool operator==(const CString& other) const { return compare(other) == 0; }
    bool operator!=(const CString& other) const { return compare(other) != 0; }
    bool operator<(const CString& other) const { return compare(other) < 0; }
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }

    // Index of the first unit equal to character at or after start, or -1.
    int find(int character, int start = 0) const;
    // count -1 (or past the end) takes the rest.
    CString mid(int index, int count = -1) const;
    // Without leading and trailing tab, LF, CR and space.
    CString trim() const;
    // Replaces the list's contents with the pieces between separators.
    void split(CStringList& list, int separator, bool skipEmpty) const;
    // This string becomes [0, index) + text + [index + count, end).
    void replace(int index, int count, const char* text);
    // This string as pattern: "%1".."%9" take args[0..8], "%%" is '%'.
    CString format(const CStringList& args) const;
    // '?' is any one character, '*' any run (also empty); case-sensitive.
    bool matchWildcard(const CString& pattern, int textIndex = 0, int patternIndex = 0) const;

    // Number texts, all 8-bit. Digits above 9 are upper-case letters.
    static CString fromInt(int value, int minDigits = 0, int radix = 10);
    static CString fromInt64(int64_t value);
    // value / 10^decimals written with exactly decimals digits after the point.
    static CString fromFixed(int64_t value, int decimals);
    // Fixed decimals (0..20), rounded half away from zero; never "-0".
    static CString fromDouble(double value, int decimals);

    // Decimal, or hexadecimal after "0x", "#" or "$"; see parseInt.
    int toInt(int defaultValue, bool* ok = nullptr) const;
    // Exactly "0", "false", "1" or "true".
    bool toBool(bool defaultValue, bool* ok = nullptr) const;

    // A 16-bit copy (for Win32 calls that take 16-bit text).
    CString toWide() const;

    // The process-wide empty string.
    static const CString& emptyString();

private:
    int bytesFor(int length) const { return m_wide ? 2 * length + 2 : length + 1; }
    void setUnit(int index, uint32_t unit);

    alignas(8) unsigned char m_inline[kInlineBytes];
    void* m_data;
    int32_t m_capacity;
    int32_t m_length;
    bool m_wide;
};

// Parses a zero-terminated integer text: optional '-', then decimal digits,
// or hexadecimal digits after "0x", "0X", "#" or "$" ('010' is ten). A
// decimal value outside the 32-bit signed range, or more than 32 bits of
// hexadecimal digits, fails instead of wrapping. Returns 0 on failure.
int parseInt(const char* text, bool* ok);
int parseInt(const char16_t* text, bool* ok);

// floor(x + 0.5) for x >= 0, -floor(0.5 - x) below.
double roundHalfAwayFromZero(double x);

// Adds or removes the not-available marker "[N/A]" in front of a value text.
CString setNAPrefix(const CString& text, bool remove);

} // namespace zul
