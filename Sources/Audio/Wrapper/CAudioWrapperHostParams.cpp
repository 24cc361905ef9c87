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

// The host's MIDI is accepted and not used: the controller table names
// parameters but moves none of them.
void CAudioWrapper::onMidiEvent(int32_t, int32_t, int32_t, int32_t, double) {}

} // namespace zul
