// The product's editor on a real instance with audio playing: once warm, the
// audio blocks take no memory block, from the framework's pools or from the
// heap, while the editor listens to the meters and the spectrum.
#ifndef _WIN32

#include "EqFrameEditorSupport.h"

#include "Core/BlocksTaken.h"
#include "Platform/CWindowSystem.h"
#include "Platform/Posix/CStandInTimerDriver.h"
#include "VST/VSTOpcodes.h"

#include <cmath>
#include <vector>

namespace zul::vst_test {
namespace {

class EditorSteadyBlocks : public EqFrameEditor {
protected:
    void SetUp() override
    {
        EqFrameEditor::SetUp();
        ASSERT_TRUE(open());
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        effect->dispatcher(effect, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
        for (auto* channel : {&in, &out[0], &out[1]})
            channel->assign(kBlock, 0.0f);
    }
    void TearDown() override
    {
        if (effect)
            effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
        EqFrameEditor::TearDown();
    }
    // The audio of one 25 ms render tick: a sine with a little noise.
    void playTick()
    {
        for (int block = 0; block < 2; ++block) {
            for (float& sample : in) {
                seed = seed * 1664525u + 1013904223u;
                sample = float(0.4 * std::sin(phase) + 0.05 * (double(seed >> 8) / double(1u << 24) - 0.5));
                phase += 2.0 * 3.141592653589793 * 440.0 / 44100.0;
            }
            float* ins[2] = {in.data(), in.data()};
            float* outs[2] = {out[0].data(), out[1].data()};
            effect->processReplacing(effect, ins, outs, kBlock);
        }
    }
    void windowTick()
    {
        CStandInTimerDriver::advance(25);
        CWindowSystem::pumpMessages();
    }

    static constexpr int kBlock = 551;
    std::vector<float> in, out[2];
    double phase = 0;
    uint32_t seed = 1;
};

TEST_F(EditorSteadyBlocks, WarmAudioBlocksTakeNoBlockWhileTheEditorListens)
{
    // Warm: the spectra, meters and every buffer of the exchange reach
    // their sizes.
    for (int tick = 0; tick < 200; ++tick) {
        playTick();
        windowTick();
    }
    uint32_t audioBlocks = 0, windowBlocks = 0;
    constexpr int kTicks = 80;
    for (int tick = 0; tick < kTicks; ++tick) {
        uint32_t before = blocksTaken();
        playTick();
        audioBlocks += blocksTaken() - before;
        before = blocksTaken();
        windowTick();
        windowBlocks += blocksTaken() - before;
    }
    EXPECT_EQ(audioBlocks, 0u) << double(audioBlocks) / kTicks << " a tick";
    RecordProperty("window-blocks-per-tick", std::to_string(double(windowBlocks) / kTicks));
    EXPECT_GT(renderer()->renderPassCount(), 0);
}

} // namespace
} // namespace zul::vst_test

#endif
