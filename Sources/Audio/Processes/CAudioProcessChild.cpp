#include "Audio/Processes/CAudioProcessChild.h"

#include "Audio/Processes/CAudioProcessBase.h"

namespace zul {

CAudioProcessChild::~CAudioProcessChild()
{
    delete process;
}

} // namespace zul
