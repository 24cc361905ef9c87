// An instance's graph lies in its own arena: what init and the host's resume
// build, and what the graph makes on the audio thread (a stack its bands, a
// switch its filter, when bands are turned on) from the room the arena kept, never a
// new region (the audio thread asks the heap for none): every band turned on
// at once makes more than the room holds, and the rest take the pools.

#include "SignalPathTest.h"

#include "Audio/Processes/CAudioGraphArena.h"
#include "Audio/Processes/CAudioProcess.h"
#include "Audio/Processes/CAudioProcessStack.h"
#include "Audio/Processes/CModProcessSwitch.h"

#include <vector>

namespace zul::signal_path {

namespace {

class GraphArenaPath : public SignalPathTest {
protected:
    // The band switches of the instance's equalizer (group 0).
    CAudioProcessStack* bandStack()
    {
        auto* main = dynamic_cast<CAudioProcess*>(wrapper->mainProcess);
        auto* groups = main ? dynamic_cast<CAudioProcessStack*>(main->childProcess(CString("modTavelEQ"))) : nullptr;
        auto* eq = groups ? dynamic_cast<CAudioProcess*>(groups->instanceAt(0, 0)) : nullptr;
        return eq ? dynamic_cast<CAudioProcessStack*>(eq->childProcess(CString("modFilter"))) : nullptr;
    }
};

} // namespace

TEST_F(GraphArenaPath, TheGraphAndWhatItsBlocksMakeLieInTheInstancesArena)
{
    startInstance();
    CAudioGraphArena* arena = wrapper->graphArena;
    ASSERT_NE(arena, nullptr);
    EXPECT_TRUE(arena->contains(wrapper->mainProcess));
    EXPECT_TRUE(arena->contains(wrapper->outputProcess));
    const int32_t regions = arena->regionCount();
    const int32_t bands = 32;
    setBands(std::vector<Band>(bands, Band{4.0, 1000.0, dbToFactor(0.5), 1.0, 1.0}));
    run(Samples(2048, 0.25));
    CAudioProcessStack* stack = bandStack();
    ASSERT_NE(stack, nullptr);
    int32_t inArena = 0;
    for (int32_t level = 0; level < bands; ++level) {
        auto* band = dynamic_cast<CModProcessSwitch*>(stack->instanceAt(0, level));
        ASSERT_NE(band, nullptr);
        ASSERT_NE(band->directTerminal(), nullptr);
        inArena += (arena->contains(band) ? 1 : 0) + (arena->contains(band->directTerminal()) ? 1 : 0);
    }
    EXPECT_GT(inArena, 0);
    EXPECT_EQ(arena->regionCount(), regions);
}

} // namespace zul::signal_path
