#pragma once

#include "Core/CArray.h"
#include "Core/CAttrValue.h"
#include "Core/CString.h"
#include "UI/Layout/CRectD.h"
#include "UI/Views/CView.h"
#include "UI/Views/CViewPoints.h"

#include <cstdint>

namespace zul {

class CColor;
class CColorSwatch;
class CMinMax;
class CUIParam;

// The address of a control point: a layer index and a point index; {-1, -1}
// is none.
struct CSPointRef {
    int32_t layer = -1;
    int32_t point = -1;

    bool operator==(const CSPointRef& other) const { return layer == other.layer && point == other.point; }
    bool operator!=(const CSPointRef& other) const { return !(*this == other); }
};

// One control point, in positions of the editor's plot area (x 0 left to 1
// right, y 0 bottom to 1 top).
struct CSPoint {
    static constexpr int32_t kKindPoint = 0;
    static constexpr int32_t kKindAnchor = 3;

    double bandwidth = 0;
    // Character code of the number label of point 0 ('1').
    int32_t numberBase = 49;
    int32_t color = 0;
    int32_t kind = kKindPoint;
    uint8_t isEraseable = 1;
    uint8_t isFixedX = 0;
    uint8_t isFixedY = 0;
    double x = 0;
    double y = 0;
};

// The editor's state of one layer. Element i of every position or bandwidth
// parameter belongs to point i.
struct CSLayer {
    // The parameter slots in their order; kUnusedSlot is never bound.
    enum Slot : int {
        kCount = 0,
        kXY,
        kX,
        kY,
        kBandwidth,
        kUnusedSlot,
        kFilterMode,
        kPrevFilterMode,
        kSelection,
        kReset,
        kSlotCount
    };

    // The record of point i, growing the array up to it (new records are
    // copies of pointDefaults).
    CSPoint& getPoint(int32_t index);
    CUIParam* param(Slot slot) const { return params[slot]; }

    CColorSwatch* colorSwatch = nullptr;
    CSPoint pointDefaults;
    CString filterModeValueList;
    uint8_t isInactive = 0;
    uint8_t isDragSegments = 0;
    uint8_t isEditable = 0;
    uint8_t isSorted = 0;
    uint8_t isVertical = 0;
    uint8_t isVisible = 1;
    CString linkedLayer;
    double minDistance = -1.0;
    CMinMax* minMaxX = nullptr;
    CMinMax* minMaxY = nullptr;
    CMinMax* minMaxYAlt = nullptr;
    CString name;
    int32_t pointCount = 0;
    CArray<int32_t> pointOrder;
    CUIParam* params[kSlotCount] = {};
    CArray<CSPoint, 1> points;
    // Further per-band parameters ("ui-param-band"): moved with the band
    // when a band is removed.
    CArray<CUIParam*> bandParams;
};

// The on-screen marker of one visible point.
struct CSPointMarker {
    double centreX = 0;
    double centreY = 0;
    CString colorName;
    int32_t imageX = 0;
    int32_t imageY = 0;
    uint8_t isAnchor = 0;
    int32_t image = 0;
    uint8_t isInside = 0;
    CSPointRef point;
    CRectD hitRect;
};

// A drawn connection from a point to the next one in its layer's order.
struct CSSegment {
    const CColor* color = nullptr;
    CSPointRef from;
    CSPointRef to;
    // The end points in window pixels (a CPointList borrows them to draw).
    CPointD polyline[2] = {};
    int32_t polylineCount = 0;
};

// Slider mode: the last known state of one marker's point.
struct CSSliderTracker {
    double x = 0;
    double y = 0;
    CSPointRef point;
    uint8_t inHoverList = 0;
    uint8_t inSelection = 0;
};

// Slider mode: the drawing record of one slider.
struct CSSlider {
    struct Track {
        int32_t imageBase = 0;
        CPointI farEnd{0, 0};
        int32_t clip = 0;
        CPointI nearEnd{0, 0};
    };
    Track track;
    CPointI knob{0, 0};
    CRectD trackRect;
    CSPointRef point;
};

// One range of "add-band-auto-types": new bands from..to get the type.
struct CSAutoBandType {
    int32_t type = 0;
    int32_t from = 0;
    int32_t to = 0;
};

// A move of a linked-layer point waiting for the next write.
struct CSPendingMove {
    double dx = 0;
    double dy = 0;
    uint8_t moveX = 0;
    uint8_t moveY = 0;
    int32_t layer = -1;
    int32_t point = -1;
};

struct CSPositionD {
    double x = 0;
    double y = 0;
};

// The flag an attribute handler receives: a value that does not read as a
// bool counts as false.
inline bool attrFlag(CAttrValue& value)
{
    bool flag = false;
    return value.readBool(flag) && flag;
}

// The first class of the curve editor's chain: a view that declares the
// editor's record types and adds nothing else.
class CControlSurfaceStructs : public CView {
public:
    CControlSurfaceStructs() = default;
    ~CControlSurfaceStructs() override = default;
};

} // namespace zul
