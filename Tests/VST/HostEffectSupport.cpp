#include "HostEffectSupport.h"

#include "Core/CObject.h"

#include <cstring>

namespace zul::vst_test {

std::vector<AutomateCall>& automateCalls()
{
    static std::vector<AutomateCall> calls;
    return calls;
}

VstIntPtr ZUL_VSTCALL automatingHostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                             void* ptr, float opt)
{
    if (opcode == audioMasterAutomate)
        automateCalls().push_back({index, opt});
    return fakeHostCallback(effect, opcode, index, value, ptr, opt);
}

void HostEffectTest::SetUp()
{
    VSTTest::SetUp();
    automateCalls().clear();
    startApplication();
    effect = CAudioWrapperVST::createEffect(&automatingHostCallback, nullptr);
    ASSERT_NE(effect, nullptr);
    object = effectObject(effect);
}

void HostEffectTest::TearDown()
{
    if (effect)
        closeEffect(effect);
    VSTTest::TearDown();
}

namespace {

// The definition of the tree that stands in for the parameter a host name
// belongs to, for the host parameters the tree leaves undefined.
const char* standInDefinition(const std::string& extName)
{
    auto has = [&extName](const char* part) { return extName.find(part) != std::string::npos; };
    if (has("Bypass"))
        return "shared::audio.modMain.modBypass.enable";
    if (has("Oversmp"))
        return "shared::audio.modMain.oversampling";
    if (has("Dynmod"))
        return "shared::audio.modMain.modTavelEQ.dynmode";
    if (has("OGain"))
        return "shared::audio.modMain.modOutGain.gain";
    if (has("Freq"))
        return "shared::audio.modMain.modTavelEQ.eq-params.freq";
    if (has("BW"))
        return "shared::audio.modMain.modTavelEQ.eq-params.bw";
    if (has("Gain"))
        return "shared::audio.modMain.modTavelEQ.eq-params.gain";
    if (has("Dyn"))
        return "shared::audio.modMain.modTavelEQ.eq-params.dyn";
    return "shared::audio.modMain.modTavelEQ.eq-params.mode";
}

} // namespace

void HostEffectTest::defineHostParams()
{
    for (int i = 0; i < object->extParamList->count(); ++i) {
        CAudioExtParam* param = hostParam(i);
        if (param->param()->isDefined())
            continue;
        CAudioParamDef* def = nullptr;
        ASSERT_EQ(firstLine(object->root->findObjectChecked(def, CString(standInDefinition(text(param->extName()))))),
                  "");
        param->param()->define(def->info(), nullptr, nullptr);
    }
    automateCalls().clear();
}

std::string HostEffectTest::textOf(VstInt32 opcode, VstInt32 index)
{
    char buffer[256];
    std::memset(buffer, 'x', sizeof(buffer));
    buffer[sizeof(buffer) - 1] = 0;
    dispatch(opcode, index, 0, buffer);
    return buffer;
}

std::vector<float> HostEffectTest::hostValues()
{
    std::vector<float> values;
    for (int i = 0; i < effect->numParams; ++i)
        values.push_back(effect->getParameter(effect, i));
    return values;
}

int HostEffectTest::indexOf(const char* extName)
{
    for (int i = 0; i < object->extParamList->count(); ++i)
        if (hostParam(i)->extName() == extName)
            return i;
    ADD_FAILURE() << "no host parameter " << extName;
    return -1;
}

std::vector<uint8_t> HostEffectTest::chunk(bool isPreset)
{
    void* data = nullptr;
    const VstIntPtr size = dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
    if (size <= 0 || !data)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

VstIntPtr HostEffectTest::setChunk(std::vector<uint8_t> bytes, bool isPreset)
{
    return dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<VstIntPtr>(bytes.size()),
                    bytes.empty() ? nullptr : bytes.data());
}

} // namespace zul::vst_test
