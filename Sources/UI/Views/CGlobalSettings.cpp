#include "UI/Views/CGlobalSettings.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"

#include <cmath>

namespace zul {

namespace {

// A setting as text from the store: what does not convert reads as 0.
double globalSettingPrecision(CAttrValue& value)
{
    double setting = 0;
    if (!value.readDouble(setting))
        setting = 0;
    return CGlobalSettings::clampPrecision(setting);
}

bool globalSettingFlag(CAttrValue& value)
{
    bool flag = false;
    return value.readBool(flag) && flag;
}

} // namespace

void CGlobalSettings::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CGlobalSettings, "builtin-refresh", attrBuiltinRefresh);
    ZUL_ATTR_HANDLER(info, CGlobalSettings, "drag-precision", attrDragPrecision);
    ZUL_ATTR_HANDLER(info, CGlobalSettings, "mouse-wheel-precision", attrMouseWheelPrecision);
    ZUL_ATTR_HANDLER(info, CGlobalSettings, "oversampling-level", attrOversamplingLevel);
    ZUL_ATTR_HANDLER(info, CGlobalSettings, "radial-knob-mode", attrRadialKnobMode);
    ZUL_ATTR_HANDLER(info, CGlobalSettings, "shift-key-precision", attrShiftKeyPrecision);
    ZUL_ATTR_HANDLER(info, CGlobalSettings, "show-knob-labels", attrShowKnobLabels);
    ZUL_ATTR_HANDLER(info, CGlobalSettings, "show-virtual-keyboard", attrShowVirtualKeyboard);
    ZUL_ATTR_HANDLER(info, CGlobalSettings, "tablet-mode", attrTabletMode);
}

double CGlobalSettings::clampPrecision(double setting)
{
    if (std::isnan(setting))
        return 0;
    return setting < 0 ? 0 : (setting > 2 ? 2 : setting);
}

double CGlobalSettings::dragFactorOf(double setting)
{
    return std::exp(std::log(0.05) + setting * std::log(0.02));
}

double CGlobalSettings::wheelFactorOf(double setting)
{
    // The double just below 0.025: the factor at 1 is 0.2 times it.
    return std::exp(std::log(0.2) + setting * std::log(0.024999999999999998));
}

double CGlobalSettings::shiftFactorOf(double setting)
{
    return 1.0 / std::exp(std::log(1.5) + setting * std::log(6.666666666666667));
}

CError* CGlobalSettings::attrBuiltinRefresh(CAttrValue& value)
{
    m_builtinRefresh = globalSettingFlag(value);
    return nullptr;
}

CError* CGlobalSettings::attrDragPrecision(CAttrValue& value)
{
    m_dragFactor = dragFactorOf(globalSettingPrecision(value));
    return nullptr;
}

CError* CGlobalSettings::attrMouseWheelPrecision(CAttrValue& value)
{
    m_wheelFactor = wheelFactorOf(globalSettingPrecision(value));
    return nullptr;
}

CError* CGlobalSettings::attrOversamplingLevel(CAttrValue& value)
{
    int32_t level = 0;
    m_oversamplingLevel = value.readInt(level) ? level : 0;
    return nullptr;
}

CError* CGlobalSettings::attrRadialKnobMode(CAttrValue& value)
{
    m_radialKnobMode = globalSettingFlag(value);
    return nullptr;
}

CError* CGlobalSettings::attrShiftKeyPrecision(CAttrValue& value)
{
    m_shiftFactor = shiftFactorOf(globalSettingPrecision(value));
    return nullptr;
}

CError* CGlobalSettings::attrShowKnobLabels(CAttrValue& value)
{
    m_showKnobLabels = globalSettingFlag(value);
    return nullptr;
}

CError* CGlobalSettings::attrShowVirtualKeyboard(CAttrValue& value)
{
    m_showVirtualKeyboard = globalSettingFlag(value);
    return nullptr;
}

CError* CGlobalSettings::attrTabletMode(CAttrValue& value)
{
    m_tabletMode = globalSettingFlag(value);
    return nullptr;
}

} // namespace zul
