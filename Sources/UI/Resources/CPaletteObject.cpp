/*
 * Registers the "file" attribute, whose handler loads the palette.
 */
#include "UI/Resources/CPaletteObject.h"

#include "Core/CClassInfo.h"

namespace zul {

void CPaletteObject::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CPaletteObject, "file", attrFile);
}

} // namespace zul
