#pragma once

#include "UI/Controls/Selectors/CSelector.h"
#include "Core/CSharedAttribute.h"

namespace zul {

// Tag ui:selector-shared-attr: chooses a number, the button index plus
// "value-incr", kept in the shared attribute "shared-attribute".
class CSelectorSharedAttr : public CSelector {
public:
    CSelectorSharedAttr() = default;
    ~CSelectorSharedAttr() override = default;

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* selectButton(int32_t index, bool byUser) override;
    virtual CError* attrValue(CAttrValue& value);


    CTarget<CSharedAttribute*> sharedAttribute;
    int32_t valueIncrement = 0;
};

} // namespace zul
