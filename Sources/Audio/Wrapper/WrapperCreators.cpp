#include "Audio/Wrapper/WrapperCreators.h"

#include "Audio/Wrapper/CAudioCCTable.h"
#include "Audio/Wrapper/CAudioExtParam.h"
#include "Audio/Wrapper/CAudioExtParamList.h"
#include "Core/CObject.h"

namespace zul {

const CCreatorRecord kWrapperCreators[] = {
    // The MIDI controller table of an instance.
    ZUL_CREATOR("audio:cctable", CAudioCCTable),
    // Host parameters.
    ZUL_CREATOR("audio:ext-param", CAudioExtParam),
    ZUL_CREATOR("audio:ext-param-list", CAudioExtParamList),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
