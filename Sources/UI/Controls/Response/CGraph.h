#pragma once

#include "Core/CPtrArray.h"
#include "Core/CTargetListened.h"
#include "UI/Controls/Response/CGraphCurve.h"
#include "UI/Views/CView.h"

#include <cstdint>

namespace zul {

class CFilterResponse;
class CMinMax;
class CParamGroupSelector;

// Tag ui:graph: draws the equalizer's response over the curve editor: the
// total of "filter-response" (and of "filter-response-alt" while
// "current-alt-group" is 0 or more), the highlighted band ("current-graph")
// and, with "is-use-weights", that band with its dynamics. The responses
// are sampled once per visible pixel column over the frequency range of
// "min-max-freq" and mapped onto the gain range of "min-max-gain". A new
// highlighted band fades in while the old one fades out over "fade-time",
// on the render clock, stepped by a timer child made from "timer-tag"; right
// after a group change it switches at once.
class CGraph : public CView {
public:
    CGraph() = default;
    ~CGraph() override;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;
    bool prepareDraw() override;
    void draw() override;
    CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip) override;

    virtual CError* attrCurrentAltGroup(CAttrValue& value);
    virtual CError* attrCurrentGraph(CAttrValue& value);
    virtual CError* onBandModeChanged(CAttrMap& attrs);
    virtual CError* onFadeTimer();
    virtual CError* onFilterResponseChange();
    virtual CError* onGroupChange();
    virtual CError* onMinMaxFreqUpdate();
    virtual CError* onMinMaxGainUpdate() { return onFilterResponseChange(); }

    // The opacity a curve is drawn with now.
    double curveOpacity(const CGraphCurve& curve) const;

    int32_t currentAltGroup = -1;
    int32_t currentGraph = -1;
    CTargetListened<CObject*> controlSurface;
    double fadePosition = 0.0;
    double fadeTime = 0.0;
    CObject* fadeTimer = nullptr;
    double fadeStart = 0.0;
    CPtrArray<CGraphCurve> curves;
    double originX = 0.0;
    double originY = 0.0;
    double groupChangeTime = 0.0;
    bool showEmptyResponse = false;
    bool fading = false;
    bool useWeights = false;
    CMinMax* minMaxFreq = nullptr;
    CMinMax* minMaxGain = nullptr;
    bool rangeDirty = false;
    bool curvesDirty = false;
    CParamGroupSelector* groupSelector = nullptr;
    int32_t previousGraph = -1;
    CFilterResponse* response = nullptr;
    CFilterResponse* altResponse = nullptr;

private:
    CError* createFadeTimer();
    void setFading(bool on);
    void nameColorSlots();
    void updateFrequencyRange();
    void rebuildCurves();
    void addCurve(CFilterResponse& source, int32_t j, bool weighted, int32_t colorSlot);
    void clearCurves();
};

} // namespace zul
