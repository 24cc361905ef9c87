#include "UI/Views/ViewsCreators.h"

#include "UI/Views/CView.h"
#include "UI/Views/CWindowCloser.h"
#include "UI/Views/CWindowSharedData.h"

namespace zul {

const CCreatorRecord kViewsCreators[] = {
    ZUL_CREATOR("ui:knob-multichange-item", CView),
    ZUL_CREATOR("ui:view", CView),
    ZUL_CREATOR("ui:window-closer", CWindowCloser),
    ZUL_CREATOR("ui:window-shared-data", CWindowSharedData),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
