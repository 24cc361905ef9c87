#include "Audio/Modules/CModSpectrumDef.h"

#include "Audio/Modules/CModSpectrum.h"

namespace zul {

CAudioProcessBase* CModSpectrumDef::newProcess()
{
    return new CModSpectrum;
}

} // namespace zul
