// The level meter's geometry: the scale state, the lamps along the bars,
// the bars across the view, and what the rulers beside it are told.
#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Core/CString.h"
#include "UI/Controls/Meters/CLevelMeter.h"
#include "UI/Controls/Meters/CLevelMeterListener.h"
#include "UI/Controls/Rulers/CRuler.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CMinMax.h"
#include "UI/Params/CValueList.h"

#include <cmath>

namespace zul {

namespace {

double roundNearest(double v)
{
    return roundHalfAwayFromZero(v);
}

// To a tenth first, then to the pixel: a length of 49.96 is 50, not 49.
double roundByTenths(double v)
{
    return roundHalfAwayFromZero(roundHalfAwayFromZero(10.0 * v) / 10.0);
}

// Cuts towards zero, so callers round or floor first when the fraction matters.
int32_t intOf(double v)
{
    return static_cast<int32_t>(v);
}

} // namespace

// ---- scale state

void CLevelMeter::updateScaleState()
{
    // Without a range object the previous scale state stays in force.
    if (!minMax)
        return;
    scaleMin = minMax->minimum();
    const double d = minMax->maximum() - minMax->minimum();
    // A range that is not a number counts as valid, and normalize() then yields no number either.
    // For -60 to 20 the zero position is 60 / 80 = 0.75, or 0.25 when inverted.
    if (std::fabs(d) > kEpsilon || std::isnan(d)) {
        rangeValid = true;
        scaleRange = d;
        zeroPosition = -scaleMin / d;
        if (inverted)
            zeroPosition = 1.0 - zeroPosition;
    } else {
        // An empty range would divide by zero. Zero is put just below the bar instead, the same
        // place normalize() then reports for every level.
        rangeValid = false;
        scaleRange = -1.0;
        zeroPosition = -0.0001;
    }
}

// The result is not clamped: levels outside the scale come out below 0 or above 1, and callers
// test for that.
double CLevelMeter::normalize(double level) const
{
    if (!rangeValid)
        return -0.0001;
    const double n = (level - scaleMin) / scaleRange;
    return inverted ? 1.0 - n : n;
}

// ---- extents

int32_t CLevelMeter::barCount() const
{
    // A minimal meter has its one bar even before a listener is attached.
    if (minimal)
        return 1;
    if (listeners.isEmpty())
        return 0;
    const CLevelMeterListener& first = *listeners[0];
    return multibandDisplay ? first.bandCount() : first.channelCount();
}

double CLevelMeter::lampAxisLength() const
{
    if (!area)
        return 0.0;
    return vertical ? area->total().height : area->total().width;
}

double CLevelMeter::crossAxisBreadth() const
{
    if (!area)
        return 0.0;
    return vertical ? area->total().width : area->total().height;
}

// ---- lamps

CError* CLevelMeter::updateLamps()
{
    updateScaleState();
    // With no bars yet, the earlier lamps are kept and a bad lamp size is not reported.
    if (!minimal && barCount() <= 0)
        return nullptr;
    const int32_t size = intOf(roundNearest(getAttrDouble(CString("lamp-size"), 0.0) * uiScale()));
    if (size < 1)
        return ZUL_ERROR(fullName(), "@zulstr_CLevelMeter_updateLamps_BadLampHeight Invalid lamp height.");
    const int32_t thickness = splitBarThickness(crossAxisBreadth(), false);
    if (CError* error = makeLampImage(thickness, size, 0))
        return ZUL_ERROR_PASS(error, fullName());
    lampShortfall = 0;
    const double length = lampAxisLength();
    const double last = length - 1.0;
    if (!zeroBase) {
        const double count = std::ceil(length / size);
        lampCount = count > 1.0 ? intOf(count) : 1;
        if (!updateRulerScale)
            return nullptr;
        // A last lamp showing less than two thirds of itself is left off
        // the scale, unless it is the only one: the scale would then lie
        // outside the view, its ends reversed.
        const int32_t overshoot = size * lampCount - intOf(std::floor(length));
        // For a length of 205 and 20 pixel lamps there are 11 lamps with 15 pixels too many, more
        // than 6, so the scale ends at pixel 199 and the shortfall is 5. At length 195 only 5 are
        // too many and the scale keeps the full length.
        double end = last;
        if (overshoot > size / 3 && lampCount > 1) {
            end = (lampCount - 1) * size - 1;
            lampShortfall = size - overshoot;
        }
        if (!lampsForward)
            setScaleRulerRange(last - end, last);
        else if (vertical)
            setScaleRulerRange(0.0, end);
        else
            setScaleRulerRange(end, 0.0);
        return nullptr;
    }
    // Lamps laid symmetrically around a centre lamp.
    const int32_t centre = intOf(roundByTenths(length / 2.0)) - size / 2;
    // centre is the first pixel of the centre lamp and room the space behind it; k is how many
    // whole lamps fit on the tighter side. For length 205 and 20 pixel lamps they are 93, 92 and
    // 4, making 9 lamps.
    const int32_t room = intOf(roundNearest(length)) - size - centre;
    int32_t k = (centre < room ? centre : room) / size;
    const int32_t enough = size - size / 3;
    // One more lamp per side is allowed when at least two thirds of it show on both sides. At
    // length 209 the rests are 14 and 15 pixels against 14 needed, so there are 11 lamps.
    if (room - k * size >= enough && centre - k * size >= enough)
        ++k;
    lampCount = 2 * k + 1;
    if (!updateRulerScale)
        return nullptr;
    // The outermost lamps may stick out of the view, but the scale must end inside it.
    const double lo = std::fmax(0.0, double(centre - k * size));
    const double hi = std::fmin(last, double(centre + (k + 1) * size - 1));
    if (lampsForward && !vertical)
        setScaleRulerRange(last - lo, last - hi);
    else
        setScaleRulerRange(last - hi, last - lo);
    return nullptr;
}

// start becomes the pixel of the scale's maximum and end that of its minimum. lampCoordinate()
// reads levels through this same scale, so lamps and ruler agree.
void CLevelMeter::setScaleRulerRange(double start, double end)
{
    if (!scaleRuler)
        return;
    scaleRuler->scale.maxPosition = start;
    scaleRuler->scale.minPosition = end;
    scaleRuler->rangeGiven = true;
    scaleRuler->requestUpdate();
}

// Returns the thickness t shared by the bars and records in extraPixel which of them are one pixel
// thicker. The lamp and strip images exist for these two sizes only.
int32_t CLevelMeter::splitBarThickness(double breadth, bool secondPass)
{
    double x = breadth;
    const int32_t count = barCount();
    auto thicknessOf = [count](double extent) {
        return intOf(count > 1 ? std::floor(extent / count) : roundNearest(extent));
    };
    int32_t t = thicknessOf(x);
    // Half a bar hangs over each side of the view, so the bars share one thickness more than is
    // visible: 4 bars on 100 pixels first get 25, then 31 from 125.
    if (halfLampMargin && !secondPass) {
        x += t;
        t = thicknessOf(x);
    }
    extraPixel.resize(count > 1 ? count : 1);
    if (count <= 1) {
        extraPixel[0] = 0;
        return t;
    }
    // Each bar takes its share of the cross extent, the bars together
    // covering all of it: t or t + 1 pixels.
    const double step = std::floor(x) / count;
    double p = 0.0;
    for (int32_t j = 0; j < count; ++j) {
        const double q = p + step;
        const int32_t w = intOf(roundNearest(q) - roundNearest(p));
        extraPixel[j] = w != t ? 1 : 0;
        p = q;
    }
    return t;
}

// Gives the top-left pixel of a lamp, or of the whole bar for kBarOrigin. Lamp numbers off the bar
// are allowed and continue the same spacing. Strips use it without the view's origin, draw items
// with it.
CPointI CLevelMeter::getLampPosition(int32_t bar, int32_t lamp, bool withOrigin) const
{
    const int32_t c = lampCross();
    const int32_t a = lampLength();
    const int32_t length = intOf(roundNearest(lampAxisLength()));
    int32_t cross = c * bar;
    for (int32_t j = 0; j < bar && j < extraPixel.count(); ++j)
        cross += extraPixel[j];
    int32_t along = 0;
    if (lamp != kBarOrigin)
        along = lampsForward ? lamp * a : length - (lamp + 1) * a;
    if (zeroBase && lamp != kBarOrigin) {
        // Shifts all lamps so that the middle of the zero lamp lies on the zero point. With 9
        // lamps of 20 pixels on 205 and zero at 0.5, lamp 4 starts at 103 - 10 = 93, the centre
        // updateLamps() worked out.
        const int32_t k0 = intOf(std::floor(lampCount * zeroPosition));
        const int32_t z = lampsForward ? k0 * a : length - (k0 + 1) * a;
        along = along - z - a / 2 + intOf(roundByTenths((1.0 - zeroPosition) * lampAxisLength()));
    }
    if (withOrigin && area) {
        const CRectD& total = area->total();
        cross += intOf(roundNearest(vertical ? total.x : total.y));
        along += intOf(roundNearest(vertical ? total.y : total.x));
        // Moves the bars back by half a thickness, matching the extra breadth shared out in
        // splitBarThickness().
        if (halfLampMargin)
            cross -= c / 2;
    }
    return vertical ? CPointI{cross, along} : CPointI{along, cross};
}

// ---- rulers and rebuilds

CError* CLevelMeter::updateChannelRulers()
{
    if (!channelRuler && !corrFreqsRuler)
        return nullptr;
    if (channelRuler) {
        CAttrValue hidden;
        hidden.setBool(minimal);
        if (CError* error = channelRuler->setAttr(CString("is-hidden"), hidden, true))
            return ZUL_ERROR_PASS(error, fullName());
    }
    const int32_t count = barCount();
    const double breadth = crossAxisBreadth();
    const double cell = count > 0 ? breadth / count : 0.0;
    // The rulers' ends are the middles of the outer bars: 4 bars on 200 pixels give 25 and 175.
    // With the half bar margin those middles lie on the view's edges, so the ends are 0 and 199.
    double first = cell * 0.5;
    double last = cell * (count - 0.5);
    if (halfLampMargin && corrFreqsRuler) {
        first = 0.0;
        last = breadth - 1.0;
    }
    // The cell is in window pixels already: the rulers take it as it is,
    // not scaled by the UI scale once more.
    auto placeBars = [&](CRuler& ruler) {
        ruler.scale.maxPosition = first;
        ruler.scale.minPosition = last;
        ruler.rangeGiven = true;
        ruler.setLabelSizePixels(cell);
    };
    CValueList* names = listeners.isEmpty() ? nullptr : listeners[0]->channelList;
    if (!minimal && names && channelRuler) {
        placeBars(*channelRuler);
        // The ruler is handed the full name of the channel list as its titles, not the texts
        // themselves.
        if (CError* error = channelRuler->setAttrStringLiteral(CString("titles"), names->fullName(), true))
            return ZUL_ERROR_PASS(error, fullName());
        channelRuler->requestUpdate();
    }
    if (corrFreqsRuler) {
        placeBars(*corrFreqsRuler);
        corrFreqsRuler->requestUpdate();
    }
    return nullptr;
}

// The order matters: updateLamps() sets the scale state, lamp size and count from which
// updateZoneColors() makes the colours and final strips. The first error ends the rebuild, with
// the steps before it already in effect.
CError* CLevelMeter::rebuildLayout()
{
    ++rebuildCount;
    if (CError* error = updateLamps())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = updateChannelRulers())
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(updateZoneColors(), fullName());
}

} // namespace zul
