/*
 * Maps each tag of the view library to the class created for it, in a table closed by an end
 * record.
 */
#include "UI/Views/ViewsCreators.h"

#include "UI/Views/CDynamicPalette.h"
#include "UI/Views/CGlobalSettings.h"
#include "UI/Views/CStyle.h"
#include "UI/Views/CView.h"
#include "UI/Views/CViewColorSlot.h"
#include "UI/Views/CViewCommand.h"
#include "UI/Views/CViewState.h"
#include "UI/Views/CWindowCloser.h"
#include "UI/Views/CWindowOpener.h"
#include "UI/Views/CWindowSharedData.h"

namespace zul {

// ui:knob-multichange-item creates a plain CView, just as ui:view does. The records written out in
// braces pair their class's own create function with CObject::declareMembers, so they declare the
// members of CObject.
const CCreatorRecord kViewsCreators[] = {
    ZUL_CREATOR("ui:dynamic-palette", CDynamicPalette),
    ZUL_CREATOR("ui:global-settings", CGlobalSettings),
    ZUL_CREATOR("ui:knob-multichange-item", CView),
    ZUL_CREATOR("ui:style", CStyle),
    ZUL_CREATOR("ui:view", CView),
    {"ui:view-color-slot", &createObjectOf<CViewColorSlot>, &CObject::declareMembers},
    {"ui:view-command", &createObjectOf<CViewCommand>, &CObject::declareMembers},
    {"ui:view-state", &createObjectOf<CViewState>, &CObject::declareMembers},
    ZUL_CREATOR("ui:window-closer", CWindowCloser),
    ZUL_CREATOR("ui:window-opener", CWindowOpener),
    ZUL_CREATOR("ui:window-shared-data", CWindowSharedData),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
