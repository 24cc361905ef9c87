#pragma once

#include "Core/CArray.h"
#include "Core/CPtrArray.h"
#include "UI/Controls/Meters/CLevelMeterBase.h"
#include "UI/Controls/Meters/CLevelMeterDrawItem.h"

#include <cstdint>

namespace zul {

class CColor;
class CImageLayer;
class CMinMax;
class CRuler;

// Tag ui:level-meter: the lamp meter. One bar per channel slot of its first
// listener (per band in multiband display, one combined bar when
// "is-minimal"), each a column ("is-vertical") or row of equal lamps of
// "lamp-size" description pixels. Lamps light up to the level, partly at
// the edge, in zone colours from the start of the colour sequence
// <color>ZoneGradient through its middle (where "zone-yellow" begins) to
// its end ("zone-red" and above); a held-peak lamp and a threshold line go
// on top. In density mode the lamps show instead how long the level
// recently stayed at each height, decaying by ten per peak time.
//
// The lamp image is made here (shade and alpha, one lamp); it is drawn into
// two coloured strips (thin and one pixel thicker bars) whenever the lamp
// size, the bar thickness or the colours change, and each frame only cuts
// runs of equal brightness out of those strips. The meter lays the scale's
// pixel range into the "ruler-scale" ruler and the bars' positions into the
// "ruler-channels" and "ruler-corr-freqs" rulers; level to pixel is the
// scale ruler's conversion.
class CLevelMeter : public CLevelMeterBase {
public:
    static constexpr double kEpsilon = 2.220446049250313e-16;
    // The level of silence in dB.
    static constexpr double kSilence = -400.0;
    // A peak time below this decays as this: none would make every
    // histogram NaN.
    static constexpr double kShortestPeakTime = 0.001;

    CLevelMeter();
    ~CLevelMeter() override;

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* init() override;
    CError* initChilds() override;
    bool prepareDraw() override;
    void draw() override;
    CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip) override;

    virtual CError* attrIsDensityMode(CAttrValue& value);
    virtual CError* onMinMaxUpdate();
    // The scale ruler finished an update: its conversion of levels to
    // pixels may have changed.
    virtual CError* onScaleRulerUpdate();

    CError* updateLevels() override;
    void setBandLevel(int32_t listener, int32_t band, double time) override;
    void setChannelLevel(int32_t listener, int32_t channel, double time) override;
    void performRegisterUIParam(CUIParam* param) override;
    CError* updateParamState(CUIParam* param, int32_t first, int32_t count) override;

    // ---- layout (CLevelMeterLayout.cpp)
    void updateScaleState();
    // normalize(v): the level's place on the scale, 0..1 (inverted when
    // "is-inverted"); -0.0001 without a valid range.
    double normalize(double level) const;
    CError* updateLamps();
    int32_t splitBarThickness(double breadth, bool secondPass);
    // The top-left corner of lamp i of bar b; lamp kBarOrigin gives the
    // corner of the bar's strip.
    static constexpr int32_t kBarOrigin = -999;
    CPointI getLampPosition(int32_t bar, int32_t lamp, bool withOrigin) const;
    CError* updateChannelRulers();
    CError* rebuildLayout();
    int32_t barCount() const;
    // Length along the lamp axis and breadth across it.
    double lampAxisLength() const;
    double crossAxisBreadth() const;
    // The lamp size along the lamp axis (A) and across it.
    int32_t lampLength() const { return vertical ? lampHeight : lampWidth; }
    int32_t lampCross() const { return vertical ? lampWidth : lampHeight; }

    // ---- lamps and colours (CLevelMeterLamps.cpp)
    CError* makeLampImage(int32_t thickness, int32_t lampSize, int32_t which);
    bool encodeLampImage(CImageLayer& layer, int32_t width, int32_t height);
    CError* renderStrip(int32_t which);
    CError* updateZoneColors();
    const CColor* getZoneColor(double position);
    // The colour-sequence position of the lamp at p (0..1) for the red and
    // yellow starts r and y.
    static double zonePosition(double p, double r, double y, bool zeroBased);
    // The lamp colour index of lamp i for the zero lamp z, with mirrored
    // zones; not clamped.
    static int32_t mirroredColorIndex(int32_t lamp, int32_t zeroLamp);

