#pragma once

#include "Core/CInputStream.h"

#include <zlib.h>

namespace zul {

// Inflates a zlib stream (RFC 1950) read from another stream. Input is taken
// in pieces of up to 32768 bytes and never given back, so the underlying
// stream's position may lie beyond the end of the zlib stream afterwards.
class CInputZipStream : public CInputStream {
public:
    static constexpr int32_t kBufferSize = 32768;

    CInputZipStream();
    CInputZipStream(const CInputZipStream&) = delete;
    CInputZipStream& operator=(const CInputZipStream&) = delete;
    // Closes; a close error is logged.
    ~CInputZipStream() override;

    CError* open(CInputStream& input);
    CError* close();
    bool isOpen() const { return m_input != nullptr; }

    // Always fails: the inflated data has no positions to skip over.
    CError* consume(int32_t count) override;
    CError* read(void* buffer, int32_t count) override;

    // After the expected bytes were read: runs the zlib stream to its end, so
    // that its own checksum of the data is verified, and fails when it holds
    // more data than was read.
    CError* checkEnd();

private:
    CError* refill();
    CError* inflateError(int result) const;

    uint8_t* m_buffer;
    z_stream m_zlib;
    CInputStream* m_input = nullptr;
    bool m_ended = false;
};

} // namespace zul
