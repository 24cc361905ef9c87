/*
 * Maps each "ui:" tag of the parameter interface to the class registered for it, in one constant
 * table closed by an end record.
 */
#include "UI/Params/UIParamsCreators.h"

#include "UI/Params/CControlArray.h"
#include "UI/Params/CDynListAudioExportSlots.h"
#include "UI/Params/CDynListValueList.h"
#include "UI/Params/CMinMax.h"
#include "UI/Params/CParamBridgeAudio.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/CUIParamConverter.h"
#include "UI/Params/CValueList.h"
#include "UI/Params/CVizExchange.h"

namespace zul {

// New records go above ZUL_CREATOR_TABLE_END, which closes the table. Each tag should appear once,
// so that it names a single class.
const CCreatorRecord kUIParamsCreators[] = {
    ZUL_CREATOR("ui:control-array", CControlArray),
    ZUL_CREATOR("ui:dynlist-audio-export-slots", CDynListAudioExportSlots),
    ZUL_CREATOR("ui:dynlist-value-list", CDynListValueList),
    ZUL_CREATOR("ui:min-max", CMinMax),
    ZUL_CREATOR("ui:param-bridge", CParamBridgeAudio),
    ZUL_CREATOR("ui:ui-param", CUIParam),
    ZUL_CREATOR("ui:ui-param-converter", CUIParamConverter),
    ZUL_CREATOR("ui:value-list-manual", CValueList),
    ZUL_CREATOR("ui:viz-exchange", CVizExchange),
    ZUL_CREATOR_TABLE_END,
};

} // namespace zul
