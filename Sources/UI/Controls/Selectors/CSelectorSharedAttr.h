#pragma once

#include "Core/CSharedAttribute.h"
#include "UI/Controls/Selectors/CSelector.h"

namespace zul {

// Tag ui:selector-shared-attr: chooses a number, the button index plus
// "value-incr", kept as decimal text in the shared attribute
// "shared-attribute"; shows the button of "value" - "value-incr".
class CSelectorSharedAttr : public CSelector {
public:
    CSelectorSharedAttr() = default;
    ~CSelectorSharedAttr() override = default;

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* initChilds() override;
    CError* selectButton(int32_t index, bool commit) override;
    virtual CError* attrValue(CAttrValue& value);

    CTarget<CSharedAttribute*> sharedAttribute;
    int32_t valueIncrement = 0;
};

} // namespace zul
