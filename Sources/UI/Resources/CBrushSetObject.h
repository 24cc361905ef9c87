#pragma once

#include "Graphics/CBrushSet.h"
#include "UI/Resources/CDataSetObject.h"

namespace zul {

class CClassInfo;

// Tag brushset: owns the brush set that its "file" names.
class CBrushSetObject : public CDataSetObject<CBrushSet> {
public:
    static void declareMembers(CClassInfo* info);

    CError* attrFile(CAttrValue& value) { return loadFile(value); }
};

} // namespace zul
