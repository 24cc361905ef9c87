#pragma once

#include "Audio/Modules/CModLatencyUniformerModule.h"
#include "Audio/Processes/CAudioProcessTerminal.h"

namespace zul {

// The latency uniformer (audio:modLatencyUniformer): one module per channel,
// each delaying its channel up to the target of its definition's table.
class CModLatencyUniformer : public CAudioProcessTerminal<CModLatencyUniformerModule> {
public:
    // Also empties every channel's delay line.
    void reset() override;
};

} // namespace zul
