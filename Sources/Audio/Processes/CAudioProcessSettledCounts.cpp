/*
 * Snapshots what a kept step stood on, for standIn to compare at the next step.
 */
#include "Audio/Processes/CAudioProcessSettledCounts.h"

namespace zul {

CAudioProcessSettledCounts CAudioProcessSettledCounts::of(const CAudioProcessEnvironment* environment,
                                                          CAudioProcessChunkHead* const* chunks, int32_t n)
{
    CAudioProcessSettledCounts now;
    now.n = n;
    // With a null environment, run leaves the snapshot invalid, so the zero counts are never
    // compared.
    if (environment) {
        now.graphChanges = environment->graphChanges;
        now.deliveries = deliveriesOf(*environment);
    }
    // Needs two chunks: hasInput has already refused any other count.
    for (int32_t k = 0; k < 2; ++k) {
        now.channelIds[k] = chunks[k]->channelId;
        now.channelTags[k] = chunks[k]->channelTag;
    }
    return now;
}

} // namespace zul
