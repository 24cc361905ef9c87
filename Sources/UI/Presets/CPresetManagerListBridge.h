#pragma once

#include "UI/Params/CSharedBanksBridge.h"

namespace zul {

class CPresetManager;

// Attached to the shared bank item of its manager: every write of the item,
// by any editor of the process, posts "shared-banks-update" to the manager.
using CPresetManagerListBridge = CSharedBanksBridge<CPresetManager>;

} // namespace zul
