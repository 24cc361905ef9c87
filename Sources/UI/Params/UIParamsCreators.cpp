#include "UI/Params/UIParamsCreators.h"

#include "UI/Params/CDynListValueList.h"
#include "UI/Params/CParamBridgeAudio.h"
#include "UI/Params/CValueList.h"
#include "UI/Params/CVizExchange.h"

namespace zul {

const CCreatorRecord kUIParamsCreators[] = {
    ZUL_CREATOR("ui:dynlist-value-list", CDynListValueList),
    ZUL_CREATOR("ui:param-bridge", CParamBridgeAudio),
    ZUL_CREATOR("ui:value-list-manual", CValueList),
    ZUL_CREATOR("ui:viz-exchange", CVizExchange),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
