#pragma once

#include "UI/Controls/Selectors/CSelector.h"
#include "Core/CSharedAttribute.h"
#include "Core/CStringList.h"

namespace zul {

// Tag ui:selector-palette: chooses a colour palette of "shared::pal" by
// name and keeps the choice in the shared attribute "shared-attribute".
class CSelectorPalette : public CSelector {
public:
    CSelectorPalette() = default;
    ~CSelectorPalette() override = default;

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* selectButton(int32_t index, bool byUser) override;
    virtual CError* attrPaletteName(CAttrValue& value);


    CStringList paletteNames;
    CTarget<CSharedAttribute*> sharedAttribute;
};

} // namespace zul
