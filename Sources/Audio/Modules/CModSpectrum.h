#pragma once

#include "Audio/Modules/CModSpectrumModule.h"
#include "Audio/Processes/CAudioProcessTerminal.h"

namespace zul {

// The spectrum analyser process (audio:modSpectrum): one CModSpectrumModule
// per channel, posting to the instance's visualisation collector; it hands
// no signal on.
class CModSpectrum : public CAudioProcessTerminal<CModSpectrumModule> {
public:
    // Also starts a fresh analysis in every analysing module.
    void reset() override;
};

} // namespace zul
