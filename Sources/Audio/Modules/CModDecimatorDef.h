#pragma once

#include "Audio/Processes/CAudioProcessDefBase.h"

namespace zul {

// The definition of a CModDecimator (audio:modDecimator).
class CModDecimatorDef : public CAudioProcessDefBase {
public:
    CAudioProcessBase* newProcess() override;
};

} // namespace zul
