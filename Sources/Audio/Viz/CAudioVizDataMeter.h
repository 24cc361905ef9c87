#pragma once

#include "Audio/Viz/CAudioVizData.h"

namespace zul {

// The two level values of one meter interval, linear.
class CAudioVizDataMeter : public CAudioVizData {
public:
    CAudioVizDataMeter() : CAudioVizData(kKindMeter) {}

    // A kept item, else a new one; null when memory ran out.
    static CAudioVizDataMeter* create();
    // Keeps frames for the meters to take, up to count, off the audio
    // thread: the first subscription of an editor calls it.
    static void keepSpares(int32_t count);

    CError* save(COutputStream& stream) const override;
    CError* load(CInputStream& stream) override;
    // Null when memory ran out.
    static CAudioVizDataMeter* copyOf(const CAudioVizDataMeter& source);

    double level1 = 0.0;
    double level2 = 0.0;

protected:
    void dispose() override;
};

} // namespace zul
