#include "Core/CCoreCreators.h"

#include "Core/CAttrDoubler.h"
#include "Core/CObject.h"
#include "Core/CSharedAttribute.h"
#include "Core/CStdEventBridge.h"
#include "Core/CTimer.h"

namespace zul {

const CCreatorRecord kCoreCreators[] = {
    ZUL_CREATOR("core:attr-doubler", CAttrDoubler),
    ZUL_CREATOR("core:object", CObject),
    ZUL_CREATOR("core:shared-attribute", CSharedAttribute),
    ZUL_CREATOR("core:timer", CTimer),
    ZUL_CREATOR("ui:state-data", CObject),
    ZUL_CREATOR("ui:textview-p", CObject),
    ZUL_CREATOR("ui:ui-event-bridge", CStdEventBridge),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
