#pragma once

#include "Core/CSharedAttribute.h"
#include "Core/CStringList.h"
#include "UI/Controls/Selectors/CSelector.h"

namespace zul {

// Tag ui:selector-palette: one button per colour palette of "shared::pal",
// coloured "PalIcon" + the palette's name; keeps the chosen palette's name
// in the shared attribute "shared-attribute" and shows the palette named by
// "palette-name".
class CSelectorPalette : public CSelector {
public:
    CSelectorPalette() = default;
    ~CSelectorPalette() override = default;

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* initChilds() override;
    CError* selectButton(int32_t index, bool commit) override;
    virtual CError* attrPaletteName(CAttrValue& value);

    // The names of "shared::pal"'s children, read once at initChilds.
    CStringList paletteNames;
    CTarget<CSharedAttribute*> sharedAttribute;
};

} // namespace zul
