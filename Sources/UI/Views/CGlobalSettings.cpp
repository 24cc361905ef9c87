/*
 * Converts settings attributes once, when they are set, into the fields that drags and text views
 * read. A value that cannot be read gives the default and no error, replacing what was set before.
 */
#include "UI/Views/CGlobalSettings.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"

#include <cmath>

namespace zul {

void CGlobalSettings::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CGlobalSettings, "shift-key-precision", attrShiftKeyPrecision);
    ZUL_ATTR_HANDLER(info, CGlobalSettings, "tablet-mode", attrTabletMode);
    ZUL_ATTR_HANDLER(info, CGlobalSettings, "show-virtual-keyboard", attrShowVirtualKeyboard);
}

// The setting moves the factor exponentially: 0 gives about 0.667, 0.5 about 0.258 and 1 gives
// 0.1.
double CGlobalSettings::shiftFactorOf(double setting)
{
    return 1.0 / std::exp(std::log(1.5) + std::log(6.666666666666667) * setting);
}

CError* CGlobalSettings::attrShiftKeyPrecision(CAttrValue& value)
{
    double setting = 0;
    if (!value.readDouble(setting))
        setting = 0;
    m_shiftKeyPrecision = shiftFactorOf(setting);
    return nullptr;
}

CError* CGlobalSettings::attrTabletMode(CAttrValue& value)
{
    bool tablet = false;
    // Both parts are needed: a failed read means false, whatever it left in the variable.
    m_tabletMode = value.readBool(tablet) && tablet;
    return nullptr;
}

CError* CGlobalSettings::attrShowVirtualKeyboard(CAttrValue& value)
{
    bool shown = false;
    m_showVirtualKeyboard = value.readBool(shown) && shown;
    return nullptr;
}

} // namespace zul
