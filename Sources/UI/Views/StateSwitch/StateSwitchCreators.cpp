/*
 * Maps the tag ui:state-switch to CStateSwitch, in a table closed by an end record.
 */
#include "UI/Views/StateSwitch/StateSwitchCreators.h"

#include "UI/Views/StateSwitch/CStateSwitch.h"

namespace zul {

const CCreatorRecord kStateSwitchCreators[] = {
    ZUL_CREATOR("ui:state-switch", CStateSwitch),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
