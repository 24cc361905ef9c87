/*
 * Maps the tag ui:history to the class CHistory, in a table closed by an end marker.
 */
#include "UI/Controls/History/HistoryCreators.h"

#include "UI/Controls/History/CHistory.h"

namespace zul {

const CCreatorRecord kHistoryCreators[] = {
    ZUL_CREATOR("ui:history", CHistory),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
