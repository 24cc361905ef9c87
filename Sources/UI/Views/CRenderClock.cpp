/*
 * Gives each thread its own render clock, starting at zero.
 */
#include "UI/Views/CRenderClock.h"

namespace zul {

thread_local double CRenderClock::s_now = 0.0;

} // namespace zul
