#include "Core/CCoreCreators.h"

#include "Core/CObject.h"

namespace zul {

const CCreatorRecord kCoreCreators[] = {
    ZUL_CREATOR("core:object", CObject),
    ZUL_CREATOR("ui:state-data", CObject),
    ZUL_CREATOR("ui:textview-p", CObject),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
