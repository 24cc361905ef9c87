/*
 * Reads and writes the stored scale through the application's local data, and formats a scale as
 * the short text kept there.
 */
#include "UIScaleItem.h"

#include "Core/CLocalData.h"
#include "Core/CString.h"

#include <cstdio>

namespace testhost {

std::string uiScaleItem()
{
    const zul::CString text = zul::CLocalData::instance().readStringItem(zul::CString("ui-scale"), zul::CString("1.0"));
    // Wide text is answered with the default, since the result holds 8-bit characters.
    return text.isWide() ? "1.0" : text.chars8();
}

bool setUIScaleItem(const std::string& text)
{
    return zul::CLocalData::instance().writeStringItem(zul::CString("ui-scale"), zul::CString(text.c_str()), nullptr);
}

std::string storedLocalItem(const char* name, const char* defaultText)
{
    zul::CLocalData store;
    const zul::CString text = store.readStringItem(zul::CString(name), zul::CString(defaultText));
    return text.isWide() ? "" : text.chars8();
}

std::string scaleText(double scale)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%.2f", scale);
    std::string result = text;
    // Stopping at three characters keeps one decimal: 1.50 becomes 1.5 and 1.00 becomes 1.0.
    while (result.size() > 3 && result.back() == '0')
        result.pop_back();
    return result;
}

} // namespace testhost
