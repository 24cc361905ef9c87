#include "ProbeModule.h"

#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "ModuleTestSupport.h"

namespace zul::test {

std::vector<int32_t> ProbeModule::registeredKeys{0, 1, 2};
int32_t ProbeModule::constructed = 0;
int32_t ProbeModule::destroyed = 0;

void ProbeModule::regParams()
{
    for (size_t i = 0; i < registeredKeys.size() && i < size_t(kValues); ++i) {
        // A stale pointer shows whether registration overwrites what the slot held.
        values[i].view = reinterpret_cast<const CAudioProcessParamRef*>(this);
        registerParam(registeredKeys[i], values[i]);
    }
}

void ProbeModule::update()
{
    // Like every module, it keeps what it read: the old module of a crossfade goes on with its values.
    scale = paramValue(values[0], 1.0);
    const int32_t latency = int32_t(paramValue(values[1], 0.0));
    for (int32_t k = 0; k < channelCount(); ++k)
        output(k).latency = latencyAtAssignment() + latency;
    ++updates;
    if (isFullUpdate())
        ++fullUpdates;
    changedAtLastUpdate.clear();
    for (const CAudioModuleValue& value : values)
        changedAtLastUpdate.push_back(value.changed);
}

void ProbeModule::submitJobs(int32_t n)
{
    for (int32_t k = 0; k < channelCount(); ++k) {
        if (scale == 1.0)
            passInput(k);
        else
            context().runKernel2(CTRVEKSignalKernels::mulc, n, scale, newOutput(k, n), inputHandle(k));
    }
}

namespace {

const CCreatorRecord kProbeCreators[] = {
    ZUL_CREATOR("test:module-probe", ProbeDef),
    ZUL_CREATOR_TABLE_END,
};

} // namespace

void registerProbeModule()
{
    static bool registered = false;
    if (!registered) {
        registered = true;
        EXPECT_EQ(messageOf(CCreatorRegistry::registerTable(kProbeCreators)), "");
    }
}

} // namespace zul::test
