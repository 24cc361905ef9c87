/*
 * Passes a bridge notice on to the owner as an event, or drops it without one.
 */
#include "UI/Presets/CPresetManagerListBridge.h"

#include "Core/CAttrMap.h"
#include "UI/Presets/CPresetManager.h"

namespace zul {

void CPresetManagerListBridge::onBridgeNotify(const CBridgeRecord*)
{
    if (!owner)
        return;
    CAttrMap attrs;
    owner->runEventBridged(CString(), CString("shared-banks-update"), attrs);
}

} // namespace zul
