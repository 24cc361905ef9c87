#pragma once

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CTarget.h"
#include "UI/Views/CDragInfo.h"
#include "UI/Views/CGlobalSettings.h"
#include "UI/Views/CView.h"

#include <cstdint>

namespace zul {

class CTimer;
class CUIParam;

// Tag ui:ui-param-controller: the editing engine of knobs and readouts. It
// draws nothing; its owner hands it the gestures (press, drag, release,
// wheel, reset) and it turns them into normalized writes of one component
// of its UI parameter ("ui-param"), one undo entry and one host edit per
// gesture. With multichange on, every write moves the other active audio
// groups by the same amount; with "update-fps" above 0 the gesture writes
// wait for the update timer's tick. View commands drive it through
// "start-scale", "advance-scale", "finish-scale" and "scale".
//
// Element numbers are offsets added to the UI parameter's own element; a
// first element or a count of -1 means every element.
class CUIParamController : public CView {
public:
    enum Mode { kModeScale = 0, kModeRelative = 1, kModeAbsolute = 2 };

    // The pointer goes back to the start point once it is this far away,
    // so that a drag never runs into the screen's edge.
    static constexpr double kRecentreDistance = 40.0;
    // A relative drag moves an enumerated value one choice per this many
    // pixels of pointer travel, whatever the number of its choices: with the
    // drag factor of a continuous value a switch of two choices would take a
    // drag of hundreds of pixels, one of twelve a few dozen per choice.
    static constexpr double kPixelsPerChoice = 16.0;

    CUIParamController() = default;
    ~CUIParamController() override;

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* init() override;

    virtual CError* attrUpdateFps(CAttrValue& value);
    virtual CError* onAdvanceScale(CAttrMap& attrs);
    virtual CError* onFinishScale();
    virtual CError* onScale(CAttrMap& attrs);
    virtual CError* onStartScale(CAttrMap& attrs);
    virtual CError* onUpdateTimer();

    // ---- what the owning control calls
    void beginGesture(int32_t mode, int32_t first, int32_t count, CUIParamController* masterController);
    void dragMove(bool shiftPrecision, bool invert, bool limitAtEnds);
    void setGestureValue(double value);
    void endGesture();
    void resetValues(int32_t first, int32_t count);
    void wheelStep(double delta, int32_t first, int32_t count, bool shiftPrecision);
    void scaleValues(double factor, int32_t first, int32_t count);
    void setMultichange(bool on) { multichange = on; }

    // The number of elements that "all elements" means.
    int32_t elementCount();
    CDragInfo& dragInfo() { return drag; }

    double dragFactor = 0.0;
    double pivot = 0.0;
    int32_t mode = kModeRelative;
    CMap<int32_t, double> pendingValues;
    CDragInfo drag;
    CArray<double> startValues;
    int32_t firstElement = 0;
    CTarget<CGlobalSettings*> globalSettings;
    bool isAxisZero = false;
    bool changeOpen = false;
    bool gestureActive = false;
    bool recentrePointer = false;
    bool multichange = false;
    bool editSecondComponent = false;
    bool useFirstElementReset = false;
    CUIParamController* master = nullptr;
    CArray<int32_t> activeGroups;
    CUIParam* uiParam = nullptr;
    CUIParam* countParam = nullptr;
    CTimer* updateTimer = nullptr;

private:
    // Looks the unresolved parameters up; false while "ui-param" is not
    // bound.
    bool resolveParams();
    CUIParam* resolveParam(const char* attrName, CString& reportedPath);
    void computePivot();
    void collectActiveGroups();
    // The change of the running gesture, opened at its first write.
    void openChange();
    bool sharesMasterBridge() const;
    // Writes the edited component of element e in the current group and
    // moves the active groups by the same delta.
    void writeElement(int32_t element, double value);
    double editedComponent(int32_t element, int32_t group);
    int32_t editedIndex() const { return editSecondComponent ? 1 : 0; }
    // The parameter takes whole plain values only.
    bool isDiscrete();
    // The normalized value of the nearest whole plain value.
    double snapToPlain(double value);
    // The value of a relative drag of an enumerated value: the start's
    // choice moved by one per kPixelsPerChoice of the drag's offset.
    double discreteDragValue(double start, double offset, bool limitAtEnds);
    double wheelStepOf(double delta, bool shiftPrecision);
    double discreteWheelTarget(int32_t element, double delta);
    void allElements(int32_t& first, int32_t& count);
    void releaseUpdateTimer();

    // The last path whose lookup failure went to the log, so that a path
    // that never resolves is reported once, not on every pointer move.
    CString m_reportedParamPath;
    CString m_reportedCountPath;
};

} // namespace zul
