#include "Core/COutputZipStream.h"

#include "Core/Allocator.h"
#include "Core/CError.h"
#include "Core/CString.h"

#include <cstring>

namespace zul {

COutputZipStream::COutputZipStream() : m_buffer(static_cast<uint8_t*>(allocBlock(kBufferSize)))
{
    std::memset(&m_zlib, 0, sizeof(m_zlib));
}

COutputZipStream::~COutputZipStream()
{
    CError::logAndDelete(close());
    freeBlock(m_buffer);
}

CError* COutputZipStream::deflateError(const char* message, int result) const
{
    return ZUL_ERROR(CString(), message, CString::fromInt(result), CString(m_zlib.msg ? m_zlib.msg : ""));
}

CError* COutputZipStream::open(COutputStream& output, int level)
{
    if (CError* error = close())
        return ZUL_ERROR_PASS(error, CString());
    if (!m_buffer)
        return ZUL_ERROR(CString(), "@zulstr_COutputZipStream_open_NoBuffer Unable to allocate the deflate buffer.");
    std::memset(&m_zlib, 0, sizeof(m_zlib));
    m_zlib.zalloc = zlibAlloc;
    m_zlib.zfree = zlibFree;
    const int result = deflateInit2(&m_zlib, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    if (result != Z_OK)
        return deflateError("@zulstr_COutputZipStream_open_deflateInit zlib deflateInit error %1 (%2).", result);
    m_zlib.next_out = m_buffer;
    m_zlib.avail_out = kBufferSize;
    m_output = &output;
    return nullptr;
}

CError* COutputZipStream::flushWhenFull(COutputStream& output)
{
    if (m_zlib.avail_out > 0)
        return nullptr;
    m_zlib.next_out = m_buffer;
    m_zlib.avail_out = kBufferSize;
    if (CError* error = output.write(m_buffer, kBufferSize))
        return ZUL_ERROR_PASS(error, CString());
    return nullptr;
}

CError* COutputZipStream::write(const void* data, int32_t count)
{
    if (!m_output)
        return ZUL_ERROR(CString(), "@zulstr_COutputZipStream_write_NoStream Output stream not specified.");
    if (count <= 0)
        return nullptr;
    m_zlib.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    m_zlib.avail_in = static_cast<uInt>(count);
    while (m_zlib.avail_in > 0) {
        const int result = deflate(&m_zlib, Z_NO_FLUSH);
        if (result != Z_OK)
            return deflateError("@zulstr_COutputZipStream_write_deflate zlib deflate error %1 (%2).", result);
        if (CError* error = flushWhenFull(*m_output))
            return ZUL_ERROR_PASS(error, CString());
    }
    return nullptr;
}

CError* COutputZipStream::close()
{
    if (!m_output)
        return nullptr;
    COutputStream& output = *m_output;
    m_output = nullptr;
    CError* error = nullptr;
    int result = Z_OK;
    while (!error && result != Z_STREAM_END) {
        result = deflate(&m_zlib, Z_FINISH);
        if (result != Z_OK && result != Z_STREAM_END)
            error = deflateError("@zulstr_COutputZipStream_close_deflate zlib deflate error %1 (%2).", result);
        else
            error = flushWhenFull(output);
    }
    const auto filled = static_cast<int32_t>(kBufferSize - m_zlib.avail_out);
    if (!error && filled > 0)
        error = output.write(m_buffer, filled);
    // The deflate state is released on every path.
    const int endResult = deflateEnd(&m_zlib);
    if (error)
        return ZUL_ERROR_PASS(error, CString());
    if (endResult != Z_OK)
        return deflateError("@zulstr_COutputZipStream_close_deflateEnd zlib deflateEnd error %1 (%2).", endResult);
    return nullptr;
}

} // namespace zul
