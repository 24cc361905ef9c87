#pragma once

#include "Audio/Processes/CAudioModule.h"

namespace zul {

class CAudioVizDataMeter;

// A module that measures its channel for display: the meter terminal sets
// its measuring state up, runs it piece by piece and turns each posted value
// pair into an item for the visualisation collector.
class CModStatsModule : public CAudioModule {
public:
    // (Re)creates and initialises the measuring state.
    virtual void setupState() = 0;
    // Schedules the kernel job of the current piece; with postNow it also produces one value pair.
    virtual void processPiece(bool postNow) = 0;
    // A new item from a posted pair (null when memory is exhausted).
    virtual CAudioVizDataMeter* createVizData(const double* values) = 0;
};

} // namespace zul
