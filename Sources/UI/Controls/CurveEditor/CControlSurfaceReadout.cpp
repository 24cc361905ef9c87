// The cursor-position readout: the curpos-* attributes the skin shows, and
// the two crosshair clips.

#include "UI/Controls/CurveEditor/CControlSurfaceBase.h"

#include "UI/Controls/CurveEditor/CurveEditorValues.h"

#include "Audio/Params/Converters/ConverterText.h"
#include "Core/CApplication.h"
#include "Core/CError.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CMinMax.h"
#include "UI/Params/CParamBridge.h"
#include "UI/Params/CUIParam.h"

#include <cmath>

namespace zul {

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;
// Semitones per natural-log unit of frequency: 12 / ln 2.
constexpr double kSemitonesPerLog = 17.312340490667562;
constexpr double kReferencePitch = 440.0;
const char kNoteLetters[] = "AABCCDDEFFGG";
const char kNoteAccidentals[] = " #  # #  # #";
// Labels flip sides this far (unscaled pixels) from the Clip's edges.
constexpr double kAlignmentMargin = 30.0;
constexpr double kAnchorLift = 15.0;

double roundAway(double v)
{
    return v >= 0 ? std::floor(v + 0.5) : -std::floor(0.5 - v);
}

// The value of a range at a position 0..1; a logarithmic range without
// positive ends gives its minimum rather than a NaN.
double normToValue(const CMinMax& range, double t)
{
    const double power = range.scalePower();
    const double u = std::fabs(power - 1) <= kEpsilon || !(power > 0) ? t : std::pow(t, 1 / power);
    if (!range.isLog())
        return range.minimum() + u * (range.maximum() - range.minimum());
    if (!(range.minimum() > 0 && range.maximum() > 0))
        return range.minimum();
    return std::exp(std::log(range.minimum()) + u * std::log(range.maximum() / range.minimum()));
}

// A parameter's value text of a normalized value.
CString valueText(CUIParam& param, double normalized, int component)
{
    CString text;
    if (CParamBridge* bridge = param.bridge())
        bridge->normToText(text, normalized, component, bridge->getDefaultTextStyle());
    return text;
}

} // namespace

void CControlSurfaceBase::formatNoteName(double frequency, CString& name, int32_t& cents)
{
    name = CString();
    cents = 0;
    // No pitch below or at 0 Hz (or for a NaN, or beyond any octave a 32-bit
    // number holds): the note stays empty.
    const double s = std::log(frequency / kReferencePitch) * kSemitonesPerLog;
    if (!(frequency > 0) || !(std::fabs(s) < 1e6))
        return;
    const int32_t n = int32_t(roundAway(s));
    const int32_t position = n >= 0 ? n % 12 : ((n + 1) % 12) + 11;
    const int32_t octave = n >= 0 ? (n + 9) / 12 + 4 : (n - 2) / 12 + 4;
    const char letter[2] = {kNoteLetters[position], 0};
    name.append(letter);
    if (kNoteAccidentals[position] != ' ')
        name.append("#");
    name.append(CString::fromInt(octave));
    cents = int32_t(roundAway((s - n) * 100));
}

double CControlSurfaceBase::projectOntoSegment(double cursorX, double cursorY, const CSSegment& segment, double& x,
                                               double& y)
{
    const double ox = area ? area->total().x : 0;
    const double oy = area ? area->total().y : 0;
    const double ax = segment.polyline[0].x - ox, ay = segment.polyline[0].y - oy;
    const double dx = segment.polyline[1].x - ox - ax, dy = segment.polyline[1].y - oy - ay;
    const double g = (cursorX - ax) * dx + (cursorY - ay) * dy;
    const double h = dx * dx + dy * dy;
    if (g > 0 && g < h && std::fabs(h) > kEpsilon) {
        x = ax + dx * (g / h);
        y = ay + dy * (g / h);
    }
    const double length = std::sqrt(h);
    return length < 0.001 ? 0 : std::hypot(x - ax, y - ay) / length;
}

bool CControlSurfaceBase::getActivePointPosition(double& x, double& y)
{
    x = y = 0;
    if (grabbedSegment != -1 && segmentEndList.count() == 2) {
        const CSPoint* first = getPointRecord(segmentEndList[0]);
        const CSPoint* second = getPointRecord(segmentEndList[1]);
        if (!first || !second)
            return false;
        double t = grabbedSegmentPosition;
        if (grabbedSegment < segments.count() && segments[grabbedSegment]->from != segmentEndList[0] &&
            segments[grabbedSegment]->to != segmentEndList[1])
            t = 1 - t;
        x = first->x + (second->x - first->x) * t;
        y = first->y + (second->y - first->y) * t;
    } else if (const CSPoint* point = getPointRecord(grabbedPoint)) {
        x = point->x;
        y = point->y;
    } else {
        return false;
    }
    x = plotRect.x + clampToUnit(x) * plotRect.width;
    y = plotRect.y + (1 - clampToUnit(y)) * plotRect.height;
    return true;
}

