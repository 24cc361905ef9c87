#include "Audio/Modules/ModuleLayout.h"

#include "Audio/Processes/CAudioProcessBase.h"
#include "Audio/Processes/CAudioProcessPort.h"
#include "Core/CError.h"

namespace zul {

void announceMainPortChannels(CAudioProcessBase& process, double outputRate, int32_t latency)
{
    process.setOutputSampleRate(outputRate);
    process.clearOutputChannels();
    const CAudioProcessPort* port = process.mainPort();
    const int32_t count = port ? port->channelCount : 0;
    for (int32_t k = 0; k < count; ++k)
        CError::logAndDelete(
            process.addOutputChannel(port->channels[k].channelId, port->channels[k].channelTag, latency));
    process.openOutputQueues();
}

} // namespace zul
