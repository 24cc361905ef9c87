#include "Audio/Processes/CAudioProcessPort.h"

#include "Audio/Processes/CAudioProcessLink.h"
#include "Core/Allocator.h"

namespace zul {

CAudioProcessPort* CAudioProcessPort::make(int32_t number)
{
    auto* port = new CAudioProcessPort(number);
    if (port && !port->channels) {
        delete port;
        return nullptr;
    }
    return port;
}

CAudioProcessPort::CAudioProcessPort(int32_t number_)
    : number(number_),
      channels(static_cast<CAudioProcessChannel*>(allocBlock(sizeof(CAudioProcessChannel) * kMaxChannels)))
{
    for (int32_t i = 0; channels && i < kMaxChannels; ++i)
        channels[i].clear();
}

CAudioProcessPort::~CAudioProcessPort()
{
    links.clear();
    if (channels)
        freeBlock(channels);
}

} // namespace zul
