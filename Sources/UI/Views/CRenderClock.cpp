#include "UI/Views/CRenderClock.h"

namespace zul {

double CRenderClock::s_now = 0.0;

} // namespace zul
