#pragma once

#include "Audio/Processes/CAudioProcessTerminalBase.h"

namespace zul {

// The terminal process of one module class: everything but the module's
// own work is the base's. A module process is
//   class CModGain : public CAudioProcessTerminal<CModGainModule> {};
// and its definition's newProcess returns a new CModGain.
template <class Module> class CAudioProcessTerminal : public CAudioProcessTerminalBase {
protected:
    CAudioModule* newModule() override { return new Module; }
    void updateModule(CAudioModule& module) override { static_cast<Module&>(module).update(); }
    void configureModule(CAudioModule& module) override { static_cast<Module&>(module).configure(); }
    void runModule(CAudioModule& module, int32_t n) override { static_cast<Module&>(module).submitJobs(n); }
};

} // namespace zul
