#pragma once

#include "Core/Allocator.h"
#include "Core/CCheckedObject.h"

#include <cstdint>

namespace zul {

// One measurement that the audio side hands to the editor: the header every
// item carries (which channel, channel group and band it belongs to, when on
// the instance's stream clock it was measured, and the export slot the
// collector files it under). Producers create items, fill the header and the
// subclass's fields and post them; the collector owns them from then on and
// deletes them through the virtual destructor, on whichever thread it happens
// to be. Items come from the framework allocator's small blocks, so creating
// and deleting them costs no heap call once the allocator is warm.
class CAudioVizData : public CCheckedObject, public CBlockAllocated {
public:
    enum Kind : int32_t { kKindMeter = 0, kKindInfo = 1, kKindBare = 2, kKindSpectrum = 3 };

    explicit CAudioVizData(int32_t kind = kKindBare) : kind(kind) {}
    virtual ~CAudioVizData() = default;
    CAudioVizData(const CAudioVizData&) = delete;
    CAudioVizData& operator=(const CAudioVizData&) = delete;

    int32_t kind;
    int32_t channel = 0;
    int32_t group = 0;
    int32_t band = 0;
    // Seconds on the stream clock.
    double time = 0.0;
    // -1 for the instance's own items; the collector sets it.
    int32_t exportSlot = -1;
};

} // namespace zul
