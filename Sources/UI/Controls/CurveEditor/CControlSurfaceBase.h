#pragma once

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "UI/Controls/CurveEditor/CControlSurfaceStructs.h"
#include "UI/Controls/CurveEditor/CControlSurfaceSweep.h"
#include "UI/Params/CUIParamUndoGroup.h"
#include "UI/Params/CUIParamValue.h"
#include "UI/Views/CDragInfo.h"

#include <cstdint>

namespace zul {

class CAudioInterfaceClient;
class CColorSwatch;
class CGlobalSettings;
class CMinMax;
class CObject;
class CUIParam;

// The curve editor's state and model: its layers and their points, which
// mirror the layers' UI parameters, the selection, the queue of point writes
// and the gesture's undo group. Every edit goes to the parameters; the
// points follow when the parameters report back.
class CControlSurfaceBase : public CControlSurfaceStructs {
public:
    // A sorted set of indices.
    using CIndexSet = CMap<int32_t, uint8_t>;
    // The values of one flush: per parameter, its elements in ascending
    // order.
    using CWriteMap = CMap<CUIParam*, CMap<int32_t, CUIParamValue>>;

    // Longest run of sliders the editor draws; further points get a marker
    // but no slider.
    static constexpr int kMaxSliders = 30;
    // The maximum point count of a simple-xy layer without count parameter.
    static constexpr int32_t kSimpleXYMaxPoints = 999;

    CControlSurfaceBase();
    ~CControlSurfaceBase() override;

    // ---- life cycle
    CError* init() override;
    CError* initChilds() override;
    void deinit() override;

    // ---- added to the view's virtual operations
    virtual void syncScrollOffsets() {}
    virtual CError* rebuildVisuals() { return nullptr; }

    // ---- layers and their parameters (called by the layer objects)
    int32_t addLayer(const CString& name);
    void updateLayerActivity(int32_t layer);
    void deactivateLayer(int32_t layer);
    CError* getPointCount(int32_t layer, int32_t group, int32_t& count, int32_t& maximum);
    CError* setPointCount(int32_t layer, int32_t count);
    CError* deselectBandBeyondCount(int32_t layer);
    CError* updateFromParam(int32_t layer, CUIParam* param, int32_t first, int32_t count);
    void refreshLayer(int32_t layer);
    void rebuildPointOrder(int32_t layer);
    CError* setCurrentPoint(const CSPointRef& ref);
    void syncSliderTrackers();
    int32_t getLayerGroup(int32_t layer) const;

    // ---- layer settings and point access
    void setLayerColorSwatch(int32_t layer, CColorSwatch* swatch);
    void setLayerDragSegments(int32_t layer, bool value);
    void setLayerEditable(int32_t layer, bool value);
    void setLayerSorted(int32_t layer, bool value);
    void setLayerVertical(int32_t layer, bool value);
    void setLayerVisible(int32_t layer, bool value);
    void setLayerLinkedLayer(int32_t layer, const CString& name);
    void setLayerMinMaxX(int32_t layer, CMinMax* range);
    void setLayerMinMaxY(int32_t layer, CMinMax* range);
    void replaceLayerPoints(int32_t layer, const CArray<CSPoint, 1>& newPoints);
    int32_t findLayerByName(const CString& name) const;
    // Null for a reference that is not valid; valid until the layer's
    // point array changes.
    CSPoint* getPointRecord(const CSPointRef& ref);
    void getPointNumberText(const CSPointRef& ref, CString& out);
    bool isValidRef(const CSPointRef& ref) const;
    bool isLayerIndex(int32_t layer) const { return layer >= 0 && layer < layers.count(); }
    CSLayer* layerAt(int32_t layer) const { return isLayerIndex(layer) ? layers[layer] : nullptr; }

    // ---- cursor readout
    CError* updateCursorReadout();
    bool getActivePointPosition(double& x, double& y);
    double projectOntoSegment(double cursorX, double cursorY, const CSSegment& segment, double& x, double& y);
    static void formatNoteName(double frequency, CString& name, int32_t& cents);

    // ---- writing points back
    void markPointForWrite(const CSPointRef& ref);
    void collectPointValues(int32_t layer, int32_t point, CWriteMap& writes, CIndexSet& resort);
    CError* flushPointWrites();
    CError* sortLayerPoints(int32_t layer, bool sort, int32_t group, const CSPositionD* inserted);
    CError* restorePointY(const CSPointRef& ref);
    // Without commitStep the removal joins the open undo step, which the
    // caller commits (several bands removed as one step).
    CError* removePoint(const CSPointRef& ref, bool fromSweep, int32_t group, bool commitStep = true);
    void clearSelection(bool resetBand);
    CError* setBandParam(const CSPointRef& ref);

