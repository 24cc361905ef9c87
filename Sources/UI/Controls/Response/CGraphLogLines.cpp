/*
 * Draws the grid lines behind a response graph as clips one pixel thick. Line positions are kept
 * as fractions of the view, taken from a ruler or computed from a range, and only placeLines turns
 * them into pixels. prepareDraw runs these two steps on separate flags, so a resize places the
 * known lines again without computing them.
 */
#include "UI/Controls/Response/CGraphLogLines.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/Controls/Response/GraphAxis.h"
#include "UI/Controls/Rulers/CRuler.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CMinMax.h"
#include "UI/Views/CColorSlotTable.h"

#include <cmath>

namespace zul {

namespace {

const double kLinesEpsilon = 2.220446049250313e-16;
// More lines than this cannot be told apart on any screen; a tiny step over
// a wide range would otherwise ask for millions of clips.
const double kMaxGainLines = 4096.0;

double linesRoundedHalfAway(double value)
{
    return value < 0.0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
}

} // namespace

void CGraphLogLines::declareMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    ZUL_MESSAGE_HANDLER(info, CGraphLogLines, "lines-update", onLinesUpdate);
}

CError* CGraphLogLines::init()
{
    if (CError* error = CView::init())
        return ZUL_ERROR_PASS(error, fullName());
    gainStep = getAttrDouble(CString("gain-step"), 0.0);
    linesDirty = true;
    placementDirty = true;
    if (colorSlotTable && hasAttr(CString("line-color")))
        colorSlotTable->setSlotColorName(0, getAttrStringCopy(CString("line-color")));
    return nullptr;
}

CError* CGraphLogLines::initChilds()
{
    if (CError* error = CView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectByAttr(minMaxFreq, CString("min-max-freq"), false))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectByAttr(minMaxGain, CString("min-max-gain"), false))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectByAttr(freqRuler, CString("ruler-freq"), false))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectByAttr(gainRuler, CString("ruler-gain"), false))
        return ZUL_ERROR_PASS(error, fullName());
    const CString handler("lines-update");
    // For each axis a ruler takes precedence over the range object, and only the source in use is
    // listened to. updateLinePositions has to choose in the same order, or changes would go
    // unnoticed.
    if (freqRuler)
        listenObject(freqRuler->fullName(), CString("hairlines-update"), handler);
    else if (minMaxFreq)
        listenObject(minMaxFreq->fullName(), CString("min-max-update"), handler);
    if (gainRuler)
        listenObject(gainRuler->fullName(), CString("hairlines-update"), handler);
    else if (minMaxGain)
        listenObject(minMaxGain->fullName(), CString("min-max-update"), handler);
    return nullptr;
}

CError* CGraphLogLines::handleViewAreaUpdate(const CRectD& total, const CRectD& clip)
{
    if (CError* error = CView::handleViewAreaUpdate(total, clip))
        return error;
    placementDirty = true;
    return nullptr;
}

CError* CGraphLogLines::onLinesUpdate()
{
    linesDirty = true;
    invalidate();
    return nullptr;
}

bool CGraphLogLines::prepareDraw()
{
    // Positions come before placement, because updateLinePositions sets placementDirty for the
    // step below.
    if (linesDirty) {
        linesDirty = false;
        updateLinePositions();
    }
    if (placementDirty) {
        placementDirty = false;
        placeLines();
    }
    return drawnClips.count() > 0;
}

void CGraphLogLines::updateLinePositions()
{
    freqLines.clear();
    gainLines.clear();
    if (freqRuler)
        freqRuler->getLinePositions(freqLines);
    else if (minMaxFreq)
        computeFrequencyLines();
    if (gainRuler)
        gainRuler->getLinePositions(gainLines);
    else if (minMaxGain)
        computeGainLines();
    // New fractions make the existing clip rectangles stale even if the view has not changed size.
    placementDirty = true;
}

// The edges, then every k x d for the decades d = 1 .. 10 000; positions
// outside 0..1 stay in the list and draw nothing.
void CGraphLogLines::computeFrequencyLines()
{
    freqLines.push_back(0.0);
    freqLines.push_back(1.0);
    // Five decades with nine multiples each give 45 candidates, from 1 to 90 000.
    for (double decade = 1.0; decade <= 10000.0; decade *= 10.0) {
        for (int k = 1; k <= 9; ++k) {
            const double a = graphAxisPosition(*minMaxFreq, k * decade);
            // Non-finite positions (an empty range) have no line.
            if (!std::isfinite(a) || std::fabs(a) <= kLinesEpsilon || std::fabs(a - 1.0) <= kLinesEpsilon)
                continue;
            freqLines.push_back(a);
        }
    }
}

// n + 1 lines at i / n. A step wider than half the range rounds n to 0,
// which leaves both edges only.
void CGraphLogLines::computeGainLines()
{
    // A step of zero, which is also the default, gives no gain lines at all.
    if (!(std::fabs(gainStep) > kLinesEpsilon))
        return;
    // A range of -18 to 18 with a step of 3 gives n = 12 and 13 lines. A step that does not divide
    // the range is stretched to fit: 7 gives 36 / 7 = 5.14, so n = 5 and the lines are 7.2 apart.
    const double n = linesRoundedHalfAway((minMaxGain->maximum() - minMaxGain->minimum()) / gainStep);
    // A step whose sign is opposite to the range's gives a negative n and no lines.
    if (!std::isfinite(n) || n < 0.0)
        return;
    if (n == 0.0) {
        gainLines.push_back(0.0);
        gainLines.push_back(1.0);
        return;
    }
    if (n > kMaxGainLines)
        return;
    for (int i = 0; i <= int(n); ++i)
        gainLines.push_back(i / n);
}

void CGraphLogLines::placeLines()
{
    // Emptied first, so that a failure to get enough clips below leaves nothing to draw, and
    // prepareDraw returns false.
    drawnClips.resize(0);
    const CRectD total = area ? area->total() : CRectD();
    const size_t wanted = freqLines.size() + gainLines.size();
    // Clips are reused and their number only grows. When fewer lines are wanted, the spare clips
    // stay in lineClips but are left out of drawnClips.
    while (size_t(lineClips.count()) < wanted) {
        if (!lineClips.add(addClip()))
            return;
    }
    int32_t next = 0;
    for (double p : freqLines) {
        // Scaling by the width less one keeps the line at position 1 inside the view: with a width
        // of 101, positions 0, 0.5 and 1 start at x = 0, 50 and 100. Positions within rounding
        // error of 1 go exactly to the last column.
        const double x = std::fabs(p - 1.0) <= kLinesEpsilon ? total.width - 1.0 : p * (total.width - 1.0);
        setClipRect(lineClips[next], CRectD{x, 0.0, 1.0, total.height});
        drawnClips.add(lineClips[next++]);
    }
    for (double p : gainLines) {
        // Position 0 is the top row, and values within rounding error of it are set to exactly 0.
        const double y = std::fabs(p) <= kLinesEpsilon ? 0.0 : p * (total.height - 1.0);
        setClipRect(lineClips[next], CRectD{0.0, y, total.width, 1.0});
        drawnClips.add(lineClips[next++]);
    }
}

void CGraphLogLines::draw()
{
    if (!colorSlotTable)
        return;
    // Slot 0 is the one that init names from "line-color"; both line directions share it.
    const CColor* color = colorSlotTable->getSlotColor(0);
    if (!color)
        return;
    for (int32_t index : drawnClips)
        fillClip(index, *color, 255);
}

} // namespace zul
