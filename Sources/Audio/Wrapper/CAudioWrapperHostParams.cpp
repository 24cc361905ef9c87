#include "Audio/Wrapper/CAudioCCTable.h"
#include "Audio/Wrapper/CAudioExtParam.h"
#include "Audio/Wrapper/CAudioExtParamList.h"
#include "Audio/Wrapper/CAudioWrapper.h"

namespace zul {

void CAudioWrapper::bindHostParams()
{
    for (int32_t i = 0; i < extParamList->count(); ++i) {
        CAudioExtParam* param = extParamList->at(i);
        param->bindHost(this, i);
        addHostParamIndex(param->param(), param->group(), param->element(), i);
    }
}

// Control changes move the parameters the controller table names.
void CAudioWrapper::onMidiEvent(int32_t kind, int32_t, int32_t data1, int32_t data2, double time)
{
    constexpr int32_t kControlChange = 0xB;
    if (kind == kControlChange && ccTable)
        ccTable->applyController(data1, data2, time);
}

} // namespace zul