    // ---- hit testing and selection
    int32_t findPointAt(double x, double y, bool pickableOnly);
    int32_t findSegmentAt(double x, double y, bool pickableOnly);
    bool isOverSelectedPoint(double x, double y);
    void updateHover(double x, double y);
    bool isInSelectionRect(double x, double y);
    CError* selectAt(double x, double y, bool toggle, bool pickableOnly);
    void addToSelection(const CSPointRef& ref, bool mark);
    CError* selectNeighbourPoint(int32_t step);
    CError* publishCurrentGraphPoint(bool force);
    void switchSelectionSet();

    // ---- adding and retyping points
    CError* addPoint(int32_t layer, double x, double y, bool fromSweep, int32_t group);
    double getAutoFilterType(int32_t layer, double x);
    double convertAxisValue(uint8_t axis, int32_t layer, double value, bool toParam);
    CSAutoBandType* appendAutoTypeRange();
    void toggleFilter(const CSPointRef& ref, bool keepOn);
    CError* openFilterTypePopup(double x, double y);
    void resetPointAt(double x, double y, bool withLinked);
    void holdLayerParams();
    CError* startUnholdTimer();
    CError* unholdLayerParams();

    // ---- the sweep point
    CError* beginSweep(double x, double y);
    CError* commitSweep();

