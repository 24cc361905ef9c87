#include "UI/Views/CRenderClock.h"

namespace zul {

std::atomic<double> CRenderClock::s_now{0.0};

} // namespace zul
