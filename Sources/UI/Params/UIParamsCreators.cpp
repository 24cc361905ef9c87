#include "UI/Params/UIParamsCreators.h"

#include "UI/Params/CParamBridgeAudio.h"
#include "UI/Params/CVizExchange.h"

namespace zul {

const CCreatorRecord kUIParamsCreators[] = {
    ZUL_CREATOR("ui:param-bridge", CParamBridgeAudio),
    ZUL_CREATOR("ui:viz-exchange", CVizExchange),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
