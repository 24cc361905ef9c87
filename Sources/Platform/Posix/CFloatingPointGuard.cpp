#include "Platform/CFloatingPointGuard.h"

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE__))
#define ZUL_GUARD_READS_CONTROL_WORDS 1
#include <xmmintrin.h>
#else
#include <cfenv>
#endif

namespace zul {

// Natively exceptions stay masked and precision is the SSE one; only the
// rounding mode can differ from what the framework expects.
#if ZUL_GUARD_READS_CONTROL_WORDS

// On x86 both units round: the SSE one does the framework's arithmetic, the
// x87 one long doubles and the C library's. Each word is read once, with no
// library call (every host call enters here); only the rounding fields are
// compared, set and put back, so the caller's exception masks and the flags
// raised while the guard stood stay as they are. The two fields lie in
// different bits (x87 10-11, SSE 13-14), so one word keeps both of the
// caller's; 0 in either is round to nearest.
namespace {

constexpr unsigned kX87Rounding = 0x0C00;
constexpr unsigned kSseRounding = 0x6000;

unsigned short x87ControlWord()
{
    unsigned short word;
    __asm__ volatile("fnstcw %0" : "=m"(word));
    return word;
}

void setX87ControlWord(unsigned short word)
{
    __asm__ volatile("fldcw %0" : : "m"(word));
}

void setRounding(unsigned rounding)
{
    const unsigned short x87 = x87ControlWord();
    if ((x87 & kX87Rounding) != (rounding & kX87Rounding))
        setX87ControlWord(static_cast<unsigned short>((x87 & ~kX87Rounding) | (rounding & kX87Rounding)));
    const unsigned sse = _mm_getcsr();
    if ((sse & kSseRounding) != (rounding & kSseRounding))
        _mm_setcsr((sse & ~kSseRounding) | (rounding & kSseRounding));
}

} // namespace

CFloatingPointGuard::CFloatingPointGuard()
    : m_callerWord((x87ControlWord() & kX87Rounding) | (_mm_getcsr() & kSseRounding))
{
    m_restore = m_callerWord != 0;
    if (m_restore)
        setRounding(0);
}

CFloatingPointGuard::~CFloatingPointGuard()
{
    if (m_restore)
        setRounding(m_callerWord);
}

#else

CFloatingPointGuard::CFloatingPointGuard() : m_callerWord(static_cast<unsigned>(std::fegetround()))
{
    m_restore = static_cast<int>(m_callerWord) != FE_TONEAREST;
    if (m_restore)
        std::fesetround(FE_TONEAREST);
}

CFloatingPointGuard::~CFloatingPointGuard()
{
    if (m_restore)
        std::fesetround(static_cast<int>(m_callerWord));
}

#endif

} // namespace zul
