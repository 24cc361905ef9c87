#pragma once

#include "UI/Controls/CurveEditor/CControlSurfaceEvents.h"

namespace zul {

// The curve editor's drawing: the plot rectangle, the markers, segments,
// sliders and number labels built from the points, and the painting of a
// tile.
class CControlSurfaceVisual : public CControlSurfaceEvents {
public:
    CControlSurfaceVisual() = default;
    ~CControlSurfaceVisual() override = default;

    CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip) override;
    bool prepareDraw() override;
    void draw() override;
    CError* rebuildVisuals() override;

    void updatePlotRect();
    CError* updateHairlines();
    CSPointMarker* appendMarker();
    CSSegment* appendSegment();

protected:
    // Hands a ruler the pixel range of its axis: maxPosition is the pixel of
    // the axis' maximum (top or left), minPosition that of its minimum. The
    // ruler class takes it as its owner-set range; here the ruler's area is
    // queued for layout.
    virtual void setRulerRange(CView& ruler, double maxPosition, double minPosition);

private:
    void giveRulersRanges();
    CError* addLayerVisuals(int32_t layerIndex);
    void addPointVisual(CSLayer& layer, int32_t layerIndex, int32_t point, int32_t next);
    void markerImageSize(int32_t base, bool vertical, double& w, double& h);
    CString markerColorName(CSLayer& layer, const CSPoint& point, int32_t p);
    void placeMarkerImage(CSPointMarker& marker, int32_t base, double cx, double cy);
    void addSegmentVisual(CSLayer& layer, int32_t layerIndex, const CSPoint& point, int32_t next,
                          const CSPointRef& from);
    void addSlider(CSLayer& layer, int32_t layerIndex, int32_t point, const CSPointMarker& marker, int32_t base);
    CError* updatePointNumbers();
    CError* createHairlines(int32_t from, int32_t to);
    void releaseHairlines(int32_t from, int32_t to);
    void drawSliderTracks();
    void drawCrosshairAndSegments();
    void drawMarkers();
    void drawSelectionOverlay();
    bool isHoverLook(const CSPointMarker& marker) const;
};

} // namespace zul
