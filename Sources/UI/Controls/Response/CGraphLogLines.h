#pragma once

#include "Core/CArray.h"
#include "UI/Views/CView.h"

#include <cstdint>
#include <vector>

namespace zul {

class CMinMax;
class CRuler;

// Tag ui:graph-log-lines: the grid behind the response and spectrum
// displays, one-pixel vertical lines at frequencies and horizontal lines at
// gains, each line a clip of the view filled with "line-color". The lines
// follow the rulers "ruler-freq" and "ruler-gain" when given; without a
// frequency ruler they are the decades 1, 2 .. 90 000 on "min-max-freq",
// without a gain ruler lines every "gain-step" dB over "min-max-gain".
// Positions are recomputed on "lines-update" only; a layout change only
// places them again, reusing the clips.
class CGraphLogLines : public CView {
public:
    CGraphLogLines() = default;
    ~CGraphLogLines() override = default;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;
    bool prepareDraw() override;
    void draw() override;
    CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip) override;

    virtual CError* onLinesUpdate();

    CArray<int32_t> lineClips;
    double gainStep = 0.0;
    CArray<int32_t> drawnClips;
    // Relative positions: 0 left (top) .. 1 right (bottom).
    std::vector<double> freqLines;
    std::vector<double> gainLines;
    CMinMax* minMaxFreq = nullptr;
    CMinMax* minMaxGain = nullptr;
    CRuler* freqRuler = nullptr;
    CRuler* gainRuler = nullptr;
    bool placementDirty = false;
    bool linesDirty = false;

private:
    void updateLinePositions();
    void computeFrequencyLines();
    void computeGainLines();
    void placeLines();
};

} // namespace zul
