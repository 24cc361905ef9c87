#pragma once

#include "Core/CBridge.h"

namespace zul {

class CPresetManager;

// Attached to the shared bank item of its manager: every write of the item,
// by any editor of the process, posts "shared-banks-update" to the manager,
// which re-reads the item later on its own UI thread.
class CPresetManagerListBridge : public CApplicationDataBridge<CPresetManager> {
public:
    void onBridgeNotify(const CBridgeRecord* record) override;
};

} // namespace zul
