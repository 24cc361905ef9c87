#include "Audio/Processes/CAudioProcessSettledCounts.h"

#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Processes/CAudioProcessChunkHead.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"

namespace zul {

namespace {

uint64_t deliveriesOf(const CAudioProcessEnvironment& environment)
{
    return environment.collector ? environment.collector->deliveries() : 0;
}

} // namespace

CAudioProcessSettledCounts CAudioProcessSettledCounts::of(const CAudioProcessEnvironment* environment,
                                                          CAudioProcessChunkHead* const* chunks, int32_t n)
{
    CAudioProcessSettledCounts now;
    now.n = n;
    if (environment) {
        now.graphChanges = environment->graphChanges;
        now.deliveries = deliveriesOf(*environment);
    }
    for (int32_t k = 0; k < 2; ++k) {
        now.channelIds[k] = chunks[k]->channelId;
        now.channelTags[k] = chunks[k]->channelTag;
    }
    return now;
}

bool CAudioProcessSettledCounts::standIn(const CAudioProcessEnvironment& environment,
                                         CAudioProcessChunkHead* const* chunks) const
{
    if (environment.graphChanges != graphChanges || deliveriesOf(environment) != deliveries)
        return false;
    for (int32_t k = 0; k < 2; ++k)
        if (chunks[k]->channelId != channelIds[k] || chunks[k]->channelTag != channelTags[k])
            return false;
    return true;
}

} // namespace zul
