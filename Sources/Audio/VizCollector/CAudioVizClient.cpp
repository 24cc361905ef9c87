#include "Audio/VizCollector/CAudioVizClient.h"

#include "Audio/VizCollector/CAudioVizPendingSet.h"

#include <new>

namespace zul {

CAudioVizClient::CAudioVizClient(int32_t id) : id(id), active(new CAudioVizPendingSet), spare(new CAudioVizPendingSet)
{
}

CAudioVizClient::~CAudioVizClient()
{
    delete active;
    delete spare;
    delete queuedExportChanges;
}

CAudioVizClient* CAudioVizClient::create(int32_t id)
{
    auto* client = new (std::nothrow) CAudioVizClient(id);
    if (client && (!client->active || !client->spare)) {
        delete client;
        return nullptr;
    }
    return client;
}

void CAudioVizClient::addToSlot(SlotCounts& counts, int32_t slot, int32_t delta, bool dropEmpty)
{
    for (int i = 0; i < counts.count(); ++i) {
        if (counts[i].slot != slot)
            continue;
        counts[i].count += delta;
        if (dropEmpty && counts[i].count < 1)
            counts.removeAt(i);
        return;
    }
    if (!dropEmpty || delta > 0)
        counts.add(SlotCount{slot, delta});
}

} // namespace zul
