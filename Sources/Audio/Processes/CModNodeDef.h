#pragma once

#include "Audio/Processes/CAudioProcessDefBase.h"

namespace zul {

// The definition of a CModNode (audio:modNode). Inside a composite a node is
// only a named junction and never becomes a process.
class CModNodeDef : public CAudioProcessDefBase {
public:
    CAudioProcessBase* newProcess() override;
};

} // namespace zul
