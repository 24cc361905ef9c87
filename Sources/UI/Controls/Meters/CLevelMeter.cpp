#include "UI/Controls/Meters/CLevelMeter.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Graphics/CImageLayer.h"
#include "UI/Controls/Meters/CLevelMeterListener.h"
#include "UI/Controls/Rulers/CRuler.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CMinMax.h"
#include "UI/Params/CUIParam.h"
#include "UI/Views/CColorSlotTable.h"

#include <algorithm>
#include <cmath>

namespace zul {

CLevelMeter::CLevelMeter() = default;

CLevelMeter::~CLevelMeter()
{
    releaseImages();
}

void CLevelMeter::releaseImages()
{
    for (CImageLayer*& layer : lampImages) {
        delete layer;
        layer = nullptr;
    }
    for (CImageLayer*& layer : stripImages) {
        delete layer;
        layer = nullptr;
    }
}

void CLevelMeter::registerMembers(CClassInfo* info)
{
    CLevelMeterBase::registerMembers(info);
    ZUL_ATTR_HANDLER(info, CLevelMeter, "is-density-mode", attrIsDensityMode);
    ZUL_MESSAGE_HANDLER(info, CLevelMeter, "min-max-update", onMinMaxUpdate);
    ZUL_MESSAGE_HANDLER(info, CLevelMeter, "scale-ruler-update", onScaleRulerUpdate);
}

CError* CLevelMeter::init()
{
    if (CError* error = CLevelMeterBase::init())
        return ZUL_ERROR_PASS(error, fullName());
    // The lamps change with every level: the sector's cached background
    // ends below the meter, so a change repaints from that cache. Set after
    // the placement's init, which has given the view its place in the
    // z-order.
    isDynamic = true;
    if (CError* error = findObjectByAttr(channelRuler, CString("ruler-channels"), false))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectByAttr(corrFreqsRuler, CString("ruler-corr-freqs"), false))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectByAttr(scaleRuler, CString("ruler-scale"), true))
        return ZUL_ERROR_PASS(error, fullName());
    // The lamps are placed by the ruler's conversion, which it takes from
    // its range at its own update, after the meter wrote the pixel range.
    listenObject(scaleRuler->fullName(), CString("hairlines-update"), CString("scale-ruler-update"));
    colorStamp = 0.0;
    halfLampMargin = getAttrBool(CString("is-half-lamp-margin"), false);
    minimal = getAttrBool(CString("is-minimal"), false);
    mirroredZones = getAttrBool(CString("is-mirrored-zones"), false);
    peakShown = getAttrBool(CString("is-peak-shown"), false);
    updateRulerScale = getAttrBool(CString("is-update-ruler-scale"), false);
    vertical = getAttrBool(CString("is-vertical"), false);
    lampCount = 1;
    peakTime = 1.0;
    zoneRed = getAttrDouble(CString("zone-red"), 0.0);
    zoneYellow = getAttrDouble(CString("zone-yellow"), 0.0);
    // Lamp 0 sits at the top or left: a vertical meter grows upwards unless
    // inverted, a horizontal one to the right unless inverted.
    lampsForward = vertical ? inverted : !inverted;
    rangeValid = false;
    scaleMin = zeroPosition = redPosition = yellowPosition = 0.0;
    scaleRange = -1.0;
    CAttrValue density;
    density.setBool(getAttrBool(CString("is-density-mode"), false));
    if (CError* error = attrIsDensityMode(density))
        return ZUL_ERROR_PASS(error, fullName());
    releaseImages();
    for (CImageLayer*& layer : lampImages)
        layer = new CImageLayer;
    for (CImageLayer*& layer : stripImages)
        layer = new CImageLayer;
    ownClip = addClip();
    if (colorSlotTable) {
        colorSlotTable->setSlotColorName(0, CString("Peak"));
        colorSlotTable->setSlotColorName(1, CString("PeakRed"));
        colorSlotTable->setSlotColorName(2, CString("Threshold"));
        colorSlotTable->setSlotColorName(3, CString("ZoneGradient"));
    }
    return nullptr;
}

CError* CLevelMeter::initChilds()
{
    if (CError* error = CLevelMeterBase::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectByAttr(minMax, CString("min-max"), true))
        return ZUL_ERROR_PASS(error, fullName());
    listenObject(minMax->fullName(), CString("min-max-update"), CString("min-max-update"));
    updateScaleState();
    return nullptr;
}

CError* CLevelMeter::handleViewAreaUpdate(const CRectD& total, const CRectD& clipRect)
{
    if (CError* error = CLevelMeterBase::handleViewAreaUpdate(total, clipRect))
        return ZUL_ERROR_PASS(error, fullName());
    layoutChanged = false;
    return rebuildLayout();
}

bool CLevelMeter::rootColorsChanged()
{
    if (!colorSlotTable)
        return false;
    CColorSlotTable* root = colorSlotTable->rootTable ? colorSlotTable->rootTable : colorSlotTable;
    root->resolveColors();
    colorSlotTable->resolveColors();
    const double resolved =
        root->resolvedAt > colorSlotTable->resolvedAt ? root->resolvedAt : colorSlotTable->resolvedAt;
    if (resolved <= colorStamp)
        return false;
    colorStamp = resolved;
    return true;
}

bool CLevelMeter::prepareDraw()
{
    if (rootColorsChanged()) {
        if (CError* error = updateZoneColors())
            CError::logAndDelete(error);
    }
    if (layoutChanged) {
        layoutChanged = false;
        if (CError* error = rebuildLayout())
            CError::logAndDelete(error);
    }
    if (!minMax || !rangeValid || extraPixel.isEmpty() || lampWidth == 0 || lampHeight == 0)
        return false;
    buildDrawList();
    return true;
}

