#pragma once

#include "Audio/Processes/CAudioProcessDefBase.h"

namespace zul {

// The definition of a CModOutput (audio:modOutput).
class CModOutputDef : public CAudioProcessDefBase {
public:
    CAudioProcessBase* newProcess() override;
};

} // namespace zul
