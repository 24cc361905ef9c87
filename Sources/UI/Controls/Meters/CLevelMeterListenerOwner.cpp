/*
 * Reads the settings shared by an owner's listeners, then numbers and attaches its listener
 * children, which may call back into the owner at once.
 */
#include "UI/Controls/Meters/CLevelMeterListenerOwner.h"

#include "Core/CError.h"
#include "Core/CObject.h"
#include "UI/Controls/Meters/CLevelMeterListener.h"
#include "UI/Params/CValueList.h"

namespace zul {

namespace {

// The mode a "combo-mode" text names exactly, or -1.
int32_t comboModeOf(const CString& text)
{
    // The order must match ComboMode, as the index found is stored as the mode: "avg" gives 3,
    // which is kAvg.
    static const char* const kNames[] = {"sum", "max", "min", "avg", "rms"};
    for (int32_t mode = 0; mode < 5; ++mode) {
        if (text == CString(kNames[mode]))
            return mode;
    }
    return -1;
}

} // namespace

CLevelMeterListenerOwner::~CLevelMeterListenerOwner() = default;

CError* CLevelMeterListenerOwner::initListeners(CObject& owning)
{
    layoutChanged = true;
    const int32_t mode = comboModeOf(owning.getAttrStringCopy(CString("combo-mode")));
    if (mode < 0)
        return ZUL_ERROR(owning.fullName(), "@zulstr_CLevelMeterBase_init_InvalidComboMode Invalid combo mode.");
    comboMode = mode;
    CValueList* channelList = nullptr;
    if (owning.getAttrBool(CString("use-channel-routing"), false)) {
        if (CError* error = owning.findObjectByAttr(channelList, CString("audio-channels-list"), false))
            return ZUL_ERROR_PASS(error, owning.fullName());
    }
    // Children of other types are skipped without using up an index.
    for (int i = 0; i < owning.childCount(); ++i) {
        auto* listener = dynamic_cast<CLevelMeterListener*>(owning.childAt(i));
        if (!listener)
            continue;
        // Added before attach, because attach may clear the listener's data and so notify the
        // owner under this index.
        listeners.add(listener);
        listener->attach(int32_t(listeners.count() - 1), channelList);
    }
    return nullptr;
}

} // namespace zul
