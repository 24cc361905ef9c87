/*
 * Builds the shared tree from the resource SharedData.xml and compares the definitions in it with
 * tables of expected settings. The fixture registers the module classes and the resource table
 * before the build, which needs both to turn the file's tags into objects. The tests then fetch
 * definitions by their dotted path and walk their parameter allocations by position. The second
 * test ends with the log, which shows whether the build missed an attribute or a class.
 */
#include "Audio/Modules/CModGainDef.h"
#include "Audio/Params/CAudioParamAllocDef.h"
#include "Audio/Params/CAudioParamDef.h"
#include "Audio/Processes/CAudioModuleDef.h"
#include "ModuleTestSupport.h"

#include <cmath>

using namespace zul;
using namespace zul::test;

namespace {

class SharedDataModules : public ProcessDefsTest {
protected:
    void SetUp() override
    {
        ProcessDefsTest::SetUp();
        registerModuleClasses();
        // The resource index is static and can still hold the tables of an earlier test, so it is
        // emptied before this table goes in and again in TearDown.
        CResourceIndex::clear();
        ASSERT_TRUE(CResourceIndex::addTable(modulesTestResources));
        ASSERT_EQ(messageOf(CCompiledTreeBuilder::createFromResource(*m_shared, CString("SharedData.xml"), false)), "");
    }
    void TearDown() override
    {
        CResourceIndex::clear();
        ProcessDefsTest::TearDown();
    }

    // Goes from the allocation at index to its parameter definition and returns that definition's
    // info. The index is a position among the allocations, so the tests assert the number of
    // allocations before they come here.
    const CAudioParamInfo& paramInfo(const CAudioProcessDefBase& def, int32_t index)
    {
        const CAudioParamAllocDef* allocation = def.allocation(index);
        EXPECT_NE(allocation, nullptr);
        EXPECT_NE(allocation->paramDef, nullptr);
        return allocation->paramDef->info();
    }
};

struct ParamCase {
    int32_t index;
    const char* name;
    const char* visualName;
    double minValue, maxValue, defaultValue;
};

TEST_F(SharedDataModules, TheOutputGainHasItsThreeParametersAndCrossfadesEveryChange)
{
    auto* def = dynamic_cast<CModGainDef*>(m_shared->findObject(CString("shared::audio.modMain.modOutGain")));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->xfadeLength(), 0.015);
    EXPECT_TRUE(def->isSmoothUpdate());
    // One expectation covers five flags and fails as soon as one of them is set.
    EXPECT_FALSE(def->isGrouped() || def->isTerminalWhole() || def->isGroup0() || def->isElement0() ||
                 def->useAllParamGroups());
    // The limits of the gain are reciprocals, 10 to the power of -0.6 and of 0.6, which makes the
    // default 1.0 their geometric middle.
    const ParamCase cases[] = {
        {0, "gain", "Output gain", 0.251188643150958, 3.98107170553497, 1.0},
        // A mute switch of its own name, and phase normal by default.
        {1, "mute", "Mute", 0.0, 1.0, 0.0},
        {2, "phaseinvert", "", 0.0, 1.0, 0.0},
    };
    ASSERT_EQ(def->allocations().count(), 3);
    for (const ParamCase& c : cases) {
        EXPECT_EQ(textOf(def->allocation(c.index)->paramName()), c.name);
        const CAudioParamInfo& info = paramInfo(*def, c.index);
        EXPECT_EQ(textOf(info.visualName), c.visualName) << c.name;
        EXPECT_NEAR(info.minValue(0), c.minValue, 1e-12) << c.name;
        EXPECT_NEAR(info.maxValue(0), c.maxValue, 1e-12) << c.name;
        // An empty list has to stop the test here, because the next line reads the first value of
        // the first group.
        ASSERT_FALSE(info.defaultGroups.isEmpty()) << c.name;
        EXPECT_NEAR((*info.defaultGroups[0])[0], c.defaultValue, 1e-12) << c.name;
        EXPECT_TRUE(info.isStorable) << c.name;
    }
}

struct ModuleDefCase {
    const char* path;
    bool smooth;
    bool allGroups;
    // Expected to be -1 except for modDenormMod, which has 11.
    int32_t bypassState;
    std::vector<const char*> params;
};

TEST_F(SharedDataModules, TheModuleDefinitionsAreBuiltByTheirClassesWithTheirSettings)
{
    const ModuleDefCase cases[] = {
        {"shared::audio.modMain.modOutGain", true, false, -1, {"gain", "mute", "phaseinvert"}},
        {"shared::audio.modMain.modBypass", true, true, -1, {"enable", "group-solo"}},
        {"shared::audio.modMain.modDenormMod", false, false, 11, {}},
        {"shared::audio.modMute", true, false, -1, {"mute"}},
    };
    for (const ModuleDefCase& c : cases) {
        auto* def = dynamic_cast<CAudioModuleDef*>(m_shared->findObject(CString(c.path)));
        ASSERT_NE(def, nullptr) << c.path;
        EXPECT_EQ(def->xfadeLength(), 0.015) << c.path;
        EXPECT_EQ(def->isSmoothUpdate(), c.smooth) << c.path;
        EXPECT_EQ(def->useAllParamGroups(), c.allGroups) << c.path;
        EXPECT_EQ(def->bypassStateId(), c.bypassState) << c.path;
        // The counts must agree before the loop uses positions in params as allocation indices. A
        // surplus parameter in the tree fails here too, and for modDenormMod the empty list leaves
        // the loop nothing to do.
        ASSERT_EQ(def->allocations().count(), int32_t(c.params.size())) << c.path;
        for (size_t i = 0; i < c.params.size(); ++i)
            EXPECT_EQ(textOf(def->allocation(int32_t(i))->paramName()), c.params[i]) << c.path;
    }
    EXPECT_EQ(
        textOf(
            paramInfo(*dynamic_cast<CAudioProcessDefBase*>(m_shared->findObject(CString("shared::audio.modMute"))), 0)
                .visualName),
        "Mute");
    // The bypass switches are one per instance and never stored with presets.
    const auto* bypass =
        dynamic_cast<CAudioProcessDefBase*>(m_shared->findObject(CString("shared::audio.modMain.modBypass")));
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(paramInfo(*bypass, i).isGlobal);
        EXPECT_FALSE(paramInfo(*bypass, i).isStorable);
    }
    // Every attribute is written out and every tag has its class.
    for (const std::string& line : m_log) {
        EXPECT_EQ(line.find("attr not found"), std::string::npos) << line;
        EXPECT_EQ(line.find("Creating CObject"), std::string::npos) << line;
    }
}

} // namespace
