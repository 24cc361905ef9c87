#include "Audio/Processes/CAudioProcessPort.h"

#include "Audio/Processes/CAudioProcessLink.h"

namespace zul {

CAudioProcessPort::CAudioProcessPort(int32_t number_) : number(number_)
{
    for (CAudioProcessChannel& channel : channels)
        channel.clear();
}

CAudioProcessPort::~CAudioProcessPort()
{
    links.clear();
}

} // namespace zul
