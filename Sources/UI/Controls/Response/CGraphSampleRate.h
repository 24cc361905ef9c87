#pragma once

#include "UI/Views/CView.h"

#include <cstdint>

namespace zul {

class CMinMax;
class CSampleRateMonitor;

// Tag ui:graph-sample-rate: marks half the sample rate on the frequency
// axis of "min-max-freq" with two one-pixel lines in "sample-rate-color",
// one at half the processing rate of "sample-rate-monitor" and one at half
// the host's rate; without oversampling they coincide.
class CGraphSampleRate : public CView {
public:
    CGraphSampleRate() = default;
    ~CGraphSampleRate() override = default;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;
    bool prepareDraw() override;
    void draw() override;
    CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip) override;

    virtual CError* onMinMaxFreqUpdate();
    virtual CError* onSampleRateUpdate() { return onMinMaxFreqUpdate(); }

    // The relative position of a frequency on the axis (0 left, 1 right).
    double positionOf(double frequency) const;

    CMinMax* minMaxFreq = nullptr;
    bool regionDirty = false;
    // [0] the processing rate's line, [1] the host rate's.
    int32_t lineClips[2] = {-1, -1};
    CSampleRateMonitor* sampleRateMonitor = nullptr;

private:
    void placeLines();
};

} // namespace zul
