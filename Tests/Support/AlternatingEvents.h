#pragma once

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamEvent.h"
#include "Audio/Processes/CAudioProcessBase.h"

#include <vector>

namespace zul::test {

// Events of one parameter that alternate between two values, made once, so
// that steady-state tests can change a parameter block after block without
// allocating.
class AlternatingEvents {
public:
    AlternatingEvents(CAudioParam* param, double first, double second) : m_values{first, second}
    {
        for (const double& value : m_values) {
            CAudioParamValueChange change;
            change.group = 0;
            change.count = 1;
            change.replace = true;
            change.elementSize = 1;
            change.revision = param->info().revision;
            change.values = &value;
            m_events.push_back(CAudioParamEvent::create(param, change, 0.0));
        }
    }
    AlternatingEvents(const AlternatingEvents&) = delete;
    AlternatingEvents& operator=(const AlternatingEvents&) = delete;
    ~AlternatingEvents()
    {
        for (CAudioParamEvent* event : m_events)
            event->dropReference();
    }
    // Queues the next value on the process at its current time.
    void send(CAudioProcessBase& process)
    {
        CAudioParamEvent* event = m_events[size_t(m_next)];
        m_next = 1 - m_next;
        event->time = process.processTime();
        event->addReference();
        process.eventQueue().appendTaken(event);
        *process.timedWorkFlag() = true;
    }

private:
    double m_values[2];
    std::vector<CAudioParamEvent*> m_events;
    int32_t m_next = 0;
};

} // namespace zul::test
