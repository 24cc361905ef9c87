#include "Platform/CFloatingPointGuard.h"

#include <float.h>

namespace zul {

namespace {

// The required word 0x9001F under the mask 0xB031F. The precision bits exist
// only on 32-bit x86; the x64 runtime rejects them.
#if defined(__i386__)
constexpr unsigned kMask = _MCW_EM | _MCW_PC | _MCW_RC;
#else
constexpr unsigned kMask = _MCW_EM | _MCW_RC;
#endif
constexpr unsigned kRequired = (_MCW_EM | _PC_53 | _RC_NEAR) & kMask;

} // namespace

CFloatingPointGuard::CFloatingPointGuard() : m_callerWord(_controlfp(0, 0))
{
    m_restore = (m_callerWord & kMask) != kRequired;
    if (m_restore)
        _controlfp(kRequired, kMask);
}

CFloatingPointGuard::~CFloatingPointGuard()
{
    if (m_restore)
        _controlfp(m_callerWord, kMask);
}

} // namespace zul
