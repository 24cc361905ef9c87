#pragma once

#include "Audio/Processes/CAudioProcessDefBase.h"

namespace zul {

// The definition of a router (audio:modRouter); "is-output" chooses how its
// routing parameter is read.
class CModRouterDef : public CAudioProcessDefBase {
public:
    CAudioProcessBase* newProcess() override;
};

} // namespace zul
