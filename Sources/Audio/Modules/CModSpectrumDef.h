#pragma once

#include "Audio/Processes/CAudioModuleDef.h"

namespace zul {

// The definition of a spectrum analyser (audio:modSpectrum). Parameters at
// allocation indices 0 to 6: block-size, overlap, avgtime, type, reset,
// sectype, secenable.
class CModSpectrumDef : public CAudioModuleDef {
public:
    // A CModSpectrum.
    CAudioProcessBase* newProcess() override;
};

} // namespace zul
