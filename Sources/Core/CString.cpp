/*
 * Implements a text value that starts with 8-bit characters in a 48-byte inline buffer and moves
 * to a heap block or to 16-bit units when its contents demand it. resize picks the storage for a
 * length and writes the terminator, while widen and narrow convert what is there; a change of
 * width therefore comes before the resize that sizes the new text. Searching, splitting and
 * formatting build on at, mid and append, so they work for either width. Number output collects
 * digits in a local buffer before building a string, and number parsing shares one template for
 * both widths.
 */
#include "Core/CString.h"

#include "Core/Allocator.h"
#include "Core/CStringList.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace zul {

namespace {

// Heap slack in bytes when a block grows: eight characters of either width.
int growthSlack(bool wide)
{
    return wide ? 16 : 8;
}

int lengthOf(const char* text)
{
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

int lengthOf(const char16_t* units)
{
    int n = 0;
    if (units)
        while (units[n])
            ++n;
    return n;
}

// Character storage is the one allocation a string cannot do without:
// continuing would write through a null block.
void* checkedBlock(void* block)
{
    if (!block)
        std::abort();
    return block;
}

void* newBlock(int size)
{
    return checkedBlock(allocBlock(static_cast<uint32_t>(size)));
}

void* resizedBlock(void* block, int size)
{
    return checkedBlock(reallocBlock(block, static_cast<uint32_t>(size)));
}

bool isBlank(uint32_t unit)
{
    return unit == '\t' || unit == '\n' || unit == '\r' || unit == ' ';
}

} // namespace

// The empty string is 8-bit and inline, with capacity 0. The other constructors delegate here
// first, because assign and the move assignment inspect the storage, width and length they
// replace.
CString::CString() : m_data(m_inline), m_capacity(0), m_length(0), m_wide(false)
{
    m_inline[0] = 0;
}

CString::CString(const char* text) : CString()
{
    assign(text);
}

CString::CString(const char* text, int count) : CString()
{
    assign(text, count);
}

CString::CString(const CString& other) : CString()
{
    assign(other);
}

CString::CString(CString&& other) noexcept : CString()
{
    *this = static_cast<CString&&>(other);
}

CString::~CString()
{
    if (!isInline())
        freeBlock(m_data);
}

CString& CString::operator=(CString&& other) noexcept
{
    if (this == &other)
        return *this;
    // An inline source has no block to hand over, and its pointer refers to its own object, so the
    // characters are copied and the source keeps its text.
    if (other.isInline()) {
        assign(other);
        return *this;
    }
    if (!isInline())
        freeBlock(m_data);
    m_data = other.m_data;
    m_capacity = other.m_capacity;
    m_length = other.m_length;
    m_wide = other.m_wide;
    // The block now belongs to this string. Pointing the source back at its inline buffer keeps
    // its destructor from freeing the same block and leaves it a usable empty string.
    other.m_data = other.m_inline;
    other.m_capacity = 0;
    other.m_length = 0;
    other.m_wide = false;
    other.m_inline[0] = 0;
    return *this;
}

const CString& CString::emptyString()
{
    static const CString empty;
    return empty;
}

// Keeps the current width, so a caller that needs the other one must convert first. Units between
// the old and the new length are left for the caller to fill, and pointers taken from data()
// earlier may be stale afterwards. A string on the heap stays there, even at length 0.
void* CString::resize(int length, bool keep)
{
    if (length < 0)
        length = 0;
    int need = bytesFor(length);
    if (isInline()) {
        // Counted with the terminator: 47 8-bit characters need 48 bytes and stay inline, 48 need
        // 49 and get a block of 49 + 8 = 57.
        if (need > kInlineBytes) {
            int size = need + growthSlack(m_wide);
            void* block = newBlock(size);
            if (keep)
                std::memcpy(block, m_inline, static_cast<size_t>(bytesFor(m_length)));
            m_data = block;
            m_capacity = size;
        }
    } else if (need > m_capacity || m_capacity >= 2 * need) {
        // Growth adds slack, so that a run of appended characters does not reallocate each time. A
        // block at least twice as large as needed shrinks to the exact size: with 100 bytes held,
        // 49 8-bit characters need 50, and 100 >= 2 * 50 gives a block of 50.
        int size = need > m_capacity ? need + growthSlack(m_wide) : need;
        if (keep) {
            m_data = resizedBlock(m_data, size);
        } else {
            freeBlock(m_data);
            m_data = newBlock(size);
        }
        m_capacity = size;
    }
    m_length = length;
    setUnit(length, 0);
    return m_data;
}

void CString::setUnit(int index, uint32_t unit)
{
    if (m_wide)
        chars16()[index] = static_cast<char16_t>(unit);
    else
        chars8()[index] = static_cast<char>(unit);
}

void CString::widen()
{
    if (m_wide)
        return;
    // Two bytes per character plus a two-byte terminator: 23 characters need 48 bytes and stay
    // inline, 24 need 50 and move to a block.
    int need = 2 * m_length + 2;
    if (isInline()) {
        if (need > kInlineBytes) {
            void* block = newBlock(need);
            std::memcpy(block, m_inline, static_cast<size_t>(m_length + 1));
            m_data = block;
            m_capacity = need;
        }
    } else if (m_capacity < need) {
        m_data = resizedBlock(m_data, need);
        m_capacity = need;
    }
    // From the last unit to the first, so the spread works in place.
    const unsigned char* bytes = static_cast<const unsigned char*>(m_data);
    char16_t* units = static_cast<char16_t*>(m_data);
    for (int i = m_length; i >= 0; --i)
        units[i] = bytes[i];
    m_wide = true;
}

void CString::narrow()
{
    if (!m_wide)
        return;
    const char16_t* units = static_cast<const char16_t*>(m_data);
    unsigned char* bytes = static_cast<unsigned char*>(m_data);
    // Runs forwards, unlike widen: unit i occupies bytes 2i and 2i+1, so writing byte i never
    // touches a unit not yet read. The loop includes index m_length to carry the terminator over.
    for (int i = 0; i <= m_length; ++i)
        bytes[i] = static_cast<unsigned char>(units[i] & 0xFF);
    m_wide = false;
}

CString& CString::assign(const CString& other)
{
    if (this == &other)
        return *this;
    if (m_wide != other.m_wide) {
        // At length 0 the conversion has just the terminator to handle, and the width is right
        // before the next resize works out its byte count.
        resize(0, false);
        if (other.m_wide)
            widen();
        else
            narrow();
    }
    resize(other.m_length, false);
    std::memcpy(m_data, other.m_data, static_cast<size_t>(bytesFor(m_length)));
    return *this;
}

CString& CString::assign(const char* text)
{
    return assign(text, lengthOf(text));
}

CString& CString::assign(const char* text, int count)
{
    if (!text || count < 0)
        count = 0;
    // The text may alias our own characters (an 8-bit string assigned from
    // itself); move it aside before the storage changes.
    if (text && text >= static_cast<const char*>(m_data) &&
        text < static_cast<const char*>(m_data) + bytesFor(m_length)) {
        CString copy(text, count);
        return assign(copy);
    }
    resize(0, false);
    narrow();
    resize(count, false);
    if (count)
        std::memcpy(m_data, text, static_cast<size_t>(count));
    return *this;
}

CString& CString::assignWide(const char16_t* units, int count)
{
    if (count < 0)
        count = lengthOf(units);
    if (!units)
        count = 0;
    // Built in a separate string, so units may point into this string's own characters: they are
    // copied before the move at the end replaces the old storage.
    CString result;
    result.widen();
    result.resize(count, false);
    if (count)
        std::memcpy(result.m_data, units, 2 * static_cast<size_t>(count));
    return *this = static_cast<CString&&>(result);
}

CString& CString::assignUtf8(const char* bytes)
{
    return assignUtf8(bytes, UINT32_MAX);
}

CString& CString::assignUtf8(const char* text, uint32_t byteCount)
{
    resize(0, false);
    narrow();
    if (!text)
        return *this;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    uint32_t pos = 0;
    // Counts the units decoded so far, while m_length is the room already made for them; the last
    // resize brings the two together.
    int written = 0;
    while (pos < byteCount) {
        uint32_t lead = bytes[pos];
        int continuation;
        uint32_t value;
        // The lead byte's high bits give the number of continuation bytes, each adding six bits.
        // E2 82 AC starts with 2, becomes 0x82, then 0x20AC, which is 256 or more and widens the
        // string.
        if (lead < 0x80) {
            continuation = 0;
            value = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            continuation = 1;
            value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            continuation = 2;
            value = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            continuation = 3;
            value = lead & 0x07;
        } else {
            ++pos; // stray continuation byte or 0xF8..0xFF
            continue;
        }
        ++pos;
        // A sequence cut short by the terminator (or the byte count) ends the
        // text there; the zero byte is never consumed as a continuation.
        bool truncated = false;
        for (int i = 0; i < continuation; ++i) {
            if (pos >= byteCount || bytes[pos] == 0) {
                truncated = true;
                break;
            }
            value = (value << 6) | (bytes[pos++] & 0x3F);
        }
        if (truncated || value == 0)
            break;
        if (value >= 256 && !m_wide)
            widen();
        if (written == m_length) {
            // Each sequence gives one unit, so a counted text needs no more
            // than its remaining bytes: a short one stays inline.
            const uint32_t unitsLeft = byteCount == UINT32_MAX ? 32 : byteCount - pos + 1;
            resize(m_length + (unitsLeft < 32 ? static_cast<int>(unitsLeft) : 32), true);
        }
        setUnit(written++, value & 0xFFFF);
    }
    resize(written, true);
    return *this;
}

void CString::appendChar(uint32_t unit)
{
    unit &= 0xFFFF;
    if (unit >= 256 && !m_wide)
        widen();
    int index = m_length;
    resize(m_length + 1, true);
    setUnit(index, unit);
}

CString& CString::append(const CString& other)
{
    // Growing this string would also change the length and the storage of the source, so appending
    // to itself goes through a copy.
    if (this == &other) {
        CString copy(other);
        return append(copy);
    }
    if (other.m_wide && !m_wide)
        widen();
    int start = m_length;
    resize(m_length + other.m_length, true);
    // After the step above the widths differ only when this string is wide and the other is not.
    // The copy leaves out the other's terminator, because resize has already written one at the
    // new end.
    if (m_wide == other.m_wide) {
        std::memcpy(static_cast<char*>(m_data) + (m_wide ? 2 * start : start), other.m_data,
                    static_cast<size_t>(other.bytesFor(other.m_length) - (m_wide ? 2 : 1)));
    } else {
        char16_t* units = chars16() + start;
        const unsigned char* bytes = static_cast<const unsigned char*>(other.m_data);
        for (int i = 0; i < other.m_length; ++i)
            units[i] = bytes[i];
    }
    return *this;
}

CString& CString::append(const char* text)
{
    CString other(text);
    return append(other);
}

namespace {

// Both texts are zero-terminated (a zero unit always follows the
// characters), so the walk needs no length checks.
template <class A, class B> int compareUnits(const A* a, const B* b)
{
    for (;; ++a, ++b) {
        const uint32_t x = *a, y = *b;
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

} // namespace

// Every string-keyed map orders by this, so two 8-bit texts (nearly every
// name) take the C runtime's comparison, which reads bytes as unsigned.
int CString::compare(const CString& other) const
{
    if (!m_wide && !other.m_wide) {
        const int order = std::strcmp(chars8(), other.chars8());
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    // Bytes are read as unsigned, so that 0xE9 equals the 16-bit unit 0x00E9 instead of
    // sign-extending to another value.
    const auto* bytes = reinterpret_cast<const unsigned char*>(m_data);
    const auto* otherBytes = reinterpret_cast<const unsigned char*>(other.m_data);
    if (!m_wide)
        return compareUnits(bytes, other.chars16());
    if (!other.m_wide)
        return compareUnits(chars16(), otherBytes);
    return compareUnits(chars16(), other.chars16());
}

bool CString::operator==(const char* text) const
{
    CString other(text);
    return compare(other) == 0;
}

int CString::find(int character, int start) const
{
    if (start < 0)
        start = 0;
    // A byte value: a sign-extended char such as '\xE9' still matches.
    uint32_t wanted = static_cast<uint32_t>(character) & 0xFF;
    for (int i = start; i < m_length; ++i) {
        uint32_t unit = at(i);
        // Tested before the match, so a search for 0 finds nothing and text behind an embedded
        // zero is not searched.
        if (unit == 0)
            break;
        if (unit == wanted)
            return i;
    }
    return -1;
}

CString CString::mid(int index, int count) const
{
    if (index < 0)
        index = 0;
    if (index >= m_length)
        return CString();
    // Compared with the remainder instead of adding index and count, whose sum could overflow. A
    // result has the source's width, except that an empty one is 8-bit.
    if (count < 0 || count > m_length - index)
        count = m_length - index;
    if (count <= 0)
        return CString();
    CString result;
    if (m_wide)
        result.widen();
    result.resize(count, false);
    int unitBytes = m_wide ? 2 : 1;
    std::memcpy(result.m_data, static_cast<const char*>(m_data) + index * unitBytes,
                static_cast<size_t>(count * unitBytes));
    return result;
}

CString CString::trim() const
{
    int first = 0;
    int last = m_length;
    while (first < last && isBlank(at(first)))
        ++first;
    while (last > first && isBlank(at(last - 1)))
        --last;
    return mid(first, last - first);
}

void CString::split(CStringList& list, int separator, bool skipEmpty) const
{
    list.clear();
    uint32_t wanted = static_cast<uint32_t>(separator) & 0xFF;
    int start = 0;
    for (int i = 0; i < m_length; ++i) {
        if (at(i) != wanted)
            continue;
        if (i > start || !skipEmpty)
            list.add(i > start ? mid(start, i - start) : CString());
        start = i + 1;
    }
    // A piece after the last separator is added only when it has characters: "a,,b," gives "a", ""
    // and "b", or just "a" and "b" with skipEmpty.
    if (start < m_length)
        list.add(mid(start, m_length - start));
}

void CString::replace(int index, int count, const char* text)
{
    if (index < 0)
        index = 0;
    if (index > m_length)
        index = m_length;
    if (count < 0)
        count = 0;
    int tailStart = count > m_length - index ? m_length : index + count;
    // The tail and the new text are both copied before resize cuts the string at index. Replacing
    // 3 characters at 2 in "abcdef" with "X" keeps the tail "f" from 5 and gives "abXf".
    CString tail = mid(tailStart);
    CString inserted(text);
    resize(index, true);
    append(inserted);
    append(tail);
}

CString CString::format(const CStringList& args) const
{
    CString result;
    for (int i = 0; i < m_length; ++i) {
        uint32_t unit = at(i);
        if (unit != '%') {
            result.appendChar(unit);
            continue;
        }
        if (i + 1 >= m_length)
            break;
        // Arguments are inserted as they are and not scanned again for '%'. A number beyond the
        // list, such as %3 with two arguments, adds nothing, and neither does '%' before anything
        // other than '%' or 1 to 9.
        uint32_t next = at(++i);
        if (next == '%') {
            result.appendChar('%');
        } else if (next >= '1' && next <= '9') {
            int argIndex = static_cast<int>(next - '1');
            if (argIndex < args.count())
                result.append(*args[argIndex]);
        }
    }
    return result;
}

bool CString::matchWildcard(const CString& pattern, int textIndex, int patternIndex) const
{
    // Greedy scan with one backtrack point: the last '*' seen and the text
    // position it currently absorbs up to. This decides the same matches as
    // trying every split recursively, in linear stack and O(n*m) time.
    int t = textIndex < 0 ? 0 : textIndex;
    int p = patternIndex < 0 ? 0 : patternIndex;
    int starPattern = -1;
    int starText = 0;
    while (t < m_length) {
        // With pattern "*bd" and text "abcbd" the star first absorbs nothing; one mismatch at 'a'
        // and two at 'c' move starText to 1, 2 and 3, from where "bd" matches to the end.
        if (p < pattern.m_length && pattern.at(p) == '*') {
            starPattern = ++p;
            starText = t;
        } else if (p < pattern.m_length && (pattern.at(p) == '?' || pattern.at(p) == at(t))) {
            ++p;
            ++t;
        } else if (starPattern >= 0) {
            p = starPattern;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < pattern.m_length && pattern.at(p) == '*')
        ++p;
    return p == pattern.m_length;
}

CString CString::fromInt(int value, int minDigits, int radix)
{
    if (radix < 2 || radix > 36)
        radix = 10;
    // Negating in unsigned arithmetic gives the smallest int its magnitude, 2147483648, which int
    // cannot hold.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    char digits[33];
    int count = 0;
    do {
        uint32_t digit = magnitude % static_cast<uint32_t>(radix);
        digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'A' + digit - 10);
        magnitude /= static_cast<uint32_t>(radix);
    } while (magnitude);
    CString result;
    if (value < 0)
        result.appendChar('-');
    // Padding counts digits without the sign: fromInt(-5, 3) gives "-005".
    for (int i = count; i < minDigits; ++i)
        result.appendChar('0');
    while (count)
        result.appendChar(static_cast<unsigned char>(digits[--count]));
    return result;
}

namespace {

// Decimal digits of a magnitude, most significant first, into a buffer of 21.
int decimalDigits(uint64_t magnitude, char* out)
{
    char reversed[20];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    for (int i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    out[count] = 0;
    return count;
}

uint64_t magnitudeOf(int64_t value)
{
    return value < 0 ? 0u - static_cast<uint64_t>(value) : value;
}

// Writes sign, integer part, '.' and exactly decimals digits from a digit run.
CString fixedText(bool negative, const char* digits, int count, int decimals)
{
    CString result;
    if (negative)
        result.appendChar('-');
    if (decimals <= 0) {
        result.append(digits);
        return result;
    }
    // The digits lack an integer part here: -5 with two decimals becomes "-0.05", whereas 12345
    // takes the path below and becomes "123.45".
    if (count <= decimals) {
        result.append("0.");
        for (int i = count; i < decimals; ++i)
            result.appendChar('0');
        result.append(digits);
        return result;
    }
    result.append(CString(digits, count - decimals));
    result.appendChar('.');
    result.append(digits + count - decimals);
    return result;
}

// Exact decimal digits of a finite, integral double of magnitude >= 2^63,
// beyond what the 64-bit conversion can hold. Returns the digit count.
int largeIntegralDigits(double magnitude, char* out, int capacity)
{
    int exponent = 0;
    double fraction = std::frexp(magnitude, &exponent); // magnitude = fraction * 2^exponent
    // The 53 bits of the double's significand as a whole number. Since the magnitude is at least
    // 2^63, exponent is at least 64 and shift at least 11, so it is never negative.
    uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    int shift = exponent - 53;
    // Little-endian 32-bit limbs of mantissa << shift.
    uint32_t limbs[40] = {};
    // The shifted value spans at most three limbs from shift / 32 on. The largest double has
    // exponent 1024, so shift is 971 and limbCount 33, within the 40.
    int limbCount = shift / 32 + 3;
    int bit = shift % 32;
    limbs[shift / 32] = static_cast<uint32_t>(mantissa << bit);
    limbs[shift / 32 + 1] = static_cast<uint32_t>(mantissa >> (32 - bit));
    // With bit at 0 this would shift by 64, which C++ leaves undefined; the value then fits in two
    // limbs.
    limbs[shift / 32 + 2] = bit ? static_cast<uint32_t>(mantissa >> (64 - bit)) : 0;
    char reversed[330];
    int count = 0;
    bool nonZero = true;
    while (nonZero) {
        uint64_t remainder = 0;
        nonZero = false;
        for (int i = limbCount - 1; i >= 0; --i) {
            uint64_t current = (remainder << 32) | limbs[i];
            limbs[i] = static_cast<uint32_t>(current / 1000000000u);
            remainder = current % 1000000000u;
            nonZero = nonZero || limbs[i];
        }
        // Each division by 10^9 leaves the next nine digits from the low end. They are padded with
        // zeros while a quotient remains; the last group stops at its highest nonzero digit.
        for (int i = 0; i < 9 && (nonZero || remainder); ++i) {
            reversed[count++] = static_cast<char>('0' + remainder % 10);
            remainder /= 10;
        }
    }
    if (count > capacity - 1)
        count = capacity - 1;
    for (int i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    out[count] = 0;
    return count;
}

// Indexed by the decimals of fromDouble, which are limited to 0..20.
const double kPowersOfTen[21] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9, 1e10,
                                 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20};

template <typename Unit> int parseIntText(const Unit* text, bool* ok)
{
    auto fail = [ok]() {
        if (ok)
            *ok = false;
        return 0;
    };
    if (!text)
        return fail();
    const Unit* p = text;
    bool negative = *p == '-';
    if (negative)
        ++p;
    uint32_t radix = 10;
    // Zero is settled here because the skip of a leading '0' below would leave no digits, which
    // counts as a failure.
    if (p[0] == '0' && p[1] == 0) {
        if (ok)
            *ok = true;
        return 0;
    }
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        radix = 16;
        p += 2;
    } else if (p[0] == '#' || p[0] == '$') {
        radix = 16;
        ++p;
    } else if (p[0] == '0') {
        ++p;
    }
    if (*p == 0)
        return fail();
    // Decimal must fit the signed 32-bit range; hexadecimal is a 32-bit
    // pattern (colours such as #FF102030), negated modulo 2^32.
    uint64_t limit = radix == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    uint64_t value = 0;
    for (; *p; ++p) {
        uint32_t c = static_cast<uint32_t>(*p);
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (radix == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (radix == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return fail();
        // value is at most limit before this step, so the 64-bit result cannot overflow: at worst
        // it is 0xFFFFFFFF * 16 + 15.
        value = value * radix + digit;
        if (value > limit)
            return fail();
    }
    // "-2147483648" gives 0x80000000, whose negation modulo 2^32 is the same pattern and reads as
    // the smallest int; "#FFFFFFFF" reads as -1.
    uint32_t bits = static_cast<uint32_t>(value);
    if (negative)
        bits = 0u - bits;
    if (ok)
        *ok = true;
    return static_cast<int>(bits);
}

} // namespace

CString CString::fromInt64(int64_t value)
{
    char digits[21];
    int count = decimalDigits(magnitudeOf(value), digits);
    return fixedText(value < 0, digits, count, 0);
}

CString CString::fromFixed(int64_t value, int decimals)
{
    char digits[21];
    int count = decimalDigits(magnitudeOf(value), digits);
    return fixedText(value < 0, digits, count, decimals);
}

CString CString::fromDouble(double value, int decimals)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 20)
        decimals = 20;
    // 1.25 with one decimal gives 12.5, rounded to 13 and written "1.3". A value such as -0.4 with
    // no decimals rounds to negative zero, and the integer conversion drops its sign.
    double y = roundHalfAwayFromZero(value * kPowersOfTen[decimals]);
    if (std::isnan(y))
        return CString("nan");
    if (std::isinf(y))
        return CString(y < 0 ? "-inf" : "inf");
    // Strictly below 2^63, since the conversion to int64_t is defined only for values that fit;
    // larger ones take the exact digits below.
    if (std::fabs(y) < 9223372036854775808.0) {
        int64_t scaled = static_cast<int64_t>(y);
        return decimals ? fromFixed(scaled, decimals) : fromInt64(scaled);
    }
    char digits[330];
    int count = largeIntegralDigits(std::fabs(y), digits, sizeof digits);
    return fixedText(y < 0, digits, count, decimals);
}

int CString::toInt(int defaultValue, bool* ok) const
{
    bool parsed = false;
    int value = m_wide ? parseInt(chars16(), &parsed) : parseInt(chars8(), &parsed);
    if (ok)
        *ok = parsed;
    return parsed ? value : defaultValue;
}

bool CString::toBool(bool defaultValue, bool* ok) const
{
    bool value = defaultValue;
    bool parsed = true;
    // The comparisons are case-sensitive, so "TRUE" returns the default with ok false.
    if (*this == "0" || *this == "false")
        value = false;
    else if (*this == "1" || *this == "true")
        value = true;
    else
        parsed = false;
    if (ok)
        *ok = parsed;
    return value;
}

CString CString::toWide() const
{
    CString copy(*this);
    copy.widen();
    return copy;
}

int parseInt(const char* text, bool* ok)
{
    return parseIntText(reinterpret_cast<const unsigned char*>(text), ok);
}

int parseInt(const char16_t* text, bool* ok)
{
    return parseIntText(text, ok);
}

double roundHalfAwayFromZero(double x)
{
    // -2.5 gives -floor(3.0) = -3. NaN fails the comparison, takes the second branch and stays
    // NaN, which fromDouble tests for afterwards.
    return x >= 0 ? std::floor(x + 0.5) : -std::floor(0.5 - x);
}

CString setNAPrefix(const CString& text, bool remove)
{
    static const char kMarker[] = "[N/A]";
    const int markerLength = 5;
    // A text shorter than the marker is compared whole and so is not marked. Adding to a marked
    // text changes nothing, and removal takes off one marker only.
    bool marked = text.mid(0, markerLength) == kMarker;
    if (remove)
        return marked ? text.mid(markerLength) : text;
    if (marked)
        return text;
    CString result(kMarker);
    result.append(text);
    return result;
}

} // namespace zul
