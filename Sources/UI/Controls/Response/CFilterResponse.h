#pragma once

#include "Audio/Filters/CAudioFilterGenArray.h"
#include "Core/CArray.h"
#include "Core/CBuffer.h"
#include "Core/CPtrArray.h"
#include "Core/CTargetListened.h"
#include "UI/Controls/Meters/CLevelMeterListenerOwner.h"
#include "UI/Controls/Meters/CSampleRateMonitor.h"
#include "UI/Controls/Response/CFilterResponseGrid.h"
#include "UI/Params/CUIParamUpdateHandler.h"

#include <cstdint>

namespace zul {

class CAudioFilterStage;
class CUIParam;

// Tag ui:filter-response: the magnitude response of the equalizer's bands for
// the response graph. Each band is designed by the audio side's own filter
// generators ("gen-array", indexed by the band's "filter-type-param") from its
// band parameters (child parameters whose "index" is the element of the
// generator's parameter vector), at the processing rate of the
// "sample-rate-monitor", and evaluated on a logarithmic grid below half that
// rate. Per band it keeps the power and decibel curves and a dynamic curve
// that blends the band with flat by the dynamics level its level listener
// children deliver. The total is the bands' product, reduced to the grid
// by the same rule as a band.
//
// "inverted-types" lists the filter types whose band rests at its input
// (the inverted dynamic band: without a level difference it applies none of
// its filter). Such a band keeps its own curves, which show what its
// dynamics move towards, but adds nothing to the total, so that the total is
// what the instance does at rest.
//
// Everything is lazy: changes only mark curves dirty and raise "update"; a
// curve is computed when the graph asks for it.
class CFilterResponse : public CObject, public CUIParamUpdateHandler, public CLevelMeterListenerOwner {
public:
    using Curve = CBuffer<double, 8>;

    CFilterResponse() = default;
    ~CFilterResponse() override;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;
    virtual CError* onSampleRateChange();

    // ---- parameters
    void performRegisterUIParam(CUIParam* param) override;
    void performActivateUIParam(CUIParam* param) override;
    void performDeactivateUIParam(CUIParam* param) override;
    CError* updateParamState(CUIParam* param, int32_t first, int32_t count) override;

    // ---- dynamics levels
    void setBandLevel(int32_t listener, int32_t band, double time) override;
    bool isRawData() const override { return true; }

    // ---- the graph's side
    // The frequencies of the plot's left and right edges and one point per
    // pixel between them; a change marks everything dirty.
    void setRange(double firstFrequency, double lastFrequency, int32_t pointCount);
    // Null outside the bands or for an empty curve.
    const Curve* getBandResponse(int32_t band);
    // The dynamic curve, else the decibel curve, else null.
    const Curve* getBandDynamicResponse(int32_t band);
    // Null without bands; otherwise the sum, also when it holds no values.
    const Curve* getTotalResponse();
    // Holds off the band's dynamics levels for 1.1 x the inactive timeout.
    void holdBandLevels(int32_t band);
    void resetLevelTimes();

    int32_t bandCount() const { return m_bandCount; }
    double inactiveTimeout() const { return m_inactiveTimeout; }
    double dynamicWeight(int32_t band) const { return m_dynamicWeights[band]; }
    double levelTime(int32_t band) const { return m_levelTimes[band]; }
    // How many band computations ran since creation (for the tests of
    // what a change recomputes).
    int32_t bandComputations() const { return m_bandComputations; }

private:
    struct BandCurves {
        Curve power;
        Curve decibel;
        Curve dynamic;
    };

    void updateBandCount();
    int32_t requestedBandCount();
    void markAllDirty();
    void raiseUpdate();
    void ensureBand(int32_t band);
    void computeBandResponse(int32_t band);
    void computeBandDynamicResponse(int32_t band);
    void rebuildTotal();
    // The number of grid points strictly below half of fs; 0 for a range or
    // a rate that gives no usable grid.
    int32_t gridPointsBelowNyquist(double fs, double& w0, double& r) const;
    // Multiplies one section's power gain into the fine-grid values.
    void accumulateStage(const CAudioFilterStage& stage, double* fine, int32_t n);
    bool isInvertedType(int32_t type) const;
    void readInvertedTypes();
    static void emptyBand(BandCurves& curves);

    CTargetListened<CSampleRateMonitor*> m_sampleRateMonitor;
    CTarget<CAudioFilterGenArray*> m_genArray;
    CUIParam* m_countParam = nullptr;
    CUIParam* m_typeParam = nullptr;
    Curve m_totalResponse;
    CPtrArray<BandCurves> m_curves;
    CArray<CUIParam*> m_bandParams;
    double m_inactiveTimeout = 0.0;
    int32_t m_bandCount = 0;
    int32_t m_defaultBandCount = 1;
    CArray<double> m_levelTimes;
    double m_firstFrequency = 0.1;
    double m_lastFrequency = 1.0;
    int32_t m_pointCount = 0;
    bool m_totalDirty = true;
    CArray<bool> m_bandDirty;
    CArray<bool> m_dynamicDirty;
    CArray<double> m_dynamicWeights;
    CArray<bool> m_bandRestsFlat;
    CArray<int32_t> m_invertedTypes;
    CFilterResponseGrid m_grid;
    // The band being computed: its power gain at the seven fine points of
    // every grid point, all its sections multiplied.
    Curve m_fine;
    int32_t m_bandComputations = 0;
};

} // namespace zul
