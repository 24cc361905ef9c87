#include "Core/COutputStream.h"

#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputZipStream.h"
#include "Core/CString.h"

#include <cstring>
#include <zlib.h>

namespace zul {

namespace {

void putLittleEndian32(uint8_t* bytes, uint32_t value)
{
    bytes[0] = static_cast<uint8_t>(value);
    bytes[1] = static_cast<uint8_t>(value >> 8);
    bytes[2] = static_cast<uint8_t>(value >> 16);
    bytes[3] = static_cast<uint8_t>(value >> 24);
}

// Collects UTF-8 bytes and hands them to the stream 128 at a time.
class CUtf8Stager {
public:
    explicit CUtf8Stager(COutputStream& output) : m_output(output) {}

    // Makes room for a sequence of length bytes; false with the error kept.
    bool reserve(int length)
    {
        const int needed = length == 1 ? 1 : 4;
        if (kCapacity - m_used >= needed)
            return true;
        return flush();
    }
    void put(uint32_t byte) { m_bytes[m_used++] = static_cast<uint8_t>(byte); }
    bool flush()
    {
        if (m_used == 0)
            return true;
        m_error = m_output.write(m_bytes, m_used);
        m_used = 0;
        return !m_error;
    }
    CError* error() const { return m_error; }

private:
    static constexpr int kCapacity = 128;
    COutputStream& m_output;
    uint8_t m_bytes[kCapacity];
    int m_used = 0;
    CError* m_error = nullptr;
};

bool isSurrogate(uint32_t code)
{
    return code >= 0xD800 && code <= 0xDFFF;
}

int utf8Length(uint32_t code)
{
    return code < 0x80 ? 1 : code < 0x800 ? 2 : isSurrogate(code) ? 0 : 3;
}

// Bytes that writeUtf8 produces for text, without the terminator.
int64_t utf8Size(const CString& text)
{
    int64_t bytes = 0;
    for (int i = 0; i < text.length() && text.at(i) != 0; ++i)
        bytes += utf8Length(text.at(i));
    return bytes;
}

} // namespace

CError* COutputStream::writeInt(int32_t value)
{
    uint8_t bytes[4];
    putLittleEndian32(bytes, static_cast<uint32_t>(value));
    if (CError* error = write(bytes, 4))
        return ZUL_ERROR_PASS(error, CString());
    return nullptr;
}

CError* COutputStream::writeDouble(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    if (CError* error = write(bytes, 8))
        return ZUL_ERROR_PASS(error, CString());
    return nullptr;
}

CError* COutputStream::writeUtf8(const CString& text, bool terminator)
{
    CUtf8Stager stager(*this);
    for (int i = 0; i <= text.length(); ++i) {
        const uint32_t code = text.at(i); // 0 past the last character
        if (code == 0 && !terminator)
            break;
        const int length = utf8Length(code);
        if (length == 0)
            continue; // a surrogate half has no UTF-8 form of its own
        if (!stager.reserve(length))
            break;
        if (length == 1) {
            stager.put(code);
        } else if (length == 2) {
            stager.put(0xC0 | code >> 6);
            stager.put(0x80 | (code & 0x3F));
        } else {
            stager.put(0xE0 | code >> 12);
            stager.put(0x80 | ((code >> 6) & 0x3F));
            stager.put(0x80 | (code & 0x3F));
        }
        if (code == 0)
            break;
    }
    if (!stager.error())
        stager.flush();
    if (CError* error = stager.error())
        return ZUL_ERROR_PASS(error, CString());
    return nullptr;
}

CError* COutputStream::writeString(const CString& text)
{
    const int64_t bytes = utf8Size(text);
    if (bytes > CInputStream::kMaxStringBytes)
        return ZUL_ERROR(CString(),
                         "@zulstr_COutputStream_writeString_StringDataTooLong String length %1 too long in "
                         "writeString().",
                         CString::fromInt64(bytes));
    // The count is known before the bytes, so they go straight to the
    // stream.
    if (CError* error = writeInt(static_cast<int32_t>(bytes)))
        return ZUL_ERROR_PASS(error, CString());
    if (CError* error = writeUtf8(text, false))
        return ZUL_ERROR_PASS(error, CString());
    return nullptr;
}

CError* COutputStream::writeCompressedData(const CDataBlock& block, uint32_t id)
{
    if (CError* error = writeInt(static_cast<int32_t>(id)))
        return ZUL_ERROR_PASS(error, CString());
    uint8_t sizeBytes[4];
    putLittleEndian32(sizeBytes, static_cast<uint32_t>(block.size()));
    if (CError* error = write(sizeBytes, 4))
        return ZUL_ERROR_PASS(error, CString());
    const auto sizeSum = static_cast<uint32_t>(::adler32(::adler32(0L, Z_NULL, 0), sizeBytes, 4));
    if (CError* error = writeInt(static_cast<int32_t>(sizeSum)))
        return ZUL_ERROR_PASS(error, CString());
    COutputZipStream zip;
    CError* error = zip.open(*this, Z_DEFAULT_COMPRESSION);
    if (!error)
        error = zip.write(block.data(), block.size());
    CError* closeError = zip.close();
    if (error) {
        CError::logAndDelete(closeError);
        return ZUL_ERROR_PASS(error, CString());
    }
    return ZUL_ERROR_PASS(closeError, CString());
}

CError* COutputStream::writeDataBlock(const CDataBlock& block)
{
    if (CError* error = writeInt(block.size()))
        return ZUL_ERROR_PASS(error, CString());
    if (block.size() > 0)
        return ZUL_ERROR_PASS(write(block.data(), block.size()), CString());
    return nullptr;
}

} // namespace zul