    // ---- frame (CLevelMeterDrawing.cpp)
    // Lamp coordinate of a level: lamp i covers i .. i + 1.
    double lampCoordinate(double level) const;
    // The lamp coordinates of two levels, lower first.
    void sortedCoordinates(double a, double b, double& lo, double& hi) const;
    void buildDrawList();
    // The parts of the meter where the levels just taken draw other items
    // than the list drawn last, queued for redraw.
    void invalidateChangedItems();
    bool invalidateItemChange(const CLevelMeterDrawItem& before, const CLevelMeterDrawItem& after);
    bool itemBounds(const CLevelMeterDrawItem& item, CRectD& bounds) const;
    void addLampRun(int32_t bar, int32_t first, int32_t last, double intensity);
    void addPeakMark(int32_t bar, double level);
    void addThresholdMark(int32_t bar);

    // ---- density (CLevelMeterDensity.cpp)
    void addDensity(int32_t bar, double level, bool active);
    void updateElapsed(int32_t bar, double time);
    void resetDensity();

    CRuler* channelRuler = nullptr;
    CRuler* corrFreqsRuler = nullptr;
    CRuler* scaleRuler = nullptr;
    CMinMax* minMax = nullptr;
    CUIParam* peakTimeParam = nullptr;
    CUIParam* zoneRedParam = nullptr;
    CUIParam* zoneYellowParam = nullptr;
    bool halfLampMargin = false;
    bool minimal = false;
    bool mirroredZones = false;
    bool peakShown = false;
    bool updateRulerScale = false;
    bool vertical = false;
    bool densityMode = false;
    bool lampsForward = false;
    double zoneRed = 0.0;
    double zoneYellow = 0.0;
    double peakTime = 1.0;
    bool rangeValid = false;
    double scaleMin = 0.0;
    double scaleRange = -1.0;
    double zeroPosition = 0.0;
    double redPosition = 0.0;
    double yellowPosition = 0.0;
    int32_t lampCount = 1;
    int32_t lampShortfall = 0;
    int32_t lampWidth = 0;
    int32_t lampHeight = 0;
    CArray<int32_t, 8> extraPixel;
    // Thin and thick lamp, thin and thick strip.
    CImageLayer* lampImages[2] = {nullptr, nullptr};
    CImageLayer* stripImages[2] = {nullptr, nullptr};
    CArray<const CColor*, 8> lampColors;
    int32_t ownClip = -1;
    double colorStamp = 0.0;

    CArray<double, 4> elapsed;
    CArray<double, 4> lastTime;
    CArray<double, 4> lastLevel;
    // Whether lastLevel holds a level for the bar.
    CArray<bool, 4> hasLastLevel;
    CPtrArray<CArray<double, 4>> densityBins;
    CArray<CLevelMeterDrawItem, 8> drawItems;
    // The list drawn last, while a new one is compared with it.
    CArray<CLevelMeterDrawItem, 8> drawnItems;
    // Layout rebuilds so far, for the tests of what triggers one.
    int64_t rebuildCount = 0;

private:
    void releaseImages();
    // The run-lengths of the bar's histogram as lamp runs.
    void addHistogramRuns(int32_t bar, int32_t histogram);
    // The lit span from level a to level b.
    void addLitSpan(int32_t bar, double from, double to);
    // Lamps off: the whole bar at a tenth.
    void addDarkBar(int32_t bar);
    // The level the bar grows from towards v.
    double bottomLevel(double level) const;
    void buildMinimalBar();
    void buildBar(int32_t bar);
    int32_t dataIndexOf(int32_t bar) const;
    bool isIndexComplete(int32_t index) const;
    void setScaleRulerRange(double start, double end);
    double rulerPixel(double level, bool flip) const;
    const CColor* slotColor(int32_t slot);
    bool rootColorsChanged();
};

} // namespace zul
