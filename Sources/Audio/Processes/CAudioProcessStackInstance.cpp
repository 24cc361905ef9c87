#include "Audio/Processes/CAudioProcessStackInstance.h"

#include "Audio/Processes/CAudioProcessBase.h"

namespace zul {

CAudioProcessStackInstance::~CAudioProcessStackInstance()
{
    delete process;
}

} // namespace zul
