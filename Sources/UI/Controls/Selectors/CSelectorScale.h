#pragma once

#include "UI/Controls/Selectors/CSelector.h"
#include "Core/CSharedAttribute.h"

namespace zul {

// Tag ui:selector-scale: chooses a percentage from its buttons' titles and
// keeps it, divided by 100, in the shared attribute "shared-attribute".
class CSelectorScale : public CSelector {
public:
    CSelectorScale() = default;
    ~CSelectorScale() override = default;

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* selectButton(int32_t index, bool byUser) override;
    virtual CError* attrScale(CAttrValue& value);


    CTarget<CSharedAttribute*> sharedAttribute;
};

} // namespace zul
