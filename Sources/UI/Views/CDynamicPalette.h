#pragma once

#include "Core/CObject.h"
#include "Graphics/CPalette.h"

namespace zul {

class CColor;

// Tag ui:dynamic-palette, found by root views at "ui.palette" when they name
// no palette of their own: the window-wide colours. Its own colours come
// first, then those of the base palette named by "palette" (a palette object
// at "pal." + name in the shared tree; a name that has none gives "Default",
// with a log line). Colours change in place and every change, of an own
// colour or of the base palette, raises "dynamic-palette-updated", so views
// holding colour pointers keep valid ones and know to resolve again.
class CDynamicPalette : public CObject {
public:
    static constexpr const char* kDefaultScheme = "Default";

    static void declareMembers(CClassInfo* info);

    CError* attrPalette(CAttrValue& value);

    // Own colours, then the base palette's; never null.
    const CColor* getColor(const CString& name, double position) const;
    const CColor* defaultColor() const;
    // Sets an own colour (an existing one in place) and tells the listeners.
    CError* setColor(const CString& name, const CColor& color);

private:
    const CPalette* findPalette(const CString& name) const;
    bool ownsName(const CString& name) const;

    CPalette m_own;
    const CPalette* m_base = nullptr;
};

} // namespace zul
