// The product's editor on a real instance with audio playing: once warm, the
// audio blocks take no memory block, from the framework's pools or from the
// heap, while the editor listens to the meters and the spectrum, and neither
// do the window thread's ticks that draw them.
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
    // The audio of one 25 ms tick as a host with 512-frame blocks plays it:
    // the blocks follow the tick clock, so their ends fall anywhere in a
    // tick and the meters' steps end ahead of the time an answer carries.
    void playHostBlocksOfTick(int tick)
    {
        constexpr int kHostBlock = 512;
        for (; framesPlayed < int64_t(tick + 1) * 44100 / 40; framesPlayed += kHostBlock) {
            for (int i = 0; i < kHostBlock; ++i) {
                seed = seed * 1664525u + 1013904223u;
                in[i] = float(0.4 * std::sin(phase) + 0.05 * (double(seed >> 8) / double(1u << 24) - 0.5));
                phase += 2.0 * 3.141592653589793 * 440.0 / 44100.0;
            }
            float* ins[2] = {in.data(), in.data()};
            float* outs[2] = {out[0].data(), out[1].data()};
            effect->processReplacing(effect, ins, outs, kHostBlock);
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
    int64_t framesPlayed = 0;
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

// The window thread's side of the same: every timer tick, with the exchange
// asking for the meter and spectrum data, the answer travelling through the
// client's queue, the views taking it and the render pass drawing it, plus
// the host's idle call, takes no block once warm.
TEST_F(EditorSteadyBlocks, WarmWindowTicksTakeNoBlockWhileAudioPlays)
{
    constexpr int kWarmTicks = 200, kTicks = 80;
    for (int index = 0; index < kWarmTicks; ++index) {
        playHostBlocksOfTick(index);
        windowTick();
        if (index % 4 == 0)
            effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
    }
    const int32_t passesBefore = renderer()->renderPassCount();
    uint32_t windowBlocks = 0;
    for (int index = kWarmTicks; index < kWarmTicks + kTicks; ++index) {
        playHostBlocksOfTick(index);
        const uint32_t before = blocksTaken();
        windowTick();
        if (index % 4 == 0)
            effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0.0f);
        windowBlocks += blocksTaken() - before;
    }
    EXPECT_EQ(windowBlocks, 0u) << double(windowBlocks) / kTicks << " a tick";
    // The ticks did draw: the spectrum and the meters moved.
    EXPECT_GT(renderer()->renderPassCount(), passesBefore);
}

} // namespace
} // namespace zul::vst_test

#endif
