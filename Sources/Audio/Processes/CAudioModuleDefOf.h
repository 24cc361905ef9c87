#pragma once

#include "Audio/Processes/CAudioModuleDef.h"

namespace zul {

// The definition of a module process that needs nothing of its own:
//   class CModGainDef : public CAudioModuleDefOf<CModGain> {};
template <class Process> class CAudioModuleDefOf : public CAudioModuleDef {
public:
    CAudioProcessBase* newProcess() override { return new Process; }
};

} // namespace zul
