// A settled chain of static bands runs as one job (CAudioProcessSettledChain)
// and gives the bits of the bands' own steps, through changes that make it
// fall back to them and settle again.

#include "SignalPathTest.h"

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Modules/CModBypassModule.h"
#include "Audio/Modules/CModDenormModule.h"
#include "Audio/Modules/CModGainModule.h"
#include "Audio/Modules/CModMSCoder.h"
#include "Audio/Processes/Base/HotLinesInstance.h"
#include "Audio/Processes/CAudioModule.h"
#include "Audio/Processes/CAudioProcess.h"
#include "Audio/Processes/CAudioProcessHandedLines.h"
#include "Audio/Processes/CAudioProcessHotLines.h"
#include "Audio/Processes/CAudioProcessSettledChain.h"
#include "Audio/Processes/CAudioProcessSettledDynamicChain.h"
#include "Audio/Processes/CAudioProcessSettledStep.h"
#include "Audio/Processes/CAudioProcessStack.h"
#include "Audio/Processes/CAudioProcessTerminalBase.h"
#include "Audio/Processes/CModOutput.h"
#include "Audio/Processes/CModProcessSwitch.h"
#include "Audio/Processes/CModRouter.h"

#include <cmath>

namespace zul::signal_path {

namespace {

class SignalPathSettledChain : public SignalPathTest {
protected:
    void TearDown() override
    {
        CAudioProcessSettledChain::allow(true);
        SignalPathTest::TearDown();
    }

