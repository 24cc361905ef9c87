#pragma once

#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Processes/CAudioProcessChunkHead.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"

#include <cstdint>

namespace zul {

// What a settled band chain's kept step stands on apart from its levels: the
// two counts of the levels' instance (CAudioProcessEnvironment::graphChanges,
// CAudioParamCollector::deliveries), the channels of the chain's two input
// chunks, and the step's count.
struct CAudioProcessSettledCounts {
    int32_t n = 0;
    uint64_t graphChanges = 0;
    uint64_t deliveries = 0;
    int32_t channelIds[2] = {};
    int32_t channelTags[2] = {};

    // As they stand; both counts 0 without an environment.
    static CAudioProcessSettledCounts of(const CAudioProcessEnvironment* environment,
                                         CAudioProcessChunkHead* const* chunks, int32_t n);
    // The instance's two counts and the chunks' channels are these (the step's
    // count aside). Inline: a kept chain asks it at every step.
    bool standIn(const CAudioProcessEnvironment& environment, CAudioProcessChunkHead* const* chunks) const
    {
        if (environment.graphChanges != graphChanges || deliveriesOf(environment) != deliveries)
            return false;
        for (int32_t k = 0; k < 2; ++k)
            if (chunks[k]->channelId != channelIds[k] || chunks[k]->channelTag != channelTags[k])
                return false;
        return true;
    }
    static uint64_t deliveriesOf(const CAudioProcessEnvironment& environment)
    {
        return environment.collector ? environment.collector->deliveries() : 0;
    }
};

} // namespace zul
