#include "UI/Controls/Values/ValuesCreators.h"

#include "UI/Controls/Values/CGroupLabel.h"
#include "UI/Controls/Values/CReadOut.h"
#include "UI/Controls/Values/CUIParamController.h"

namespace zul {

const CCreatorRecord kValuesCreators[] = {
    ZUL_CREATOR("ui:group-label", CGroupLabel),
    ZUL_CREATOR("ui:readout", CReadOut),
    ZUL_CREATOR("ui:ui-param-controller", CUIParamController),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
