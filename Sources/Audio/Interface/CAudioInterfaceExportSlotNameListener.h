#pragma once

#include "Core/CBridge.h"

namespace zul {

class CAudioInterfaceBase;

// Follows the export-slot names of the visualisation collector and sends
// them to every client when they change.
class CAudioInterfaceExportSlotNameListener : public COwnedBridge<CAudioInterfaceBase> {
public:
    void onBridgeNotify(const CBridgeRecord* record) override;
};

} // namespace zul
