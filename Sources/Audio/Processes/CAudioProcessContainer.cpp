#include "Audio/Processes/CAudioProcessContainer.h"

#include "Audio/Params/CAudioParamEvent.h"
#include "Audio/Processes/CAudioProcessParamRef.h"

namespace zul {

CAudioProcessContainer::CAudioProcessContainer()
{
    clearOwnPorts();
}

void CAudioProcessContainer::reset()
{
    CAudioProcessBase::reset();
    for (CAudioProcessBase* process : m_runList)
        process->reset();
}

void CAudioProcessContainer::disconnectAll()
{
    for (CAudioProcessBase* process : m_runList)
        process->disconnectAll();
    CAudioProcessBase::disconnectAll();
}

bool CAudioProcessContainer::takeDueEvents(CAudioProcessParamRef* const* refs, int32_t count)
{
    bool applied = false;
    const double stepEnd = stepEndTime();
    CAudioParamEventBatch& queue = eventQueue();
    while (CAudioParamEvent* event = queue.first()) {
        if (!(event->time < stepEnd))
            break;
        for (int32_t i = 0; i < count; ++i)
            if (refs[i]->param && event->param == refs[i]->param) {
                refs[i]->storage.applyChange(event->change);
                applied = true;
            }
        queue.takeFirst()->dropReference();
    }
    return applied;
}

} // namespace zul
