#pragma once

#include "Audio/Filters/CAudioFilterGen.h"

namespace zul {

// The generator of "no filter" (tag "audio:fltgen-bypass"): a build appends
// nothing, so the caller passes its input through.
class CAudioFilterBypassGen : public CAudioFilterGen {
public:
    void build(CAudioFilterStageList* list, double sampleRate, const double* params, int paramCount,
               CTRVEKContext* context) const override;
};

} // namespace zul
