#pragma once

#include "Audio/Wrapper/CAudioWrapper.h"
#include "Core/CBridge.h"

namespace zul {

// Tells the host to read the program display again when the master
// registry's current preset, a preset name or the bank changes; changes the
// wrapper made itself (the host asked for them) are not echoed. The registry
// notifies after releasing its locks, on the changing thread.
class CAudioWrapper::CProgramChangeBridge : public COwnedBridge<CAudioWrapper> {
public:
    void onBridgeNotify(const CBridgeRecord* record) override;
};

} // namespace zul
