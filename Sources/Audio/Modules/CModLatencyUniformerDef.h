#pragma once

#include "Audio/Modules/CLatencyDef.h"
#include "Audio/Processes/CAudioModuleDef.h"

namespace zul {

// The definition of a CModLatencyUniformer (audio:modLatencyUniformer): its
// latency targets by sample rate, from the attribute latencies
// ("rate=latency;..."). Without the attribute no rate is supported.
class CModLatencyUniformerDef : public CAudioModuleDef, public CLatencyDef {
public:
    CError* init() override;
    CAudioProcessBase* newProcess() override;
};

} // namespace zul
