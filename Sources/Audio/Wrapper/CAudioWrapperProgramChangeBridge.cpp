#include "Audio/Wrapper/CAudioWrapperProgramChangeBridge.h"

#include "Core/CBridgeRecord.h"

namespace zul {

// A host layer may name itself by its own address rather than its wrapper
// part's (they differ when the wrapper is not its first base): both count.
void CAudioWrapper::CProgramChangeBridge::onBridgeNotify(const CBridgeRecord* record)
{
    if (!owner)
        return;
    if (record &&
        (record->sender == static_cast<const void*>(owner) || record->sender == dynamic_cast<const void*>(owner)))
        return;
    owner->updateDisplay();
}

} // namespace zul
