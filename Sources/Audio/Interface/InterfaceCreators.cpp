#include "Audio/Interface/InterfaceCreators.h"

#include "Audio/Interface/CAudioInterfaceBase.h"
#include "Core/CObject.h"

namespace zul {

const CCreatorRecord kInterfaceCreators[] = {
    ZUL_CREATOR("audio:interface-base", CAudioInterfaceBase),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
