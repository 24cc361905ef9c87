#include "Audio/Processes/CAudioProcessMBBand.h"

#include "Audio/Processes/CAudioProcessBase.h"

namespace zul {

CAudioProcessMBBand::~CAudioProcessMBBand()
{
    delete process;
    hp.clear();
    lp.clear();
    pre.clear();
}

} // namespace zul
