#pragma once

#include "Core/CCheckedObject.h"
#include "Core/CStringList.h"

#include <cstdint>

namespace zul {

class CAudioPreset;
class CAudioPresetBank;
class CString;

// An editor object that follows a parameter registry and its presets through
// the interface client. The preset and bank passed in live only for the call.
class CAudioInterfaceRegistryListener : public CCheckedObject {
public:
    virtual ~CAudioInterfaceRegistryListener() = default;
    // Right after the registration went out (its first state has arrived).
    virtual void onRegistryAttached() = 0;
    virtual void onRegistryState(bool factoryBank, const CString& registryId, const CStringList& presetNames,
                                 int32_t currentIndex)
    {
        (void)factoryBank;
        (void)registryId;
        (void)presetNames;
        (void)currentIndex;
    }
    virtual void onPresetData(int32_t requestId, CAudioPreset& preset)
    {
        (void)requestId;
        (void)preset;
    }
    virtual void onBankData(int32_t requestId, CAudioPresetBank& bank)
    {
        (void)requestId;
        (void)bank;
    }
};

} // namespace zul
