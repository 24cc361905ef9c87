/*
 * Pairs each response graph tag with the class to create for it, in one table for the creator
 * registry.
 */
#include "UI/Controls/Response/ResponseCreators.h"

#include "UI/Controls/Response/CEQAreas.h"
#include "UI/Controls/Response/CFilterResponse.h"
#include "UI/Controls/Response/CGraph.h"
#include "UI/Controls/Response/CGraphLogLines.h"
#include "UI/Controls/Response/CGraphSampleRate.h"

namespace zul {

// The header's extern declaration gives this const array external linkage.
const CCreatorRecord kResponseCreators[] = {
    ZUL_CREATOR("ui:eqareas", CEQAreas),
    ZUL_CREATOR("ui:filter-response", CFilterResponse),
    ZUL_CREATOR("ui:graph", CGraph),
    ZUL_CREATOR("ui:graph-log-lines", CGraphLogLines),
    ZUL_CREATOR("ui:graph-sample-rate", CGraphSampleRate),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