// What one update of the readout knows of the cursor: where it stands (in
// the view, snapped to a hovered segment or the point in hand), which point
// and layer it speaks of, and the crosshair it draws.
struct CControlSurfaceBase::CursorReadout {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    bool outside = true;
    CSPoint* held = nullptr;
    int32_t layerIndex = -1;
    CSLayer* layer = nullptr;
    CRectD horizontal;
    CRectD vertical;
    CArray<double> heights;
};

CError* CControlSurfaceBase::updateCursorReadout()
{
    if ((!isExportX && !isExportY && !isExportBandwidth) || layers.isEmpty()) {
        clearClipRect(crosshairClipH);
        clearClipRect(crosshairClipV);
        return nullptr;
    }
    CursorReadout readout;
    locateCursorReadout(readout);
    findReadoutPoint(readout);
    readout.horizontal = CRectD{0, -1, area ? area->total().width : 0, 1};
    readout.vertical = CRectD{-1, 0, 1, area ? area->total().height : 0};
    if (isExportX && !readout.outside)
        if (CError* error = exportReadoutFrequency(readout))
            return ZUL_ERROR_PASS(error, fullName());
    if (isExportY && !readout.outside)
        if (CError* error = exportReadoutGain(readout))
            return ZUL_ERROR_PASS(error, fullName());
    if (isExportBandwidth && !readout.outside)
        if (CError* error = exportReadoutBandwidth(readout))
            return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = updateReadoutAlignment(readout.heights))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = exportReadoutVisibility(readout.outside))
        return ZUL_ERROR_PASS(error, fullName());
    setClipRect(crosshairClipH, readout.horizontal);
    setClipRect(crosshairClipV, readout.vertical);
    return nullptr;
}

// The cursor in the view; with no segment in hand it snaps to the hovered
// segment, or else to the point being dragged.
void CControlSurfaceBase::locateCursorReadout(CursorReadout& readout)
{
    readout.w = std::fmax(plotRect.width, 1.1) - 1;
    readout.h = std::fmax(plotRect.height, 1.1) - 1;
    double clipX = 0, clipY = 0;
    readout.outside = isMouseOutside || !getCursorPos(clipX, clipY, true);
    getCursorPos(readout.x, readout.y, false);
    if (grabbedSegment != -1)
        return;
    if (hoveredSegment >= 0 && hoveredSegment < segments.count()) {
        double qx = 0, qy = 0;
        projectOntoSegment(readout.x, readout.y, *segments[hoveredSegment], qx, qy);
        readout.x = qx;
        readout.y = qy;
        return;
    }
    double px = 0, py = 0;
    if (getActivePointPosition(px, py)) {
        readout.x = px;
        readout.y = py;
        readout.h += 1;
    }
}

// The point the readout speaks of: the sweep's, the hovered one, or the one
// being dragged. The references are set by other operations; one that no
// longer names a point (a band removed meanwhile) counts as none, and the
// readout then speaks of the active layer.
void CControlSurfaceBase::findReadoutPoint(CursorReadout& readout)
{
    CSPointRef inHand;
    if (sweep.isRunning())
        inHand = sweep.point;
    else if (hoveredPoint.layer != -1 && hoveredPoint.point != -1)
        inHand = hoveredPoint;
    else if (currentPoint.layer != -1 && currentPoint.point != -1 && pointDrag.isActive)
        inHand = currentPoint;
    readout.held = getPointRecord(inHand);
    readout.layerIndex = readout.held ? inHand.layer : activeLayer;
    readout.layer = layerAt(readout.layerIndex);
}

// The frequency under the cursor (or of the point in hand), in the x
// parameter's own text where it has one, with its note and detuning.
CError* CControlSurfaceBase::exportReadoutFrequency(CursorReadout& readout)
{
    const double t = readout.held ? readout.held->x : (readout.x - plotRect.x) / readout.w;
    readout.vertical.x = plotRect.x + t * readout.w;
    double v = convertAxisValue(0, readout.layerIndex, t, true);
    if (readout.held)
        v = clampToUnit(v);
    CString text;
    double frequency = 0;
    CSLayer* layer = readout.layer;
    CUIParam* xParam = layer ? layer->param(CSLayer::kXY) : nullptr;
    if (!xParam || !xParam->bridge())
        xParam = layer ? layer->param(CSLayer::kX) : nullptr;
    if (xParam && xParam->bridge()) {
        text = valueText(*xParam, v, 0);
        frequency = xParam->getDisplayNumber(v, 0);
    } else if (layer && layer->minMaxX) {
        frequency = normToValue(*layer->minMaxX, v);
        formatFrequency(text, frequency, 0);
    }
    CString note;
    int32_t cents = 0;
    formatNoteName(frequency, note, cents);
    if (CError* error = setAttrString(CString("curpos-x"), text, true))
        return error;
    if (CError* error = setAttrString(CString("curpos-note"), note, true))
        return error;
    return setAttrString(CString("curpos-detone"), CString::fromInt(cents), true);
}

