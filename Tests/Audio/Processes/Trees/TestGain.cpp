/*
 * A test process that scales its input by a gain, together with the definition that makes it and
 * the registration of its tag. The definition's init reads the attributes that newProcess hands to
 * a new process. In the process, prepare must have opened an output channel for each channel of
 * the main port before processBlock can emit chunks to them. The gain comes from the bound
 * parameter when there is one, otherwise from the definition.
 */
#include "TestGain.h"

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Processes/CAudioProcessPort.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"

#include <gtest/gtest.h>

namespace zul::test {

int32_t TestGainProcess::liveCount = 0;

TestGainProcess::TestGainProcess(double gain, bool failInit) : gain(gain), failInit(failInit)
{
    ++liveCount;
}

TestGainProcess::~TestGainProcess()
{
    --liveCount;
}

CError* TestGainProcess::init()
{
    if (failInit)
        return ZUL_ERROR(CString("test"), "@zulstr_Test_init_Failed The test process fails.");
    return nullptr;
}

void TestGainProcess::bindParams()
{
    bindParamByIndex(0, &gainView, &gainFlags);
    bindParamByIndex(1, &secondView, &secondFlags);
}

double TestGainProcess::currentGain() const
{
    // Read again at each step of processBlock, so one block can use several gains.
    return gainView ? getBoundParamValue(*gainView, gain) : gain;
}

void TestGainProcess::prepare()
{
    if (!inputChanged())
        return;
    // The rate and an empty channel list come first; the queues open once the new channels are in
    // place.
    setOutputSampleRate(inputSampleRate());
    clearOutputChannels();
    const CAudioProcessPort* port = mainPort();
    for (int32_t k = 0; k < port->channelCount; ++k)
        CError::logAndDelete(
            addOutputChannel(port->channels[k].channelId, port->channels[k].channelTag, maxInputLatency()));
    openOutputQueues();
}

void TestGainProcess::processBlock()
{
    CTRVEKContext& ctx = *context();
    while (prepareInputs()) {
        const int32_t n = stepCount();
        const CAudioProcessPort* port = mainPort();
        const CAudioProcessPort* second = findPort(1);
        const double g = currentGain();
        for (int32_t k = 0; k < port->channelCount; ++k) {
            // The size is in bytes, 8 for each double: 256 samples ask for 2048.
            const int32_t out = ctx.allocSlot(n * 8);
            const double* a = ctx.slotSamples(port->currentChunks[k]->handle);
            // Port 1 may be absent or narrower than the main port; a channel it lacks gets g * a
            // alone.
            const double* b =
                second && k < second->channelCount ? ctx.slotSamples(second->currentChunks[k]->handle) : nullptr;
            double* y = ctx.slotSamples(out);
            for (int32_t i = 0; i < n; ++i)
                y[i] = g * (a[i] + (b ? b[i] : 0.0));
            emitChunk(port->currentChunks[k]->channelId, out, n);
            ctx.releaseSlot(out);
        }
        // Counted per step and not per channel: 64 samples of stereo add 64.
        samplesProcessed += n;
        advanceTime(n);
        if (consumeInputs())
            return;
    }
}

CError* CTestGainDef::init()
{
    if (CError* error = CAudioProcessDefBase::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_gain = getAttrDouble("gain", 1.0);
    m_failInit = getAttrBool("fail-init", false);
    return nullptr;
}

CAudioProcessBase* CTestGainDef::newProcess()
{
    return new TestGainProcess(m_gain, m_failInit);
}

namespace {

const CCreatorRecord kTestCreators[] = {
    ZUL_CREATOR("test:gain", CTestGainDef),
    ZUL_CREATOR_TABLE_END,
};

} // namespace

void registerTestGain()
{
    static bool registered = false;
    if (!registered) {
        // Set before the attempt, so a failed registration is reported once and not repeated.
        registered = true;
        CError* error = CCreatorRegistry::registerTable(kTestCreators);
        EXPECT_EQ(error, nullptr);
        CError::logAndDelete(error);
    }
}

} // namespace zul::test
