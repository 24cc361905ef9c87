#include "UI/Views/CGlobalSettings.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"

#include <cmath>

namespace zul {

namespace {

double settingOf(CAttrValue& value)
{
    double setting = 0;
    if (!value.readDouble(setting))
        setting = 0;
    return setting;
}

bool flagOf(CAttrValue& value)
{
    bool flag = false;
    return value.readBool(flag) && flag;
}

} // namespace

void CGlobalSettings::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CGlobalSettings, "drag-precision", attrDragPrecision);
    ZUL_ATTR_HANDLER(info, CGlobalSettings, "mouse-wheel-precision", attrMouseWheelPrecision);
    ZUL_ATTR_HANDLER(info, CGlobalSettings, "radial-knob-mode", attrRadialKnobMode);
    ZUL_ATTR_HANDLER(info, CGlobalSettings, "shift-key-precision", attrShiftKeyPrecision);
    ZUL_ATTR_HANDLER(info, CGlobalSettings, "show-knob-labels", attrShowKnobLabels);
    ZUL_ATTR_HANDLER(info, CGlobalSettings, "tablet-mode", attrTabletMode);
}

double CGlobalSettings::dragFactorOf(double setting)
{
    return std::exp(std::log(0.05) + std::log(0.02) * setting);
}

double CGlobalSettings::wheelFactorOf(double setting)
{
    return std::exp(std::log(0.2) + std::log(0.025) * setting);
}

double CGlobalSettings::shiftFactorOf(double setting)
{
    return 1.0 / std::exp(std::log(1.5) + std::log(6.666666666666667) * setting);
}

CError* CGlobalSettings::attrDragPrecision(CAttrValue& value)
{
    m_dragPrecision = dragFactorOf(settingOf(value));
    return nullptr;
}

CError* CGlobalSettings::attrMouseWheelPrecision(CAttrValue& value)
{
    m_mouseWheelPrecision = wheelFactorOf(settingOf(value));
    return nullptr;
}

CError* CGlobalSettings::attrRadialKnobMode(CAttrValue& value)
{
    m_radialKnobMode = flagOf(value);
    return nullptr;
}

CError* CGlobalSettings::attrShiftKeyPrecision(CAttrValue& value)
{
    m_shiftKeyPrecision = shiftFactorOf(settingOf(value));
    return nullptr;
}

CError* CGlobalSettings::attrShowKnobLabels(CAttrValue& value)
{
    m_showKnobLabels = flagOf(value);
    return nullptr;
}

CError* CGlobalSettings::attrTabletMode(CAttrValue& value)
{
    m_tabletMode = flagOf(value);
    return nullptr;
}

} // namespace zul
