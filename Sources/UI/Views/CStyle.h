#pragma once

#include "Core/CObject.h"
#include "Core/CTarget.h"

namespace zul {

class CWindowSharedData;

// Tag ui:style, the object "ui.style": turns the four look settings
// ("ui-flat-panels", "ui-shadows", "ui-spotlight", "ui-textures", each a
// live reference to a global setting) into the attributes views draw with
// (image set, colours, opacities), which views take by reference. Any change
// of a setting recomputes them all and redraws every open window.
class CStyle : public CObject {
public:
    static void declareMembers(CClassInfo* info);

    CError* init() override;

    CError* attrUiFlatPanels(CAttrValue& value);
    CError* attrUiShadows(CAttrValue& value);
    CError* attrUiSpotlight(CAttrValue& value);
    CError* attrUiTextures(CAttrValue& value);

    CError* applyStyle();

private:
    CError* setDerivedAttributes(bool flat, bool shadows, bool spotlight, bool textures);
    void redrawWindows();

    CTarget<CWindowSharedData*> m_windowSharedData;
};

} // namespace zul