    // Sixteen static bands of one to four stages each, some off, through a
    // glide, a band turned off and on, a new band count and a reset, in host
    // blocks of blockFrames; both outputs, one after the other.
    Samples playScenario(int32_t blockFrames)
    {
        startInstance();
        std::vector<Band> bands;
        const double types[] = {4.0, 8.0, 14.0, 0.0, 11.0, 15.0, 4.0, 12.0};
        for (int k = 0; k < 16; ++k)
            bands.push_back({types[k % 8], 50.0 * std::pow(1.4, k), dbToFactor(k % 3 - 1.0), 0.5 + 0.1 * k, 1.0});
        setBands(bands);
        const Samples left = noise(8192, 3), right = noise(8192, 4);
        Samples out;
        auto play = [&] { appendStereo(out, left, right, blockFrames); };
        play();
        bands[5].freq *= 1.3;
        setBands(bands);
        play();
        bands[2].type = 0.0;
        bands[3].type = 4.0;
        setBands(bands);
        play();
        bands.resize(9);
        setBands(bands);
        play();
        wrapper->deactivate();
        wrapper->activate();
        play();
        wrapper.reset();
        return out;
    }
    struct Composites {
        CAudioProcess* main = nullptr;
        CAudioProcessStack* groups = nullptr;
        CAudioProcess* eq = nullptr;
    };
    // An instance of default bands (with msPairs, a mid/side pair on the two
    // channels) run until its hot lines stand; its main composite, its
    // equalizers' stack and the first equalizer (null where not found).
    Composites runToStandingHotLines(bool msPairs = false)
    {
        startInstance();
        if (msPairs)
            set("io-params.ms-pairs", {1.0, 1.0});
        runStereo(noise(8192, 3), noise(8192, 4), 512);
        Composites found;
        found.main = dynamic_cast<CAudioProcess*>(wrapper->mainProcess);
        if (found.main)
            found.groups = dynamic_cast<CAudioProcessStack*>(found.main->childProcess(CString("modTavelEQ")));
        if (found.groups)
            found.eq = dynamic_cast<CAudioProcess*>(found.groups->instanceAt(0, 0));
        return found;
    }
};

} // namespace

TEST_F(SignalPathSettledChain, GivesTheBitsOfTheBandsOwnSteps)
{
    for (int32_t blockFrames : {64, 512, 333}) {
        CAudioProcessSettledChain::allow(false);
        const uint64_t keptBefore = CAudioProcessSettledChain::keptStepsRun();
        const Samples ownSteps = playScenario(blockFrames);
        EXPECT_EQ(CAudioProcessSettledChain::keptStepsRun(), keptBefore);
        CAudioProcessSettledChain::allow(true);
        const uint64_t standingBefore = CAudioProcessSettledChain::standingStepsRun();
        const Samples kept = playScenario(blockFrames);
        // Most steps ran as one job: all but the few after each change.
        const uint64_t pieces = 5 * ((8192 + blockFrames - 1) / blockFrames);
        EXPECT_GT(CAudioProcessSettledChain::keptStepsRun() - keptBefore, pieces / 2) << blockFrames;
        // And those stood on the whole checks of the step before them, but for
        // the first after each of the five changes (a second at most): a
        // count that moved at every block would check every band every step.
        const uint64_t wholeChecks = CAudioProcessSettledChain::keptStepsRun() - keptBefore -
                                     (CAudioProcessSettledChain::standingStepsRun() - standingBefore);
        EXPECT_LE(wholeChecks, 10u) << blockFrames;
        EXPECT_EQ(kept, ownSteps) << blockFrames;
    }
}

// What a block of the kept chain reads first is asked for with the rest of
// the instance's lines: the list is made again once the chain is kept, not
// only when the graph changed (the chain is kept some blocks after that).
// Its state blocks (not their slots' records, which a kept step never
// reads), the top level's outputs, which a step writes, the first free
// slot's record, which the next block's input takes, the bottom and top
// levels' terminals, which the step takes the chunks in and sends them out
// of, and the stack's feeds.
TEST_F(SignalPathSettledChain, TheInstancesHotLinesHoldTheKeptBandsStateBlocksAndTheirSlots)
{
    startInstance();
    std::vector<Band> bands;
    for (int k = 0; k < 16; ++k)
        bands.push_back({4.0, 50.0 * std::pow(1.4, k), dbToFactor(1.0), 1.0, 1.0});
    setBands(bands);
    const uint64_t keptBefore = CAudioProcessSettledChain::keptStepsRun();
    runStereo(noise(8192, 3), noise(8192, 4), 512);
    ASSERT_GT(CAudioProcessSettledChain::keptStepsRun(), keptBefore);
    const CAudioProcessHotLines& lines = wrapper->hotLines();
    ASSERT_TRUE(lines.standsFor(wrapper->processContext.hotLineChanges()));
    CAudioProcessStack& stack = bandStack();
    for (int32_t level = 0; level < 16; ++level) {
        auto* band = dynamic_cast<CModProcessSwitch*>(stack.instanceAt(0, level));
        CAudioProcessTerminalBase* terminal = band ? band->directTerminal() : nullptr;
        CAudioProcessSettledStep step;
        ASSERT_TRUE(terminal && terminal->describeSettledStep(step)) << level;
        EXPECT_TRUE(lines.holdsLineOf(wrapper->kernelEngine->slotData(step.states[0]))) << level;
        EXPECT_TRUE(lines.holdsLineOf(wrapper->kernelEngine->slotData(step.states[1]))) << level;
        if (level == 0 || level == 15) {
            EXPECT_TRUE(lines.holdsLineOf(reinterpret_cast<const char*>(terminal) + 128)) << level;
        }
        if (level == 15) {
            for (const CAudioModule* module : step.modules)
                EXPECT_TRUE(lines.holdsLineOf(&module->output(0)));
        }
    }
    // The stack's feeds, which its step reads before it runs the chain.
    EXPECT_TRUE(lines.holdsLineOf(stack.feeds()));
    // The first free slots as the list was made: the blocks' slots go back
    // to the free list in an order that comes round every few blocks, so the
    // head the next block takes is among them in one of the blocks of a round
    // (which block depends on where the list was made).
    bool headListed = false;
    for (int32_t block = 0; block < 4 && !headListed; ++block) {
        headListed = lines.holdsLineOf(wrapper->kernelEngine->slotRecord(wrapper->kernelEngine->freeSlotHead()));
        runStereo(noise(512, 5 + block), noise(512, 6 + block), 512);
    }
    EXPECT_TRUE(headListed);
}

// Among instances run in turn on a thread, an instance's kept chain asks, as
// its cascade pass starts, for the lines of the one that came after it: that
// one then asks for none at its own start. Static bands and dynamic ones
// (each kept chain has its cascade).
TEST_F(SignalPathSettledChain, AKeptChainAsksForTheNextInstancesLinesAtItsCascade)
{
    struct Case {
        const char* name;
        double type, dyn;
        uint64_t (*keptSteps)();
    };
    const Case cases[] = {{"static", 4.0, 1.0, &CAudioProcessSettledChain::keptStepsRun},
                          {"dynamic", 1.0, 0.75, &CAudioProcessSettledDynamicChain::keptStepsRun}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startInstance();
        std::vector<Band> bands;
        for (int k = 0; k < 8; ++k)
            bands.push_back({c.type, 60.0 * std::pow(2.0, k), dbToFactor(k % 2 ? 6.0 : -6.0), 1.0, c.dyn});
        setBands(bands);
        runStereo(noise(8192, 3), noise(8192, 4), 64);
        // Enough others after it that its lines are cold at its next block.
        std::vector<std::unique_ptr<test::HotLinesInstance>> others;
        for (uintptr_t i = 0; i <= CAudioProcessHotLines::kColdAfterBlocks; ++i)
            others.push_back(std::make_unique<test::HotLinesInstance>());
        for (int32_t round = 0; round < 3; ++round) {
            const uint64_t keptBefore = c.keptSteps();
            runStereo(noise(64, 5), noise(64, 6), 64);
            ASSERT_GT(c.keptSteps(), keptBefore);
            for (auto& other : others)
                other->block();
        }
        EXPECT_TRUE(wrapper->hotLines().handed().holdsLineOf(others[0]->memory()));
        EXPECT_FALSE(others[0]->lines().askedOwnLines());
        EXPECT_FALSE(others[1]->lines().askedOwnLines());
        wrapper.reset();
    }
}

// The processes around the bands' chain list what their steps test before
// they run their children: a composite its run order, a stack that runs its
// levels its run list, a router each route's channel and sources.
TEST_F(SignalPathSettledChain, TheInstancesHotLinesHoldWhatItsProcessesStepsTestFirst)
{
    const Composites found = runToStandingHotLines();
    ASSERT_NE(found.eq, nullptr);
    const CAudioProcessHotLines& lines = wrapper->hotLines();
    ASSERT_TRUE(lines.standsFor(wrapper->processContext.hotLineChanges()));
    EXPECT_TRUE(lines.holdsLineOf(&found.groups->runList()));
    int32_t routers = 0;
    for (const CAudioProcess* composite : {found.main, found.eq}) {
        EXPECT_TRUE(lines.holdsLineOf(&composite->runOrder()));
        for (CAudioProcessBase* child : composite->runOrder()) {
            const auto* router = dynamic_cast<const CModRouter*>(child);
            if (!router)
                continue;
            ++routers;
            for (int32_t r = 0; r < router->routeCount(); ++r) {
                const CModRouterRoute& route = router->route(r);
                EXPECT_TRUE(lines.holdsLineOf(&route)) << r;
                EXPECT_TRUE(lines.holdsLineOf(&route.sources[route.sourceCount - 1])) << r;
            }
        }
    }
    EXPECT_GT(routers, 0);
}

// Past their first lines, the modules' own state that their steady steps
// read: a gain's, a bypass's and a denormal guard's noise state beside their
// flags, the mid/side coder's pairing and the output's host layout.
TEST_F(SignalPathSettledChain, TheInstancesHotLinesHoldTheStateItsModulesStepsRead)
{
    // With a pair on: with none the coders are wired around and step no more.
    const Composites found = runToStandingHotLines(true);
    ASSERT_NE(found.eq, nullptr);
    const CAudioProcessHotLines& lines = wrapper->hotLines();
    ASSERT_TRUE(lines.standsFor(wrapper->processContext.hotLineChanges()));
    int32_t modules = 0, coders = 0;
    for (const CAudioProcess* composite : {found.main, found.eq}) {
        for (CAudioProcessBase* child : composite->runOrder()) {
            if (const auto* coder = dynamic_cast<const CModMSCoder*>(child)) {
                ++coders;
                // Its last field, the count of channels it passes through.
                const char* last = reinterpret_cast<const char*>(&coder->pairing() + 1) - 1;
                EXPECT_TRUE(lines.holdsLineOf(last));
            }
            const auto* terminal = dynamic_cast<const CAudioProcessTerminalBase*>(child);
            if (!terminal)
                continue;
            for (CAudioModule* const* module = terminal->runList(); *module; ++module) {
                const CAudioNoiseState* state = nullptr;
                if (const auto* gain = dynamic_cast<const CModGainModule*>(*module))
                    state = &gain->noiseState();
                else if (const auto* bypass = dynamic_cast<const CModBypassModule*>(*module))
                    state = &bypass->noiseState();
                else if (const auto* denorm = dynamic_cast<const CModDenormModule*>(*module))
                    state = &denorm->noiseState();
                if (!state)
                    continue;
                ++modules;
                EXPECT_TRUE(lines.holdsLineOf(state)) << modules;
            }
        }
    }
    EXPECT_GE(modules, 3);
    EXPECT_GT(coders, 0);
    auto* output = dynamic_cast<CModOutput*>(wrapper->outputProcess);
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(lines.holdsLineOf(&output->interleaved));
}

} // namespace zul::signal_path
