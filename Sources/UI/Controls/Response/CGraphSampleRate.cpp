/*
 * Places two vertical lines at half of two sample rates and fills both with one colour. Changes of
 * the range, the rates or the layout only set regionDirty; the next prepareDraw clears it and
 * recomputes both clip rectangles, so several changes between two draws cost one placement. init
 * has to find the monitor and make the clips, and initChilds has to find the range, before
 * prepareDraw runs, because placeLines uses all of them.
 */
#include "UI/Controls/Response/CGraphSampleRate.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/Controls/Meters/CSampleRateMonitor.h"
#include "UI/Controls/Response/GraphAxis.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CMinMax.h"
#include "UI/Views/CColorSlotTable.h"

#include <cmath>

namespace zul {

namespace {

// How far outside the view a line may be placed: a position that is not
// finite (no rate yet, an empty range) or far off lies beyond the view.
const double kFarOutside = 1e6;

} // namespace

void CGraphSampleRate::declareMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    ZUL_MESSAGE_HANDLER(info, CGraphSampleRate, "min-max-freq-update", onMinMaxFreqUpdate);
    ZUL_MESSAGE_HANDLER(info, CGraphSampleRate, "sample-rate-update", onSampleRateUpdate);
}

CError* CGraphSampleRate::init()
{
    if (CError* error = CView::init())
        return ZUL_ERROR_PASS(error, fullName());
    regionDirty = true;
    if (CError* error = findObjectByAttr(sampleRateMonitor, CString("sample-rate-monitor"), true))
        return ZUL_ERROR_PASS(error, fullName());
    listenObject(sampleRateMonitor->fullName(), CString("update"), CString("sample-rate-update"));
    // Slot 0 is the one draw reads for both lines; without the attribute the slot's colour name is
    // left as it is.
    if (colorSlotTable && hasAttr(CString("sample-rate-color")))
        colorSlotTable->setSlotColorName(0, getAttrStringCopy(CString("sample-rate-color")));
    lineClips[0] = addClip();
    lineClips[1] = addClip();
    return nullptr;
}

CError* CGraphSampleRate::initChilds()
{
    if (CError* error = CView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectByAttr(minMaxFreq, CString("min-max-freq"), true))
        return ZUL_ERROR_PASS(error, fullName());
    listenObject(minMaxFreq->fullName(), CString("min-max-update"), CString("min-max-freq-update"));
    return nullptr;
}

CError* CGraphSampleRate::handleViewAreaUpdate(const CRectD& total, const CRectD& clip)
{
    if (CError* error = CView::handleViewAreaUpdate(total, clip))
        return error;
    regionDirty = true;
    return nullptr;
}

CError* CGraphSampleRate::onMinMaxFreqUpdate()
{
    regionDirty = true;
    invalidate();
    return nullptr;
}

double CGraphSampleRate::positionOf(double frequency) const
{
    return graphAxisPosition(*minMaxFreq, frequency);
}

bool CGraphSampleRate::prepareDraw()
{
    if (regionDirty) {
        regionDirty = false;
        placeLines();
    }
    return lineClips[0] >= 0;
}

void CGraphSampleRate::placeLines()
{
    // A negative index, the value before init, means there is no clip to place.
    if (lineClips[0] < 0)
        return;
    const CRectD total = area ? area->total() : CRectD();
    const double rates[2] = {sampleRateMonitor->processingSampleRate, sampleRateMonitor->hostSampleRate};
    for (int line = 0; line < 2; ++line) {
        // The axis fraction times the width, counted from the view's left edge: on a linear axis
        // from 0 to 24 000 that is 480 wide, a rate of 44 100 gives 22 050 / 24 000 x 480 = 441.
        double x = positionOf(rates[line] / 2.0) * total.width;
        // A rate of 0 on a logarithmic axis gives minus infinity, which is no usable coordinate.
        // Such lines go past the right edge, whichever side they were on. The isfinite test is
        // needed for NaN, which passes any comparison as false.
        if (!std::isfinite(x) || std::fabs(x) > kFarOutside)
            x = total.width + kFarOutside;
        setClipRect(lineClips[line], CRectD{x, 0.0, 1.0, total.height});
    }
}

void CGraphSampleRate::draw()
{
    if (!colorSlotTable || lineClips[0] < 0)
        return;
    const CColor* color = colorSlotTable->getSlotColor(0);
    if (!color)
        return;
    fillClip(lineClips[0], *color, 255);
    fillClip(lineClips[1], *color, 255);
}

} // namespace zul
