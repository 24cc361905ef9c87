#include "Platform/CFloatingPointGuard.h"

#include <cfenv>

namespace zul {

// Natively exceptions stay masked and precision is the SSE one; only the
// rounding mode can differ from what the framework expects.
CFloatingPointGuard::CFloatingPointGuard() : m_callerWord(static_cast<unsigned>(std::fegetround()))
{
    m_restore = std::fegetround() != FE_TONEAREST;
    if (m_restore)
        std::fesetround(FE_TONEAREST);
}

CFloatingPointGuard::~CFloatingPointGuard()
{
    if (m_restore)
        std::fesetround(static_cast<int>(m_callerWord));
}

} // namespace zul
