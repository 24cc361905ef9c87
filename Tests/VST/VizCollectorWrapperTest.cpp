/*
 * Checks how an effect's visualization collector follows subscriptions, processing and suspension.
 * The fixture starts the application, creates an effect on the fake host and switches it on after
 * setting sample rate and block size. The test then changes subscriptions, runs blocks and reads
 * the outcome from the item's enable parameter and the bytes the collector hands out.
 */
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Viz/CAudioVizDataMeter.h"
#include "Audio/VizCollector/CAudioVizCollector.h"
#include "Core/CError.h"
#include "Core/CMemoryWriteBuffer.h"
#include "VSTTestSupport.h"

#include <vector>

namespace zul::vst_test {

namespace {

// The product's instance drives its collector: subscriptions switch at the
// next process call, and suspending discards what was pending.
class VizCollectorWrapperTest : public VSTTest {
protected:
    void SetUp() override
    {
        VSTTest::SetUp();
        startApplication();
        effect = create();
        ASSERT_NE(effect, nullptr);
        object = effectObject(effect);
        ASSERT_NE(object->vizCollector, nullptr);
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        effect->dispatcher(effect, effSetBlockSize, 0, 512, nullptr, 0.0f);
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    }
    void TearDown() override
    {
        // The effect closes while the application it runs in is still up; the check covers a SetUp
        // that failed before creating it.
        if (effect)
            closeEffect(effect);
        VSTTest::TearDown();
    }
    void processOneBlock()
    {
        // Value-initialized vectors make this a silent block, and its 64 frames stay within the
        // announced 512.
        std::vector<float> in[2] = {std::vector<float>(64), std::vector<float>(64)};
        std::vector<float> out[2] = {std::vector<float>(64), std::vector<float>(64)};
        float* ins[2] = {in[0].data(), in[1].data()};
        float* outs[2] = {out[0].data(), out[1].data()};
        effect->processReplacing(effect, ins, outs, 64);
    }
    double enable(const char* item)
    {
        CAudioParam* p = object->collector->getParam(CString((std::string(item) + "-enable").c_str()));
        // -1.0 stands for a parameter not defined yet, apart from 0.0 for off and 1.0 for on.
        return p->isDefined() ? p->current().value(0, 0) : -1.0;
    }
    int32_t takenBytes()
    {
        CMemoryWriteBuffer out;
        CError* error = object->vizCollector->takePendingData(out, 0);
        EXPECT_EQ(error, nullptr);
        delete error;
        return out.size();
    }

    AEffect* effect = nullptr;
    CAudioWrapperVST* object = nullptr;
};

TEST_F(VizCollectorWrapperTest, SubscriptionsSwitchAtTheNextProcessCallAndSuspendDiscards)
{
    CAudioVizCollector& viz = *object->vizCollector;
    CAudioVizNamedItem* item = viz.getItem(CString("probe"));
    viz.addSubscription(item, 0);
    // Subscribing alone does not even define the parameter; the process call below does.
    EXPECT_EQ(enable("probe"), -1.0);
    processOneBlock();
    EXPECT_EQ(enable("probe"), 1.0);
    EXPECT_TRUE(viz.hasExportSlots());

    viz.addClient(0);
    viz.postData(item, new CAudioVizDataMeter);
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(takenBytes(), 12);

    viz.removeSubscription(item, 0);
    // Processing has to be switched on again before a block can carry the removal to the
    // parameter.
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    processOneBlock();
    // 0.0 rather than -1.0: the parameter stays defined after its subscription is gone.
    EXPECT_EQ(enable("probe"), 0.0);
}

} // namespace

} // namespace zul::vst_test
