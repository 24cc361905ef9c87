/*
 * Checks the dynamics blocks as the shared definition tree describes them, then runs two of them.
 * The fixture loads the tree named by treeName(), expectDefaults() finds a definition and compares
 * its parameter defaults, and the later cases create terminals from the same paths and feed them
 * through a graph. Wrong types, keys or defaults in the tree therefore show here, apart from
 * faults in the modules' own processing.
 */
#include "Audio/Modules/CModGlowvaneDef.h"
#include "Audio/Modules/CModLevelerDef.h"
#include "Audio/Modules/CModTavelEnvEQDef.h"
#include "Audio/Params/CAudioParamAllocDef.h"
#include "Audio/Params/CAudioParamDef.h"

#include "Audio/Modules/Dynamics/DynamicsTestSupport.h"

#include <string>

using namespace zul;
using namespace zul::test;

namespace {

// Where the bands keep their building blocks.
constexpr const char* kBands = "modMain.modTavelEQ.modFilter.";

class SharedDataDynamics : public DynamicsTest {
protected:
    const char* treeName() const override { return "SharedData.xml"; }

    // The definition at shared::audio.<band>.<name> with its parameters' default values in key order.
    template <class Def> Def* expectDefaults(const char* name, const std::vector<double>& defaults)
    {
        // The cast gives null for a missing object as well as for one of another type, so both
        // fail the same check.
        auto* def =
            dynamic_cast<Def*>(m_shared->findObject(CString((std::string("shared::audio.") + kBands + name).c_str())));
        // An EXPECT with an explicit return, since a fatal assertion cannot be used in a function
        // that returns a value.
        EXPECT_NE(def, nullptr) << name;
        if (!def)
            return nullptr;
        EXPECT_EQ(def->xfadeLength(), 0.015) << name;
        EXPECT_EQ(def->allocations().count(), int32_t(defaults.size())) << name;
        // The position in defaults is the parameter key, so in the leveler's list key 2 has to
        // default to 1.0. A key that fails is reported and skipped, and the rest are still
        // compared.
        for (int32_t key = 0; key < int32_t(defaults.size()); ++key) {
            const CAudioParamAllocDef* allocation = def->allocation(key);
            if (!allocation || !allocation->paramDef) {
                ADD_FAILURE() << name << " key " << key;
                continue;
            }
            const CAudioParamInfo& info = allocation->paramDef->info();
            // Checked first because the comparison below reads the first value of the first group.
            if (info.defaultGroups.isEmpty()) {
                ADD_FAILURE() << name << " key " << key << " has no default";
                continue;
            }
            EXPECT_NEAR((*info.defaultGroups[0])[0], defaults[size_t(key)], 1e-12) << name << " key " << key;
        }
        return def;
    }
};

} // namespace

TEST_F(SharedDataDynamics, TheBandBlocksCarryTheirFixedSettings)
{
    // Null when the definition is missing, so the test stops before using it; wrong defaults alone
    // still return it.
    auto* leveler = expectDefaults<CModLevelerDef>("mod1.modLevelerIn", {0.0, 0.0, 1.0});
    ASSERT_NE(leveler, nullptr);
    EXPECT_TRUE(leveler->isGrouped());
    EXPECT_TRUE(leveler->isSmoothUpdate());
    auto* env = expectDefaults<CModTavelEnvEQDef>("mod1.modEnv", {0.0, 0.005, 0.1, 1.0, 0.001, 0.1});
    ASSERT_NE(env, nullptr);
    EXPECT_FALSE(env->isSmoothUpdate() || env->isGrouped());
    auto* sat = expectDefaults<CModGlowvaneDef>(
        "mod3.modFilter.modGlowvane", {1 / 1.3, 1 / 1.75, 3.5, 4.8, -1.8, 0.5, 1.0, 0.15, 1.009, 50.0, 0.0, 0.0, 1.0});
    ASSERT_NE(sat, nullptr);
    EXPECT_TRUE(sat->isSmoothUpdate());
    EXPECT_FALSE(sat->isGrouped());
    // The path part shared by the blocks serves as the search key: any log line that mentions it
    // counts as a failure.
    for (const std::string& line : m_log)
        EXPECT_EQ(line.find("modTavelEQ"), std::string::npos) << line;
}

TEST_F(SharedDataDynamics, TheLevelerRunsAsTheBandsRunIt)
{
    auto* t = create((std::string(kBands) + "mod1.modLevelerIn").c_str(), "plugin.lev");
    ASSERT_NE(t, nullptr);
    DynamicsGraph graph(
        *t, m_ctx, 2, [](int32_t, int32_t c, int32_t i) { return c == 0 ? 0.01 * i : 0.3; }, 0);
    graph.run(64);
    ASSERT_EQ(t->outputChannelCount(), 1);
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_EQ(graph.sink().received[0][size_t(i)], std::max(0.01 * i, 0.3));
}

TEST_F(SharedDataDynamics, TheSaturationRestsAtZero)
{
    auto* t = create((std::string(kBands) + "mod3.modFilter.modGlowvane").c_str(), "plugin.sat");
    ASSERT_NE(t, nullptr);
    DynamicsGraph graph(
        *t, m_ctx, 1, [](int32_t, int32_t, int32_t) { return 0.0; }, 1);
    graph.run(64);
    for (double y : graph.sink().received[0])
        ASSERT_NEAR(y, 0.0, 1e-15);
}
