/*
 * Checks the values an audio environment starts with, the seeds it hands out, and that an
 * instance's processing context points to the instance's own environment.
 */
#include "Audio/Params/CAudioEnv.h"
#include "VSTTestSupport.h"

namespace zul::vst_test {
namespace {

TEST(AudioEnv, AFreshEnvironmentIsInactiveAt44100WithoutVizRateAndLogsIt)
{
    LogLines log;
    CAudioEnv env;
    EXPECT_EQ(env.init(), nullptr);
    EXPECT_FALSE(env.active);
    EXPECT_EQ(env.sampleRate, 44100.0);
    EXPECT_EQ(env.blockSize, 512);
    EXPECT_EQ(env.latency, 0);
    EXPECT_EQ(env.processTime, 0.0);
    EXPECT_EQ(env.vizFps, 0.0);
    // The whole log is compared, so one more line fails the test; the missing attribute is logged
    // without making init fail.
    EXPECT_EQ(log.lines, std::vector<std::string>{"attr not found: viz-fps (double)"});
}

TEST(AudioEnv, NoiseSeedsFollowOneAnother)
{
    // The seed counter is static and may have moved already, so only the step is checked.
    const uint32_t first = CAudioEnv::takeNoiseSeed();
    EXPECT_EQ(CAudioEnv::takeNoiseSeed(), first + 1);
}

TEST_F(VSTTest, TheInstancesEnvironmentTakesTheVizRate)
{
    startApplication();
    AEffect* effect = create();
    ASSERT_NE(effect, nullptr);
    CAudioWrapperVST* object = effectObject(effect);
    EXPECT_EQ(object->env->vizFps, 30.0);
    EXPECT_EQ(object->processContext.audioEnv, object->env);
    EXPECT_EQ(object->processContext.collector, object->collector);
    EXPECT_EQ(object->processContext.context, object->kernelEngine);
    closeEffect(effect);
}

} // namespace
} // namespace zul::vst_test
