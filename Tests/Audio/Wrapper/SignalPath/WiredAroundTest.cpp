// The input router that keeps the host's channels, the M/S coders with no
// pair and the resamplers at level 0 only pass their input through: the main composite wires around them (its run order
// leaves them out) while nothing waits for their steps, and brings one back at the start of the step in which an event
// reaches it. The output keeps the bits of every child stepping in turn, through pairs, oversampling and a swap of the
// inputs switched on and off and a suspend and resume.

#include "SignalPathTest.h"

#include "Audio/Processes/CAudioProcess.h"

#include <cmath>
#include <string>

namespace zul::signal_path {

namespace {

// The children that can be wired around, in the order the states below name them.
const char* const kPassingChildren[] = {"modInRouter", "modMSEncoder", "modUpsampler", "modDownsampler",
                                        "modMSDecoder"};

class SignalPathWiredAround : public SignalPathTest {
protected:
    void TearDown() override
    {
        CAudioProcess::allowWiringAround(true);
        SignalPathTest::TearDown();
    }

    // Which of kPassingChildren the main composite runs, as '1' (runs) or '0'.
    std::string runningChildren()
    {
        auto* main = dynamic_cast<CAudioProcess*>(wrapper->mainProcess);
        if (!main)
            return "no main composite";
        std::string state;
        for (const char* name : kPassingChildren) {
            const CAudioProcessBase* child = main->childProcess(CString(name));
            bool runs = false;
            for (const CAudioProcessBase* process : main->runOrder())
                runs = runs || process == child;
            state += child && runs ? '1' : '0';
        }
        return state;
    }

    // Eight bands through M/S pairs switched on, a suspend and resume,
    // oversampling up and down again, the inputs swapped, and the pairs and
    // the swap off, in host blocks of
    // blockFrames; both outputs one after the other. states: the running
    // children at the end of each stretch.
    Samples playScenario(int32_t blockFrames, std::vector<std::string>& states)
    {
        startInstance();
        std::vector<Band> bands;
        const double types[] = {4.0, 8.0, 14.0, 11.0};
        for (int k = 0; k < 8; ++k)
            bands.push_back({types[k % 4], 60.0 * std::pow(2.0, k), dbToFactor(2.0 * (k % 3) - 2.0), 0.7, 1.0});
        setBands(bands);
        const Samples left = noise(4096, 5), right = noise(4096, 6);
        Samples out;
        auto play = [&] {
            appendStereo(out, left, right, blockFrames);
            states.push_back(runningChildren());
        };
        play();
        set("io-params.ms-pairs", {1.0, 1.0});
        play();
        wrapper->deactivate();
        wrapper->activate();
        play();
        set("oversampling", {2.0});
        play();
        set("oversampling", {1.0});
        play();
        set("io-params.in-routing", {2.0, 1.0});
        play();
        set("io-params.ms-pairs", {0.0, 0.0});
        set("io-params.in-routing", {1.0, 2.0});
        play();
        wrapper.reset();
        return out;
    }
};

} // namespace

TEST_F(SignalPathWiredAround, GivesTheBitsOfEveryChildStepping)
{
    for (int32_t blockFrames : {64, 512, 333}) {
        CAudioProcess::allowWiringAround(false);
        std::vector<std::string> stepping;
        const Samples everyChild = playScenario(blockFrames, stepping);
        for (const std::string& state : stepping)
            EXPECT_EQ(state, "11111") << blockFrames;
        CAudioProcess::allowWiringAround(true);
        std::vector<std::string> states;
        const Samples wiredAround = playScenario(blockFrames, states);
        // Input router, encoder, upsampler, downsampler, decoder: the router
        // runs while the inputs are swapped, the coders while a pair is on,
        // the resamplers while the level is above 0.
        const std::vector<std::string> expected = {"00000", "01001", "01001", "01111", "01001", "11001", "00000"};
        EXPECT_EQ(states, expected) << blockFrames;
        EXPECT_EQ(wiredAround, everyChild) << blockFrames;
    }
}

} // namespace zul::signal_path
