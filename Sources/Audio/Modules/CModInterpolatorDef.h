#pragma once

#include "Audio/Processes/CAudioProcessDefBase.h"

namespace zul {

// The definition of a CModInterpolator (audio:modInterpolator).
class CModInterpolatorDef : public CAudioProcessDefBase {
public:
    CAudioProcessBase* newProcess() override;
};

} // namespace zul
