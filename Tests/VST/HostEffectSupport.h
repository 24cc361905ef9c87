#pragma once

// An effect of the product driven through its record as a host drives it,
// with the audio parameters that its host parameters name defined from the
// shared tree's band-filter definitions (frequency, gain, bandwidth and the
// filter-type selector), so that every host parameter has a value to show.

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamDef.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Wrapper/CAudioExtParam.h"
#include "Audio/Wrapper/CAudioExtParamList.h"
#include "VSTTestSupport.h"

#include <string>
#include <vector>

namespace zul::vst_test {

// What the host was told through audioMasterAutomate, in order.
struct AutomateCall {
    VstInt32 index;
    float value;
};
std::vector<AutomateCall>& automateCalls();
VstIntPtr ZUL_VSTCALL automatingHostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                             void* ptr, float opt);

class HostEffectTest : public VSTTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Gives every host parameter's audio parameter a definition.
    void defineHostParams();
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    // A text the effect writes for (opcode, index).
    std::string textOf(VstInt32 opcode, VstInt32 index = 0);
    // Every host parameter's value as the host reads it.
    std::vector<float> hostValues();
    CAudioExtParam* hostParam(int index) { return object->extParamList->at(index); }
    int indexOf(const char* extName);
    // The chunk the host gets, copied.
    std::vector<uint8_t> chunk(bool isPreset);
    VstIntPtr setChunk(std::vector<uint8_t> bytes, bool isPreset);

    AEffect* effect = nullptr;
    CAudioWrapperVST* object = nullptr;
};

} // namespace zul::vst_test
