#pragma once

#include <xmmintrin.h>

namespace zul {

// Brackets the audio processing of a host block: the SSE unit flushes
// denormal results to zero and reads denormal operands as zero, so that a
// signal decaying into silence (filter histories, envelopes) never slows the
// arithmetic down by orders of magnitude. The caller's control word is put
// back on leaving. Every x86 target here computes in SSE (the i686 build
// with -mfpmath=sse).
class CDenormalFlushScope {
public:
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;

    CDenormalFlushScope() : m_callerWord(_mm_getcsr())
    {
        const unsigned wanted = m_callerWord | kFlushToZero | kDenormalsAreZero;
        if (wanted != m_callerWord)
            _mm_setcsr(wanted);
    }
    ~CDenormalFlushScope()
    {
        if (_mm_getcsr() != m_callerWord)
            _mm_setcsr(m_callerWord);
    }
    CDenormalFlushScope(const CDenormalFlushScope&) = delete;
    CDenormalFlushScope& operator=(const CDenormalFlushScope&) = delete;

private:
    unsigned m_callerWord;
};

} // namespace zul