CError* CLevelMeter::attrIsDensityMode(CAttrValue& value)
{
    bool on = false;
    densityMode = value.readBool(on) && on;
    setChannelLevel(0, -1, -1.0);
    return nullptr;
}

CError* CLevelMeter::onMinMaxUpdate()
{
    updateScaleState();
    if (CError* error = updateLevels())
        return ZUL_ERROR_PASS(error, fullName());
    if (area)
        area->addPendingUpdate();
    return nullptr;
}

CError* CLevelMeter::onScaleRulerUpdate()
{
    invalidate();
    return nullptr;
}

// The levels keep arriving while silence plays, with the bars dark and the
// peaks fallen: the meter is drawn again only when its draw list changes, so
// an editor at rest costs its thread nothing.
CError* CLevelMeter::updateLevels()
{
    CError* error = CLevelMeterBase::updateLevels();
    invalidateChangedItems();
    return error;
}

// Only the lamps whose items changed are drawn again; a list of another
// length, or an item whose pixels cannot be bounded, redraws the meter.
void CLevelMeter::invalidateChangedItems()
{
    // A pending layout or an unusable one is for the next draw to sort out.
    if (layoutChanged || !minMax || !rangeValid || extraPixel.isEmpty() || lampWidth == 0 || lampHeight == 0) {
        invalidate();
        return;
    }
    drawnItems = drawItems;
    buildDrawList();
    if (drawnItems.count() != drawItems.count()) {
        invalidate();
        return;
    }
    for (int32_t i = 0; i < drawItems.count(); ++i) {
        if (!(drawItems[i] == drawnItems[i]) && !invalidateItemChange(drawnItems[i], drawItems[i])) {
            invalidate();
            return;
        }
    }
}

namespace {

// A pixel each way for the rounding of clip edges.
constexpr double kItemMargin = 1.0;

CRectD grown(double x, double y, double width, double height)
{
    return CRectD{x - kItemMargin, y - kItemMargin, width + 2 * kItemMargin, height + 2 * kItemMargin};
}

bool sameButRect(const CLevelMeterDrawItem& a, const CLevelMeterDrawItem& b)
{
    return a.opacity == b.opacity && a.color == b.color && a.x == b.x && a.y == b.y && a.image == b.image &&
           a.ownClip == b.ownClip;
}

} // namespace

// The pixels an item draws, relative to the view; false when they are not
// bounded by the item (a fill of the main clip).
bool CLevelMeter::itemBounds(const CLevelMeterDrawItem& item, CRectD& bounds) const
{
    if (item.ownClip) {
        bounds = grown(item.rect.x, item.rect.y, item.rect.width, item.rect.height);
        return true;
    }
    if (!item.image || !area)
        return false;
    const CRectD& total = area->total();
    bounds = grown(item.x - total.x, item.y - total.y, item.image->geometry.fullWidth, item.image->geometry.fullHeight);
    return true;
}

// A run of lamps that only grew or shrank along its bar changes only the
// lamps between its old and new ends; anything else changes both places.
bool CLevelMeter::invalidateItemChange(const CLevelMeterDrawItem& before, const CLevelMeterDrawItem& after)
{
    const CRectD& a = before.rect;
    const CRectD& b = after.rect;
    if (before.ownClip && sameButRect(before, after)) {
        if (a.x == b.x && a.width == b.width) {
            invalidateRect(grown(a.x, std::min(a.y, b.y), a.width, std::fabs(a.y - b.y)));
            invalidateRect(grown(a.x, std::min(a.y + a.height, b.y + b.height), a.width,
                                 std::fabs(a.y + a.height - b.y - b.height)));
            return true;
        }
        if (a.y == b.y && a.height == b.height) {
            invalidateRect(grown(std::min(a.x, b.x), a.y, std::fabs(a.x - b.x), a.height));
            invalidateRect(
                grown(std::min(a.x + a.width, b.x + b.width), a.y, std::fabs(a.x + a.width - b.x - b.width), a.height));
            return true;
        }
    }
    CRectD old, now;
    if (!itemBounds(before, old) || !itemBounds(after, now))
        return false;
    invalidateRect(old);
    invalidateRect(now);
    return true;
}

// ---- UI parameters

void CLevelMeter::performRegisterUIParam(CUIParam* param)
{
    const CString name = param->getAttrStringCopy(CString("name"));
    if (name == CString("ui-param-zone-red"))
        zoneRedParam = param;
    else if (name == CString("ui-param-zone-yellow"))
        zoneYellowParam = param;
    else if (name == CString("ui-param-peaktime"))
        peakTimeParam = param;
    else
        CLevelMeterBase::performRegisterUIParam(param);
}

CError* CLevelMeter::updateParamState(CUIParam* param, int32_t first, int32_t count)
{
    if (CError* error = CLevelMeterBase::updateParamState(param, first, count))
        return ZUL_ERROR_PASS(error, fullName());
    if (param != peakTimeParam && param != zoneRedParam && param != zoneYellowParam)
        return nullptr;
    const double value = param->getValue(0, -1).components[0];
    if (param == peakTimeParam) {
        peakTime = value;
        return nullptr;
    }
    (param == zoneRedParam ? zoneRed : zoneYellow) = value;
    CError* error = updateZoneColors();
    invalidate();
    return ZUL_ERROR_PASS(error, fullName());
}

} // namespace zul
