#pragma once

#include <cstdint>

namespace zul {

class CAudioProcessBase;

// Announces the channels of the process's main port, in their order and
// groups, as its output channels at outputRate, each with latency samples
// (counted at the output rate), on a new queue of every output connection.
void announceMainPortChannels(CAudioProcessBase& process, double outputRate, int32_t latency);

} // namespace zul
