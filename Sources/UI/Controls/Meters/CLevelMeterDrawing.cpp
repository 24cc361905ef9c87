// The level meter's frame: the draw list of lit runs, peak lamps and
// threshold lines, and its painting.
#include "Core/CString.h"
#include "Graphics/CColor.h"
#include "Graphics/CImageLayer.h"
#include "UI/Controls/Meters/CLevelMeter.h"
#include "UI/Controls/Meters/CLevelMeterListener.h"
#include "UI/Controls/Rulers/CRuler.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CMinMax.h"
#include "UI/Views/CColorSlotTable.h"

#include <cmath>

namespace zul {

namespace {

// A lamp that is off still shows at this part of full opacity.
constexpr double kUnlitShare = 0.1;
// Multiplies the opacity of a whole lamp run, so a half lit lamp (0.55) shows at 0.1375 on a
// disabled meter.
constexpr double kDisabledOpacity = 0.25;
// Histogram values closer than this share one run.
constexpr double kRunTolerance = 0.001;

double roundByTenths(double v)
{
    return roundHalfAwayFromZero(roundHalfAwayFromZero(10.0 * v) / 10.0);
}

// Floors instead of truncating, so a coordinate of -0.4 belongs to lamp -1 and not to lamp 0.
int32_t floorInt(double v)
{
    return static_cast<int32_t>(std::floor(v));
}

// Last resort for draw() when neither the item nor the colour table supplies a colour. Being
// static, it outlives the reference handed out.
const CColor& fallbackColor()
{
    static const CColor color;
    return color;
}

} // namespace

// Asks the scale ruler for the pixel of a level, so the lamps follow the range that updateLamps()
// gave that ruler. Without a ruler every level lies at 0.
double CLevelMeter::rulerPixel(double level, bool flip) const
{
    return scaleRuler ? scaleRuler->scale.valueToOffset(level, flip) : 0.0;
}

// Turns a level into a fractional lamp number: the whole part names a lamp, the fraction says how
// far the level reaches towards the next one. The result stays between -2 and lampCount + 1, so
// callers may floor it to an int and must expect numbers just off the bar.
double CLevelMeter::lampCoordinate(double level) const
{
    const int32_t a = lampLength();
    if (a <= 0)
        return -2.0;
    double u = 0.0;
    // With lamps 10 pixels long, a level 34 pixels up the scale gives 3.4 - 0.4 = 3.0.
    if (!zeroBase) {
        u = rulerPixel(level, !lampsForward) / a - 0.4;
    } else {
        // With a zero base the distance from the zero level is counted in lamps and added to the
        // number of the zero lamp. With 21 lamps and a zero position of 0.5, level 0 lands on
        // floor(10.5) = 10.
        const double zero = rulerPixel(0.0, false);
        const double pixel = rulerPixel(level, false);
        u = (zero - pixel) / a;
        if (lampsForward)
            u = -u;
        u += std::floor(lampCount * zeroPosition);
    }
    // Far outside the bar every coordinate looks the same; kept near it,
    // the lamp numbers stay small and a level that is not a number shows
    // as none.
    if (!(u > -2.0))
        return -2.0;
    return u < lampCount + 1.0 ? u : lampCount + 1.0;
}

// Lets callers pass the two levels in either order, as a bar may run from zero either way or have
// an inverted scale. Coordinates within kEpsilon of each other are not swapped, so hi can be lower
// than lo by that much.
void CLevelMeter::sortedCoordinates(double a, double b, double& lo, double& hi) const
{
    lo = lampCoordinate(a);
    hi = lampCoordinate(b);
    if (lo - hi > kEpsilon) {
        const double swap = lo;
        lo = hi;
        hi = swap;
    }
}

// ---- items

void CLevelMeter::addLampRun(int32_t bar, int32_t first, int32_t last, double intensity)
{
    // Empty runs are normal: addLitSpan() passes them whenever a part of the bar has no lamps.
    if (last < first || !area)
        return;
    const CRectD& total = area->total();
    // The rectangle needs its top-left corner, which belongs to the last lamp when lamp numbers
    // grow towards the origin. With 10 pixel lamps on a vertical 200 pixel bar, lamps 3 to 5 start
    // at 200 - 60 = 140 and reach down to 170.
    const CPointI corner = getLampPosition(bar, lampsForward ? first : last, true);
    const CPointI origin = getLampPosition(bar, kBarOrigin, true);
    const int32_t lamps = last - first + 1;
    CRectD rect{corner.x - total.x, corner.y - total.y, total.width, total.height};
    if (vertical)
        rect.height = double(lampHeight) * lamps;
    else
        rect.width = double(lampWidth) * lamps;
    // lampShortfall is the visible length of the last lamp, 5 pixels for 20 pixel lamps on a 205
    // pixel bar. That piece lies at the far end when lamps run forward and at the near end
    // otherwise, so the run is cut to the rest of the view.
    if (densityMode && lampShortfall > 0 && rect.width >= CRectD::kEmptyBelow && rect.height >= CRectD::kEmptyBelow) {
        // The partly visible last lamp shows no density.
        const double t = lampShortfall;
        CRectD allowed{0.0, 0.0, total.width, total.height};
        if (vertical) {
            allowed.y = lampsForward ? 0.0 : t;
            allowed.height = total.height - t;
        } else {
            allowed.x = lampsForward ? 0.0 : t;
            allowed.width = total.width - t;
        }
        if (allowed.width < CRectD::kEmptyBelow || allowed.height < CRectD::kEmptyBelow) {
            rect = CRectD();
        } else {
            const double left = std::fmax(rect.x, allowed.x);
            const double top = std::fmax(rect.y, allowed.y);
            const double right = std::fmin(rect.x + rect.width, allowed.x + allowed.width);
            const double bottom = std::fmin(rect.y + rect.height, allowed.y + allowed.height);
            rect = CRectD{left, top, std::fmax(0.0, right - left), std::fmax(0.0, bottom - top)};
        }
    }
    // Maps intensity 0 to 0.1, 0.5 to 0.55 and 1 to 1. The clamp keeps the opacity valid for an
    // intensity outside 0 to 1.
    double k = (1.0 - kUnlitShare) * intensity + kUnlitShare;
    k = k < 0.0 ? 0.0 : (k > 1.0 ? 1.0 : k);
    CLevelMeterDrawItem* item = drawItems.append();
    if (!item)
        return;
    // The view's own draw opacity is applied when the item is drawn.
    item->opacity = (isDisabled() ? kDisabledOpacity : 1.0) * k;
    item->rect = rect;
    item->color = colorSlotTable ? colorSlotTable->disabledColor : nullptr;
    // The image is the strip of the whole bar, placed at the bar's origin whatever the run. Only
    // the clip rectangle selects the lamps, so runs of one bar line up without seams.
    item->x = origin.x;
    item->y = origin.y;
    // extraPixel is 0 or 1 and picks the strip made for that bar thickness.
    item->image = stripImages[bar < extraPixel.count() ? extraPixel[bar] : 0];
    item->ownClip = true;
}

const CColor* CLevelMeter::slotColor(int32_t slot)
{
    return colorSlotTable ? colorSlotTable->getSlotColor(slot) : nullptr;
}

// Places a single lamp image at the held level, sliding between two lamp positions instead of
// snapping to one. At coordinate 3.25 the weights are 0.75 for lamp 3 and 0.25 for lamp 4; with 10
// pixel lamps running forward that is 32.5, drawn at 33.
void CLevelMeter::addPeakMark(int32_t bar, double level)
{
    if (!area)
        return;
    const double lo = lampCoordinate(level);
    const int32_t f = floorInt(lo);
    const double a = 1.0 + f - lo;
    const double b = lo - f;
    const CPointI p1 = getLampPosition(bar, f, true);
    const CPointI p2 = getLampPosition(bar, f + 1, true);
    const double along1 = vertical ? p1.y : p1.x;
    const double along2 = vertical ? p2.y : p2.x;
    double along = roundByTenths(along1 * a + along2 * b);
    const CRectD& total = area->total();
    const double origin = vertical ? total.y : total.x;
    // Keeps the whole lamp inside the view at the high end of the bar, where the coordinate may
    // run up to lampCount + 1.
    if (lampsForward)
        along = std::fmin(along, roundByTenths(origin + lampAxisLength() - lampLength()));
    else
        along = std::fmax(along, roundByTenths(origin));
    const double n = normalize(level);
    // Red where the lamps are red: above the red start, or below it where
    // the zones run the other way (an inverted scale).
    const bool beyond = redPosition > yellowPosition ? n > redPosition : n < redPosition;
    const bool red = beyond || std::fabs(n - redPosition) <= kEpsilon;
    CLevelMeterDrawItem* item = drawItems.append();
    if (!item)
        return;
    item->opacity = 1.0;
    // The rectangle stays empty because draw() reads it only for items with their own clip; this
    // one is drawn in the main clip.
    item->rect = CRectD();
    item->color = slotColor(red ? 1 : 0);
    item->x = vertical ? p1.x : static_cast<int32_t>(along);
    item->y = vertical ? static_cast<int32_t>(along) : p1.y;
    item->image = lampImages[bar < extraPixel.count() ? extraPixel[bar] : 0];
    item->ownClip = false;
}

// Adds a line two pixels thick across the bar at its threshold, if it has one. There is no image,
// so draw() fills the rectangle with the colour.
void CLevelMeter::addThresholdMark(int32_t bar)
{
    const auto* threshold = thresholds.find(bar);
    if (!threshold || !area)
        return;
    const double p = rulerPixel(threshold->value, false) + 1.0;
    const CPointI at = getLampPosition(bar, 0, true);
    const int32_t thickness = lampCross() + (bar < extraPixel.count() ? extraPixel[bar] : 0);
    const CRectD& total = area->total();
    CLevelMeterDrawItem* item = drawItems.append();
    if (!item)
        return;
    // getLampPosition() included the view's origin, which is taken off again because item
    // rectangles are relative to the view. The ruler pixel p is used as it is.
    if (vertical)
        item->rect = CRectD{at.x - total.x, p, double(thickness), 2.0};
    else
        item->rect = CRectD{p, at.y - total.y, 2.0, double(thickness)};
    item->opacity = 1.0;
    item->color = slotColor(2);
    item->image = nullptr;
    item->ownClip = true;
}

// ---- the list

double CLevelMeter::bottomLevel(double level) const
{
    // The lit part starts at zero, or at the scale end where normalize() gives 0, which is the
    // maximum on an inverted scale. A level at or below that end is its own bottom, so the span
    // has no length.
    if (zeroBase)
        return 0.0;
    if (normalize(level) > 0.0 && minMax)
        return inverted ? minMax->maximum() : minMax->minimum();
    return level;
}

// Splits the bar into dark, fading, full, fading and dark runs. For coordinates 2.3 to 5.6, lamps
// 0 and 1 are dark, lamp 2 gets 0.7, lamps 3 to 5 are full, lamp 6 gets 0.6 and the rest are dark.
// Runs that fall off the bar show nothing, as the strip has no lamps there.
void CLevelMeter::addLitSpan(int32_t bar, double from, double to)
{
    double lo = 0.0, hi = 0.0;
    sortedCoordinates(from, to, lo, hi);
    const int32_t f = floorInt(lo);
    const int32_t g = floorInt(hi);
    addLampRun(bar, 0, f - 1, 0.0);
    addLampRun(bar, f, f, 1.0 - (lo - f));
    addLampRun(bar, f + 1, g, 1.0);
    addLampRun(bar, g + 1, g + 1, hi - g);
    addLampRun(bar, g + 2, lampCount - 1, 0.0);
}

void CLevelMeter::addDarkBar(int32_t bar)
{
    // Reaches one lamp past both ends, where the strip is see-through, so the whole bar is a
    // single item.
    addLampRun(bar, -1, lampCount, 0.0);
}

// Joins neighbouring lamps of nearly equal density into one item to keep the draw list short. With
// five lamps at 0, 0, 0.5, 0.5, 0 the runs are -1 to 1, 2 to 3 and 4 to 5. Without a histogram the
// whole bar is one dark run.
void CLevelMeter::addHistogramRuns(int32_t bar, int32_t histogram)
{
    const CArray<double, 4>* values =
        histogram >= 0 && histogram < densityBins.count() ? densityBins[histogram] : nullptr;
    int32_t start = -1;
    double runValue = 0.0;
    for (int32_t j = 0; j <= lampCount; ++j) {
        // The bins are resized only by addDensity(), so after a layout change they may hold fewer
        // lamps than the bar; the missing ones count as 0.
        double v = values && j < values->count() ? (*values)[j] : 0.0;
        v = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
        // Compares with the value that opened the run, not with the previous lamp, so a slow slope
        // cannot drift through one run unnoticed.
        if (std::fabs(v - runValue) > kRunTolerance) {
            addLampRun(bar, start, j - 1, runValue);
            start = j;
            runValue = v;
        }
    }
    addLampRun(bar, start, lampCount, runValue);
}

// Reads listeners[0] unchecked; buildDrawList() returns before any bar is built when there is no
// listener.
bool CLevelMeter::isIndexComplete(int32_t index) const
{
    const CLevelMeterListener& first = *listeners[0];
    return multibandDisplay ? first.isBandComplete(index) : first.isSlotComplete(index);
}

// Gives the bar itself if it has data, else the first complete lower-numbered bar of its group,
// else -1. With groups 0, 0, 1 and only channel 0 complete, bar 1 gives 0 and bar 2 gives -1.
// Bands all count as one group.
int32_t CLevelMeter::dataIndexOf(int32_t bar) const
{
    if (isIndexComplete(bar))
        return bar;
    const CArray<int32_t>& groups = listeners[0]->groupPerChannel;
    auto groupOf = [&groups](int32_t k) { return k >= 0 && k < groups.count() ? groups[k] : -1; };
    for (int32_t k = 0; k < bar; ++k) {
        if (isIndexComplete(k) && (multibandDisplay || groupOf(k) == groupOf(bar)))
            return k;
    }
    return -1;
}

// Draws one bar from the summed value and peak instead of the single channels. The threshold line
// does not depend on any channel having data.
void CLevelMeter::buildMinimalBar()
{
    if (completeChannelCount == 0)
        addDarkBar(0);
    else if (densityMode)
        addHistogramRuns(0, 0);
    else
        addLitSpan(0, bottomLevel(sumValue), sumValue);
    if (completeChannelCount > 0 && peakShown)
        addPeakMark(0, sumPeak);
    if (hasThresholdBridge)
        addThresholdMark(0);
}

// A bar shows its own channel's (band's) data only: one without data of
// its own is dark, never showing another channel's level. While another
// channel of its group has data its peak lamp stays.
void CLevelMeter::buildBar(int32_t bar)
{
    const CLevelMeterListener& first = *listeners[0];
    const int32_t d = dataIndexOf(bar);
    double level = kSilence;
    bool active = false;
    if (multibandDisplay) {
        if (bar < first.bandValues.count()) {
            const double value = first.bandValues[bar];
            level = isRawData() ? value : CMeterLevel::toDecibels(value);
            active = isIndexComplete(bar);
        }
    } else {
        const int32_t n = first.channelCount();
        // A channel may own several entries in a row, and its first one is shown: 6 entries for 2
        // channels make 3 each, so bar 1 reads entry 3.
        const int32_t per = n > 0 ? first.channelValueLevels.count() / n : 1;
        const int32_t e = per * bar;
        if (e >= 0 && e < first.channelValueLevels.count())
            level = first.channelValueLevels[e].level;
        active = isIndexComplete(bar);
    }
    if (!active || d == -1)
        addDarkBar(bar);
    else if (densityMode)
        addHistogramRuns(bar, bar);
    else
        addLitSpan(bar, bottomLevel(level), level);
    // d only decides whether the peak lamp shows; the level it marks is always read at the bar's
    // own index.
    if (d != -1 && peakShown) {
        double peak = 0.0;
        if (multibandDisplay)
            peak = CMeterLevel::toDecibels(bar < first.bandPeaks.count() ? first.bandPeaks[bar] : 1.0);
        else
            peak = bar < first.channelPeakLevels.count() ? first.channelPeakLevels[bar].level : kSilence;
        addPeakMark(bar, peak);
    }
    if (hasThresholdBridge)
        addThresholdMark(bar);
}

// Rebuilds the list from nothing, leaving it empty without a listener or bars. Items are painted
// in list order, so within a bar the peak lamp lies over the lamp runs and the threshold line over
// both. They hold plain pointers to images and colours, which must stay alive until the list is
// drawn.
void CLevelMeter::buildDrawList()
{
    drawItems.clear();
    if (listeners.isEmpty())
        return;
    const CLevelMeterListener& first = *listeners[0];
    if ((multibandDisplay ? first.bandCount() : first.channelCount()) <= 0)
        return;
    if (minimal) {
        buildMinimalBar();
        return;
    }
    const int32_t bars = barCount();
    for (int32_t i = 0; i < bars; ++i)
        buildBar(i);
}

void CLevelMeter::draw()
{
    const CColor* fallback = colorSlotTable ? colorSlotTable->defaultColor() : nullptr;
    const CRectD total = area ? area->total() : CRectD();
    for (const CLevelMeterDrawItem& item : drawItems) {
        int clipIndex = mainClipIndex;
        if (item.ownClip && ownClip > mainClipIndex) {
            // A run outside this tile draws nothing here: its clip is not
            // cut for it (a pixel of margin for the clip's rounding).
            const double left = total.x + item.rect.x, top = total.y + item.rect.y;
            if (left - 1.0 >= tileOriginX + sectorWidth || left + item.rect.width + 1.0 <= tileOriginX ||
                top - 1.0 >= tileOriginY + sectorHeight || top + item.rect.height + 1.0 <= tileOriginY)
                continue;
            // All items share this one clip, so it has to be set right before each item is drawn.
            setClipRect(ownClip, item.rect);
            clipIndex = ownClip;
        }
        const CColor& color = item.color ? *item.color : (fallback ? *fallback : fallbackColor());
        if (item.image)
            drawImageLayer(*item.image, CPointI{item.x, item.y}, clipIndex, color, item.opacity, false);
        else
            fillClip(clipIndex, color, 255);
    }
}

} // namespace zul
