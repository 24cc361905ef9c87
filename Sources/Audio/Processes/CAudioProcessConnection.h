#pragma once

#include <cstdint>

namespace zul {

class CAudioProcessBase;
struct CAudioProcessQueueList;

// One output connection of a process.
struct CAudioProcessConnection {
    CAudioProcessBase* destination;
    int32_t destinationPort;
    // Selects the source's output channels whose channel id shifted right by 4 equals it.
    int32_t sourcePort;
    // The queue list of the link made in the destination; null when the source is a container.
    CAudioProcessQueueList* link;
};

} // namespace zul