// The gain under the cursor (or of the point in hand), shown only while
// gains are shown or Ctrl is down, and the spectrum's level beside it.
CError* CControlSurfaceBase::exportReadoutGain(CursorReadout& readout)
{
    const CSPoint* held = readout.held;
    const double y = held ? held->y : 1 - (readout.y - plotRect.y) / readout.h;
    readout.heights.add(y);
    readout.horizontal.y = held && held->kind == CSPoint::kKindAnchor
                               ? plotRect.y + readout.h - kAnchorLift * CApplication::uiScale()
                               : plotRect.y + readout.h * (1 - y);
    double v = convertAxisValue(1, readout.layerIndex, y, true);
    if (held)
        v = clampToUnit(v);
    CString text = gainReadoutText(readout.layer, v);
    const CString alternative = alternativeGainText(readout);
    CWindowSharedData::PointerRecord* record = getWindowPointerRecord();
    const bool shown = isGainShown || (record && record->isCtrl);
    if (!shown)
        text = CString();
    if (CError* error = setAttrString(CString("curpos-y"), text, true))
        return error;
    if (CError* error = setAttrDouble(CString("curpos-y-opacity"), text.isEmpty() ? 0 : 1, true))
        return error;
    return setAttrString(CString("curpos-y-alt"), alternative, true);
}

// A gain value's text in the layer's own parameter's words, or as a plain
// number of its range.
CString CControlSurfaceBase::gainReadoutText(CSLayer* layer, double v)
{
    CUIParam* xy = layer ? layer->param(CSLayer::kXY) : nullptr;
    CUIParam* yParam = layer ? layer->param(CSLayer::kY) : nullptr;
    if (xy && xy->bridge())
        return valueText(*xy, v, 1);
    if (yParam && yParam->bridge())
        return valueText(*yParam, v, 0);
    if (layer && layer->minMaxY)
        return CString::fromDouble(normToValue(*layer->minMaxY, v), 1);
    return CString();
}

// The second y axis's value at the same height (the spectrum's level),
// where the layer has one and its scrolled view is there.
CString CControlSurfaceBase::alternativeGainText(const CursorReadout& readout)
{
    CSLayer* layer = readout.layer;
    if (!layer || !layer->minMaxYAlt || !scrollerBaseViewYAlt || !scrollerBaseViewYAlt->area || !area)
        return CString();
    const CRectD& altTotal = scrollerBaseViewYAlt->area->total();
    double px = 0, py = 0;
    if (readout.held)
        py = plotRect.y + readout.h * (1 - readout.held->y) + (area->total().y - altTotal.y);
    else
        scrollerBaseViewYAlt->getCursorPos(px, py, false);
    const double d = altTotal.height - 1;
    const double ya = clampToUnit(std::fabs(d) > kEpsilon ? 1 - py / d : 0);
    return CString::fromDouble(normToValue(*layer->minMaxYAlt, ya), 1);
}

// The bandwidth of the point in hand; none without one.
CError* CControlSurfaceBase::exportReadoutBandwidth(const CursorReadout& readout)
{
    CString text;
    CUIParam* bw = readout.layer ? readout.layer->param(CSLayer::kBandwidth) : nullptr;
    if (readout.held && bw && bw->bridge())
        text = valueText(*bw, readout.held->bandwidth, 0);
    if (CError* error = setAttrString(CString("curpos-bw"), text, true))
        return error;
    return setAttrDouble(CString("curpos-bw-opacity"), text.isEmpty() ? 0 : 1, true);
}

// Which parts of the readout the skin shows: the labels while the cursor is
// inside, the values on the active layer's current point, in its colour.
CError* CControlSurfaceBase::exportReadoutVisibility(bool outside)
{
    for (const char* name : {"curpos-hide-labels", "curpos-hide-spectrum"})
        if (CError* error = setAttrInt(CString(name), outside ? 1 : 0, true))
            return error;
    const bool onActive = getPointRecord(currentPoint) && currentPoint.layer == activeLayer;
    if (CError* error = setAttrInt(CString("curpos-hide-values"), onActive ? 0 : 1, true))
        return error;
    if (!onActive)
        return nullptr;
    for (const CSPointMarker* marker : markers)
        if (marker->point == currentPoint)
            return setAttrString(CString("curpos-active-color"), marker->colorName, true);
    return nullptr;
}

// The labels stand below the readout position until it comes near the
// Clip's bottom, and go back only when it comes near the Clip's top.
CError* CControlSurfaceBase::updateReadoutAlignment(const CArray<double>& heights)
{
    if (!area || heights.isEmpty())
        return nullptr;
    const CRectD& clipRect = area->clip();
    const CRectD& total = area->total();
    const double topLimit = clipRect.y + kAlignmentMargin;
    const double bottomLimit = clipRect.y + clipRect.height - kAlignmentMargin;
    const bool wasBottom = getAttrStringCopy(CString("curpos-alignment")) == "bottom";
    bool bottom = wasBottom;
    for (double y : heights) {
        const double p = total.y + total.height * (1 - y);
        if (bottom && p > bottomLimit)
            bottom = false;
        else if (!bottom && p < topLimit)
            bottom = true;
    }
    if (bottom == wasBottom)
        return nullptr;
    return ZUL_ERROR_PASS(setAttrString(CString("curpos-alignment"), CString(bottom ? "bottom" : "top"), true),
                          fullName());
}

} // namespace zul
