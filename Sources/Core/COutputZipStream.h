#pragma once

#include "Core/COutputStream.h"

#include <zlib.h>

namespace zul {

// Deflates into a zlib stream (RFC 1950) written to another stream in pieces
// of 32768 bytes, plus one final partial piece on close.
class COutputZipStream : public COutputStream {
public:
    static constexpr int32_t kBufferSize = 32768;

    COutputZipStream();
    COutputZipStream(const COutputZipStream&) = delete;
    COutputZipStream& operator=(const COutputZipStream&) = delete;
    // Closes; a close error is logged.
    ~COutputZipStream() override;

    // level: zlib's compression level, -1 for its default.
    CError* open(COutputStream& output, int level);
    // Finishes the zlib stream and writes what is left.
    CError* close();
    bool isOpen() const { return m_output != nullptr; }

    CError* write(const void* data, int32_t count) override;

private:
    CError* deflateError(const char* message, int result) const;
    // Writes the whole buffer when deflate filled it.
    CError* flushWhenFull(COutputStream& output);

    uint8_t* m_buffer;
    z_stream m_zlib;
    COutputStream* m_output = nullptr;
};

} // namespace zul
