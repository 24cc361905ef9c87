#include "UI/Controls/Response/ResponseCreators.h"

#include "UI/Controls/Response/CEQAreas.h"
#include "UI/Controls/Response/CFilterResponse.h"

namespace zul {

const CCreatorRecord kResponseCreators[] = {
    ZUL_CREATOR("ui:eqareas", CEQAreas),
    ZUL_CREATOR("ui:filter-response", CFilterResponse),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
