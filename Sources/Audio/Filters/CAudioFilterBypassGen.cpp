#include "Audio/Filters/CAudioFilterBypassGen.h"

namespace zul {

void CAudioFilterBypassGen::build(CAudioFilterStageList*, double, const double*, int, CTRVEKContext*) const {}

} // namespace zul
