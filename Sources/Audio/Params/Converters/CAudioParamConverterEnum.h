#pragma once

#include "Audio/Params/Converters/CAudioParamConverterItemList.h"

namespace zul {

class CAttrValue;
class CClassInfo;

// Enumerations: the items come from the attribute "state-names", a
// ';'-separated list of "long name" or "long name|short name".
class CAudioParamConverterEnum : public CAudioParamConverterItemList {
public:
    static void declareMembers(CClassInfo* info);

    // Handler of "state-names": rebuilds both name lists.
    virtual CError* attrStateNames(CAttrValue& value);
    void setStateNames(const CString& text);

    // Short names of items written without one.
    static constexpr int kShortNameLength = 7;
};

} // namespace zul
