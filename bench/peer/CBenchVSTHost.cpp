#include "CBenchVSTHost.h"

#include "VST/VSTOpcodes.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>

using namespace zul::vst;

namespace {

VstIntPtr ZUL_VSTCALL hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetCurrentProcessLevel:
        return kVstProcessLevelOffline;
    default:
        return 0;
    }
}

using EntryProc = AEffect* (*)(audioMasterCallback);

} // namespace

CBenchVSTHost::~CBenchVSTHost()
{
    if (m_effect) {
        if (m_started)
            dispatch(effMainsChanged, 0, 0);
        dispatch(effClose);
    }
    if (m_library)
        dlclose(m_library);
}

bool CBenchVSTHost::load(const std::string& path)
{
    m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        m_error = dlerror();
        return false;
    }
    auto entry = reinterpret_cast<EntryProc>(dlsym(m_library, "VSTPluginMain"));
    if (!entry)
        entry = reinterpret_cast<EntryProc>(dlsym(m_library, "main"));
    m_effect = entry ? entry(hostCallback) : nullptr;
    if (!m_effect || m_effect->magic != kEffectMagic || !(m_effect->flags & effFlagsCanReplacing)) {
        m_error = "no replacing VST 2.4 effect in " + path;
        m_effect = nullptr;
        return false;
    }
    dispatch(effOpen);
    return true;
}

VstIntPtr CBenchVSTHost::dispatch(int opcode, int index, VstIntPtr value, void* ptr, float opt) const
{
    return m_effect->dispatcher(m_effect, opcode, index, value, ptr, opt);
}

int CBenchVSTHost::findParam(const std::string& name) const
{
    for (int i = 0; i < m_effect->numParams; ++i) {
        char text[256] = {};
        dispatch(effGetParamName, i, 0, text);
        if (name == text)
            return i;
    }
    return -1;
}

std::string CBenchVSTHost::paramDisplay(int index) const
{
    char text[256] = {};
    dispatch(effGetParamDisplay, index, 0, text);
    return text;
}

double CBenchVSTHost::displayNumber(int index, float value) const
{
    m_effect->setParameter(m_effect, index, value);
    return std::strtod(paramDisplay(index).c_str(), nullptr);
}

bool CBenchVSTHost::setParamNumber(const std::string& name, double target)
{
    const int index = findParam(name);
    if (index < 0 || target < displayNumber(index, 0.0f) || target > displayNumber(index, 1.0f))
        return false;
    float low = 0.0f;
    float high = 1.0f;
    for (int step = 0; step < 40; ++step) {
        const float middle = 0.5f * (low + high);
        (displayNumber(index, middle) < target ? low : high) = middle;
    }
    m_effect->setParameter(m_effect, index, high);
    return true;
}

bool CBenchVSTHost::setParamChoice(const std::string& name, const std::string& text)
{
    const int index = findParam(name);
    constexpr int kSteps = 1000;
    for (int step = 0; index >= 0 && step <= kSteps; ++step) {
        m_effect->setParameter(m_effect, index, static_cast<float>(step) / kSteps);
        if (paramDisplay(index).compare(0, text.size(), text) == 0)
            return true;
    }
    return false;
}

void CBenchVSTHost::start(double sampleRate, int blockSize)
{
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    dispatch(effSetBlockSize, 0, blockSize);
    dispatch(effMainsChanged, 0, 1);
    dispatch(effStartProcess);
    m_started = true;
}

void CBenchVSTHost::process(float** inputs, float** outputs, int frames)
{
    m_effect->processReplacing(m_effect, inputs, outputs, frames);
}
