#include "Audio/Wrapper/CAudioWrapperProgramChangeBridge.h"

#include "Core/CBridgeRecord.h"

namespace zul {

void CAudioWrapper::CProgramChangeBridge::onBridgeNotify(const CBridgeRecord* record)
{
    if (!owner || (record && record->sender == static_cast<const void*>(owner)))
        return;
    owner->updateDisplay();
}

} // namespace zul
