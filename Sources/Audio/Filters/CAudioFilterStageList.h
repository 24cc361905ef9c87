#pragma once

#include "Core/CArray.h"

#include <cstdint>

namespace zul {

class CAudioFilterStage;

// What a filter build fills: the stages in the order the signal passes them
// and the delay in samples the filter adds. The holder owns the stages; the
// list destroys those still in it when it goes.
class CAudioFilterStageList {
public:
    CAudioFilterStageList() = default;
    CAudioFilterStageList(const CAudioFilterStageList&) = delete;
    CAudioFilterStageList& operator=(const CAudioFilterStageList&) = delete;
    ~CAudioFilterStageList() { destroyStages(); }

    int count() const { return stages.count(); }
    CAudioFilterStage* at(int index) const { return stages[index]; }
    // Destroys every stage and empties the list; latency is kept.
    void destroyStages();

    // Set to 0 by the caller before a build; FIR generators add their delay.
    int32_t latency = 0;
    CArray<CAudioFilterStage*> stages;
};

} // namespace zul
