#pragma once

#include "Graphics/CPalette.h"
#include "UI/Resources/CDataSetObject.h"

namespace zul {

class CClassInfo;

// Tag palette: owns the palette that its "file" names.
class CPaletteObject : public CDataSetObject<CPalette> {
public:
    static void declareMembers(CClassInfo* info);

    CError* attrFile(CAttrValue& value) { return loadFile(value); }
};

} // namespace zul
