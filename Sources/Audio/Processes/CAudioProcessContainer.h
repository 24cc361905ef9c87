#pragma once

#include "Audio/Processes/CAudioProcessBase.h"
#include "Core/CArray.h"

#include <cstdint>

namespace zul {

struct CAudioProcessParamRef;

// A process that runs processes of its own in a fixed order (its run list)
// and passes its input on to them: resetting and unwiring it does the same
// to each of them.
class CAudioProcessContainer : public CAudioProcessBase {
public:
    CAudioProcessContainer();

    // Its own queued input, then that of every process it runs.
    void reset() override;
    // The wiring of every process it runs, then its own.
    void disconnectAll() override;

    const CArray<CAudioProcessBase*, 8>& runList() const { return m_runList; }

protected:
    // Takes the events due in this step out of the queue; those of the
    // references' parameters go into their storages. True when any did.
    bool takeDueEvents(CAudioProcessParamRef* const* refs, int32_t count);

    CArray<CAudioProcessBase*, 8> m_runList;
};

} // namespace zul
