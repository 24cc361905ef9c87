#include "UI/Views/ViewsCreators.h"

#include "UI/Views/CGlobalSettings.h"
#include "UI/Views/CStyle.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowSharedData.h"

namespace zul {

const CCreatorRecord kViewsCreators[] = {
    ZUL_CREATOR("ui:global-settings", CGlobalSettings),
    ZUL_CREATOR("ui:knob-multichange-item", CView),
    ZUL_CREATOR("ui:style", CStyle),
    ZUL_CREATOR("ui:view", CView),
    ZUL_CREATOR("ui:window-shared-data", CWindowSharedData),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
