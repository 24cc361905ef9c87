/*
 * Registers the "file" attribute, whose handler loads the brush set.
 */
#include "UI/Resources/CBrushSetObject.h"

#include "Core/CClassInfo.h"

namespace zul {

void CBrushSetObject::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CBrushSetObject, "file", attrFile);
}

} // namespace zul
