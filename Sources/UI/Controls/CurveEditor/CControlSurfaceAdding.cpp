// Adding points and changing their filter type; the conversion between
// positions on the editor and parameter values; holding the layers'
// notifications during a gesture.

#include "UI/Controls/CurveEditor/CControlSurfaceBase.h"

#include "Core/CError.h"
#include "Core/ParamRounding.h"
#include "UI/Params/CMinMax.h"
#include "UI/Params/CUIParam.h"

#include <cmath>

namespace zul {

namespace {

constexpr double kEpsilon = 2.220446049250313e-16;

// A logarithmic mapping needs positive ends; anything else maps to 0 instead
// of a NaN that would reach pixel and key roundings.
bool isLogSafe(double a, double b)
{
    return a > 0 && b > 0 && std::isfinite(a) && std::isfinite(b);
}

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

double CControlSurfaceBase::convertAxisValue(uint8_t axis, int32_t index, double value, bool toParam)
{
    if (isSimpleXYMode && isSimpleXYIgnoreMinMax)
        return value;
    const CSLayer* layer = layerAt(index);
    if (!layer)
        return value;
    CUIParam* param = layer->param(CSLayer::kXY);
    int32_t component = axis == 1 ? 1 : 0;
    if (!param) {
        param = layer->param(axis == 1 ? CSLayer::kY : CSLayer::kX);
        component = 0;
    }
    const CMinMax* range = axis == 1 ? layer->minMaxY : layer->minMaxX;
    if (!param || !range)
        return value;
    const double lo = param->getDisplayNumber(0.0, component);
    const double hi = param->getDisplayNumber(1.0, component);
    const double min = range->minimum();
    const double max = range->maximum();
    double power = range->scalePower();
    if (std::fabs(power - 1.0) <= kEpsilon)
        power = 1.0;
    if (toParam) {
        if (power != 1.0)
            value = std::pow(value, 1.0 / power);
        if (!range->isLog())
            return finiteOrZero((min + value * (max - min) - lo) / (hi - lo));
        if (std::fabs(lo) <= kEpsilon || !isLogSafe(lo, hi) || !isLogSafe(min, max))
            return 0.0;
        const double display = std::exp(std::log(min) + value * std::log(max / min));
        return finiteOrZero((std::log(display) - std::log(lo)) / std::log(hi / lo));
    }
    double t = 0.0;
    if (!range->isLog()) {
        const double display = lo + value * (hi - lo);
        t = (display - min) / (max - min);
    } else if (std::fabs(min) > kEpsilon && isLogSafe(lo, hi) && isLogSafe(min, max)) {
        const double display = std::exp(std::log(lo) + value * std::log(hi / lo));
        t = (std::log(display) - std::log(min)) / std::log(max / min);
    }
    t = finiteOrZero(t);
    if (power == 1.0)
        return t;
    return t >= 0 ? finiteOrZero(std::pow(t, power)) : 0.0;
}

double CControlSurfaceBase::getAutoFilterType(int32_t index, double value)
{
    const CSLayer* layer = layerAt(index);
    if (!layer)
        return 0.0;
    CUIParam* param = layer->param(isSimpleXYMode ? CSLayer::kXY : CSLayer::kX);
    if (!param)
        return 0.0;
    const int32_t frequency = roundToInt32(param->getDisplayNumber(value, 0));
    for (const CSAutoBandType* range : autoBandTypes)
        if (range->from <= frequency && frequency <= range->to)
            return range->type;
    return 0.0;
}

CError* CControlSurfaceBase::addPoint(int32_t, double, double, bool, int32_t)
{
    lastAddedPoint = CSPointRef();
    return nullptr;
}

void CControlSurfaceBase::toggleFilter(const CSPointRef&, bool) {}

CError* CControlSurfaceBase::openFilterTypePopup(double, double)
{
    return nullptr;
}

void CControlSurfaceBase::resetPointAt(double, double, bool) {}

void CControlSurfaceBase::holdLayerParams() {}

CError* CControlSurfaceBase::startUnholdTimer()
{
    return nullptr;
}

CError* CControlSurfaceBase::unholdLayerParams()
{
    return nullptr;
}

} // namespace zul
