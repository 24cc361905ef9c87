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
    if (drawsOtherItems())
        invalidate();
    return error;
}

bool CLevelMeter::drawsOtherItems()
{
    // A pending layout or an unusable one is for the next draw to sort out.
    if (layoutChanged || !minMax || !rangeValid || extraPixel.isEmpty() || lampWidth == 0 || lampHeight == 0)
        return true;
    drawnItems = drawItems;
    buildDrawList();
    if (drawnItems.count() != drawItems.count())
        return true;
    for (int32_t i = 0; i < drawItems.count(); ++i)
        if (!(drawItems[i] == drawnItems[i]))
            return true;
    return false;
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
