/*
 * Inflates data on demand: refill() loads a piece of the input into m_buffer, and read() runs zlib
 * over it until the caller's buffer is full. The z_stream keeps the place in both buffers between
 * calls, so successive reads continue where the last one stopped. A non-null m_input means that
 * zlib's inflate state exists and must be ended by close(). The input stream is borrowed and has
 * to outlive its use here. Callers open, read the size they expect, call checkEnd() and then
 * close.
 */
#include "Core/CInputZipStream.h"

#include "Core/Allocator.h"
#include "Core/CError.h"
#include "Core/CString.h"

#include <cstring>

namespace zul {

namespace {

CString zlibMessage(const z_stream& zlib)
{
    // zlib leaves msg null when it has no text for an error.
    return CString(zlib.msg ? zlib.msg : "");
}

} // namespace

// A failed allocation cannot be reported from here; open() checks the buffer and reports it.
CInputZipStream::CInputZipStream() : m_buffer(static_cast<uint8_t*>(allocBlock(kBufferSize)))
{
    std::memset(&m_zlib, 0, sizeof(m_zlib));
}

CInputZipStream::~CInputZipStream()
{
    CError::logAndDelete(close());
    freeBlock(m_buffer);
}

CError* CInputZipStream::open(CInputStream& input)
{
    if (CError* error = close())
        return ZUL_ERROR_PASS(error, CString());
    if (!m_buffer)
        return ZUL_ERROR(CString(), "@zulstr_CInputZipStream_open_NoBuffer Unable to allocate the inflate buffer.");
    std::memset(&m_zlib, 0, sizeof(m_zlib));
    m_zlib.zalloc = zlibAlloc;
    m_zlib.zfree = zlibFree;
    m_ended = false;
    int32_t got = kBufferSize;
    // Read before inflateInit(), so that a failing input leaves no zlib state to release. If
    // nothing arrives, avail_in is 0 and the first read() asks again.
    if (CError* error = input.readStreamed(m_buffer, &got))
        return ZUL_ERROR_PASS(error, CString());
    m_zlib.next_in = m_buffer;
    m_zlib.avail_in = static_cast<uInt>(got);
    const int result = inflateInit(&m_zlib);
    if (result != Z_OK)
        return ZUL_ERROR(CString(), "@zulstr_CInputZipStream_open_inflateInit zlib inflateInit error %1 (%2).",
                         CString::fromInt(result), zlibMessage(m_zlib));
    // Set last, because close() calls inflateEnd() whenever this is not null.
    m_input = &input;
    return nullptr;
}

CError* CInputZipStream::close()
{
    if (!m_input)
        return nullptr;
    // Cleared first, so that a failed inflateEnd() is not repeated by the destructor or the next
    // open().
    m_input = nullptr;
    const int result = inflateEnd(&m_zlib);
    if (result != Z_OK)
        return ZUL_ERROR(CString(), "@zulstr_CInputZipStream_close_inflateEnd zlib inflateEnd error %1 (%2).",
                         CString::fromInt(result), zlibMessage(m_zlib));
    return nullptr;
}

CError* CInputZipStream::consume(int32_t /*count*/)
{
    return ZUL_ERROR(CString(),
                     "@zulstr_CInputZipStream_consume_Unsupported Consuming is not supported in zip streams.");
}

CError* CInputZipStream::refill()
{
    int32_t got = kBufferSize;
    if (CError* error = m_input->readStreamed(m_buffer, &got))
        return ZUL_ERROR_PASS(error, CString());
    // No bytes means the input is exhausted while zlib still wants more.
    if (got <= 0)
        return ZUL_ERROR(CString(), "@zulstr_CInputZipStream_read_EOF Premature end of file.");
    m_zlib.next_in = m_buffer;
    m_zlib.avail_in = static_cast<uInt>(got);
    return nullptr;
}

CError* CInputZipStream::inflateError(int result) const
{
    return ZUL_ERROR(CString(), "@zulstr_CInputZipStream_read_inflate zlib inflate error %1 (%2).",
                     CString::fromInt(result), zlibMessage(m_zlib));
}

CError* CInputZipStream::read(void* buffer, int32_t count)
{
    if (!m_input)
        return ZUL_ERROR(CString(), "@zulstr_CInputZipStream_read_NoStream Input stream not specified.");
    if (count < 0)
        return ZUL_ERROR(CString(), "@zulstr_CInputZipStream_read_Count Invalid read count %1.",
                         CString::fromInt(count));
    if (count == 0)
        return nullptr;
    m_zlib.next_out = static_cast<Bytef*>(buffer);
    m_zlib.avail_out = static_cast<uInt>(count);
    // Each pass continues behind the output already produced. A request for 100000 bytes may take
    // several refills, and input left over stays in m_buffer for the next call.
    while (m_zlib.avail_out > 0) {
        // The zlib stream has ended but the caller still wants bytes. An end reached exactly as
        // the buffer fills leaves the loop normally.
        if (m_ended)
            return ZUL_ERROR(CString(), "@zulstr_CInputZipStream_read_EOF Premature end of file.");
        if (m_zlib.avail_in == 0)
            if (CError* error = refill())
                return ZUL_ERROR_PASS(error, CString());
        const int result = inflate(&m_zlib, Z_SYNC_FLUSH);
        if (result == Z_STREAM_END)
            m_ended = true;
        else if (result != Z_OK)
            return inflateError(result);
    }
    return nullptr;
}

CError* CInputZipStream::checkEnd()
{
    if (!m_input)
        return ZUL_ERROR(CString(), "@zulstr_CInputZipStream_read_NoStream Input stream not specified.");
    // zlib compares its checksum only on reaching the stream's trailer, which may still be unread
    // when the last data byte is out. One byte of room lets inflate() go on and shows whether
    // further data appears.
    uint8_t extra = 0;
    while (!m_ended) {
        m_zlib.next_out = &extra;
        m_zlib.avail_out = 1;
        if (m_zlib.avail_in == 0)
            if (CError* error = refill())
                return ZUL_ERROR_PASS(error, CString());
        const int result = inflate(&m_zlib, Z_SYNC_FLUSH);
        // Tested before the result, since a byte produced here is surplus even if the same call
        // reached the end.
        if (m_zlib.avail_out == 0)
            return ZUL_ERROR(CString(),
                             "@zulstr_CInputZipStream_checkEnd_TooLong Compressed data holds more than its stated "
                             "size.");
        // Z_BUF_ERROR with no input left only means that inflate() could not advance, so the loop
        // goes round and refills.
        if (result == Z_STREAM_END)
            m_ended = true;
        else if (result != Z_OK && !(result == Z_BUF_ERROR && m_zlib.avail_in == 0))
            return inflateError(result);
    }
    return nullptr;
}

} // namespace zul