    // ---- members (in the editor's order)
    CSPointRef currentPoint;
    CSPointRef pendingCurrentPoint;
    CRectD plotRect;
    CPtrArray<CSAutoBandType> autoBandTypes;
    double popupPointX = 0;
    double popupPointY = 0;
    int32_t popupPointLayer = 0;
    int32_t currentLinesClip = 0;
    double scrollOffsetX = 0;
    double scrollOffsetY = 0;
    CObject* autoScrollTimer = nullptr;
    bool isAutoScrollListened = false;
    double controlPointsAlpha = 0;
    int32_t crosshairClipH = 0;
    int32_t crosshairClipV = 0;
    CDragInfo pointDrag;
    CSPointRef grabbedPoint;
    int32_t grabbedSegment = -1;
    double pressOffsetX = 0;
    double pressOffsetY = 0;
    CArray<CSPositionD> dragStartPositions;
    double grabbedSegmentPosition = 0;
    CPtrArray<CSPointMarker> markers;
    CPtrArray<CSSliderTracker> sliderTrackers;
    CSPositionD freehandLast;
    CTarget<CGlobalSettings*> globalSettings;
    CArray<CObject*> sliderHairlines;
    CSPointRef hoveredPoint;
    CArray<CSPointRef> hoverList;
    int32_t hoveredSegment = -1;
    CSPointRef hoveredSlider;
    CTarget<CAudioInterfaceClient*> interfaceClient;
    bool isBandwidthDragActive = false;
    bool isCrosshairShown = false;
    bool isReleaseSkipped = false;
    bool isDblClickAddPoint = false;
    bool isSegmentEndsStale = false;
    bool isDragStarted = false;
    bool isExportX = false;
    bool isExportY = false;
    bool isExportBandwidth = false;
    bool isFreehandActive = false;
    bool isFreehandAllowed = false;
    bool isGainShown = false;
    bool isMouseOutside = true;
    bool isSelectionRectMode = false;
    bool isSelectionAreaEnabled = false;
    bool isShadowHidden = true;
    bool isShowHairlines = false;
    bool isDefaultPointsShown = false;
    bool isPopupOpened = false;
    bool isSimpleXYIgnoreMinMax = false;
    bool isSimpleXYMode = false;
    bool isSliderMode = false;
    CSPointRef lastAddedPoint;
    CPtrArray<CSLayer> layers;
    CArray<CSPendingMove> pendingMoves;
    CTarget<CColorSwatch*> colorSwatch;
    int32_t activeLayer = 0;
    int32_t maxPointNumbers = 0;
    int32_t maxPointNumbersGroups = 0;
    bool isScrollPending = false;
    bool isPointsRedrawPending = false;
    bool isPointerToBePlaced = false;
    bool isVisualsRebuildPending = false;
    CUIParamUndoGroup undoGroup;
    CArray<CView*> pointNumberViews;
    CSSlider sliders[kMaxSliders];
    int32_t sliderCount = 0;
    bool isSlidersVertical = false;
    // The ruler views that the attribute "ruler" names.
    CArray<CView*> rulers;
    CView* scrollerBaseViewX = nullptr;
    CView* scrollerBaseViewY = nullptr;
    CView* scrollerBaseViewYAlt = nullptr;
    CPtrArray<CSSegment> segments;
    CArray<CSPointRef> selectionList;
    CArray<CSPointRef> segmentEndList;
    CArray<CSPointRef> markedList;
    CString storedSelectionKey;
    CString selectionKey;
    CArray<CSPointRef> savedSelection;
    int32_t selectedSegment = -1;
    CRectD selectionRect;
    int32_t selectionRectClip = 0;
    CPointI selectionCornerPositions[4] = {};
    CSPositionD selectionRectStart;
    CSPositionD selectionRectEnd;
    CMap<CString, CArray<CSPointRef>> selectionsByKey;
    CMap<CString, CArray<CSPointRef>> markedListsByKey;
    CSSweep sweep;
    CIndexSet layersToWrite;
    CMap<int32_t, CIndexSet> pointsToWrite;
    CObject* unholdTimer = nullptr;
    CObject* updateTimer = nullptr;
    bool hadSelectionAtPress = false;

protected:
    // Flags the view area as changed so that the next update pass rebuilds
    // the markers and segments; the second forces that pass even when the
    // area's rectangles stay the same (points moved from outside).
    void requestLayoutUpdate();
    void requestMarkerRebuild();
    // A child timer from the template that "timer-tag" names, with its
    // initial attributes; nothing is left behind when it fails.
    CError* createTimer(const char* name, CAttrMap& attrs, CObject*& timer);

private:
    // A parameter's display values at normalized 0 and 1.
    struct AxisSpan {
        double lo;
        double hi;
    };
    static CUIParam* axisParam(const CSLayer& layer, uint8_t axis, int32_t& component);
    static double axisPower(const CMinMax& range);
    static double axisToParam(double value, const AxisSpan& span, const CMinMax& range);
    static double paramToAxis(double value, const AxisSpan& span, const CMinMax& range);
    CError* readRulers();
    CError* updateReadoutAlignment(const CArray<double>& heights);
    // The parts of updateCursorReadout.
    struct CursorReadout;
    void locateCursorReadout(CursorReadout& readout);
    void findReadoutPoint(CursorReadout& readout);
    CError* exportReadoutFrequency(CursorReadout& readout);
    CError* exportReadoutGain(CursorReadout& readout);
    CString gainReadoutText(CSLayer* layer, double v);
    CString alternativeGainText(const CursorReadout& readout);
    CError* exportReadoutBandwidth(const CursorReadout& readout);
    CError* exportReadoutVisibility(bool outside);
    CError* setUnitTitles(const CString& x, const CString& y, bool save);
    void readFlags();
    CError* setReadoutDefaults();
    void createClips();
    void nameColorSlots();
    void readAutoBandTypes();
    CError* findScrollerBaseViews();
    CError* createAutoScrollTimer();
    void readElements(int32_t layer, CUIParam* param, int32_t first, int32_t last);
    void noteSelectionKey(CSLayer& layer);
    CError* followPointCount(int32_t index);
    CError* followSelection(int32_t index, CUIParam& param);
    void changedElements(const CSLayer& layer, CUIParam& param, int32_t first, int32_t count, int32_t& firstElement,
                         int32_t& lastElement);
    CError* announceBandModes(int32_t firstElement, int32_t lastElement);
    void showDefaultPoints(int32_t layer);
    void rebuildSliderTrackers();
    void invalidateSlider(const CSPointRef& ref);
    // A layer whose points react to the mouse: editable and active.
    bool isPickableLayer(int32_t layer) const;
    void dropInvalidRefs(CArray<CSPointRef>& list) const;
    void queueWholeLayer(int32_t layer);
    CError* addSimpleXYPoint(int32_t layer, double nx, double ny, int32_t group);
    void writeNewBand(int32_t layer, int32_t element, double nx, double ny, bool fromSweep, int32_t group);
    void fillPopupAttrs(CAttrMap& attrs, const CSLayer& layer, double x, double y);
    void resetBand(CSLayer& layer, int32_t element);
    void copyToOtherGroups(int32_t layer, double x, double y, double bandwidth);
    void collectPendingMoves(CWriteMap& writes);
    void writeRuns(const CWriteMap& writes);
    CArray<CUIParam*> bandParamsOf(const CSLayer& layer) const;
    void removeElement(CUIParam* param, int32_t element, int32_t count, int32_t group);
    void dropMinMaxSubscription(CMinMax* range);
    void listenMinMax(CMinMax* range);
};

} // namespace zul
