#include "UI/Controls/ControlsCreators.h"

#include "UI/Controls/CParamGroupController.h"

namespace zul {

const CCreatorRecord kControlsCreators[] = {
    ZUL_CREATOR("ui:param-group-controller", CParamGroupController),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
