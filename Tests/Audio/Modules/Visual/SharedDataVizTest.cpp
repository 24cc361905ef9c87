/*
 * Builds the shared definition tree from its XML resource and checks that the meters and the
 * analyser in it carry the expected flags and parameters. The fixture registers the module
 * classes, fills the resource index and builds the tree before each test. Each test then finds a
 * definition by its path, compares its parameter allocations with a table and reports attributes
 * found missing during the build.
 */
#include "Audio/Modules/CModMeterDef.h"
#include "Audio/Modules/CModSpectrumDef.h"
#include "Audio/Modules/Visual/VizModulesTest.h"
#include "Audio/Params/CAudioParamAllocDef.h"
#include "Audio/Params/CAudioParamDef.h"

#include <string>

using namespace zul;
using namespace zul::test;

namespace {

class SharedDataViz : public ProcessDefsTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the tree is built into its shared object; TearDown
        // undoes the steps in reverse.
        ProcessDefsTest::SetUp();
        registerVizModuleClasses();
        // The index is shared by the whole program, so it is emptied before this test's table is
        // added.
        CResourceIndex::clear();
        ASSERT_TRUE(CResourceIndex::addTable(modulesVisualTestResources));
        // An empty message means the tree was built. A failure here is fatal, and GoogleTest then
        // skips the test body.
        ASSERT_EQ(messageOf(CCompiledTreeBuilder::createFromResource(*m_shared, CString("SharedData.xml"), false)), "");
    }
    void TearDown() override
    {
        CResourceIndex::clear();
        ProcessDefsTest::TearDown();
    }

    // Takes the path below shared::audio. An object that is absent or of another class gives null
    // and a non-fatal failure, so callers must check the result before using it.
    template <class T> T* def(const char* name)
    {
        auto* d = dynamic_cast<T*>(m_shared->findObject(CString((std::string("shared::audio.") + name).c_str())));
        EXPECT_NE(d, nullptr) << name;
        return d;
    }

    // The index is the one the allocation is looked up by, not merely a position in the table.
    struct ParamCase {
        int32_t index;
        const char* name;
        double minValue, maxValue, defaultValue;
    };
    // stored: the values belong to the instance's state; otherwise they are
    // only defined (global), as a meter's, which exists only while an editor
    // shows it.
    void expectParams(const CAudioProcessDefBase& d, const ParamCase* cases, int count, bool stored)
    {
        // Checking the count first catches an allocation that the table does not list. A fatal
        // failure leaves only this helper, and the calling test goes on.
        ASSERT_EQ(d.allocations().count(), count);
        for (int i = 0; i < count; ++i) {
            const ParamCase& c = cases[i];
            const CAudioParamAllocDef* allocation = d.allocation(c.index);
            ASSERT_NE(allocation, nullptr) << c.name;
            EXPECT_EQ(textOf(allocation->paramName()), c.name);
            ASSERT_NE(allocation->paramDef, nullptr) << c.name;
            const CAudioParamInfo& info = allocation->paramDef->info();
            // The tolerance grows with the value: about 1e-12 near zero, but 6e-8 for a maximum of
            // 63095.7.
            EXPECT_NEAR(info.minValue(0), c.minValue, 1e-12 * (1.0 + c.minValue)) << c.name;
            EXPECT_NEAR(info.maxValue(0), c.maxValue, 1e-12 * (1.0 + c.maxValue)) << c.name;
            // The default is read from the first group, which must exist before it is indexed.
            ASSERT_FALSE(info.defaultGroups.isEmpty()) << c.name;
            EXPECT_NEAR((*info.defaultGroups[0])[0], c.defaultValue, 1e-12) << c.name;
            EXPECT_EQ(info.isStorable, stored) << c.name;
            // Expected of stored and unstored parameters alike; only the storable flag tells them
            // apart.
            EXPECT_TRUE(info.isGlobal) << c.name;
        }
    }
    // Building the shared tree read every attribute of every definition.
    void expectNothingMissing()
    {
        for (const std::string& line : missingAttrLines())
            ADD_FAILURE() << line;
    }
};

// Times in seconds, gains as factors, switches 0 or 1.
TEST_F(SharedDataViz, TheMetersHaveTheirTenParameters)
{
    // Holds just what differs between the meters; everything else is expected to be the same for
    // all of them.
    struct MeterCase {
        const char* name;
        bool isDiff;
        double rmsTime, useBias;
        // Kept out of the main process's chain; the band links its meter explicitly.
        bool isOutOfOrder;
    };
    const MeterCase meters[] = {{"modMain.modMeterOut", false, 0.1, 1.0, true},
                                {"modMain.modMeterIODiff", true, 3.0, 1.0, true},
                                {"modMain.modTavelEQ.modFilter.mod1.modMeterEnv", false, 0.1, 0.0, false}};
    for (const MeterCase& m : meters) {
        auto* d = def<CModMeterDef>(m.name);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->isDifference(), m.isDiff) << m.name;
        EXPECT_FALSE(d->isCompression() || d->isInverted() || d->hasFrameRate()) << m.name;
        EXPECT_TRUE(d->isGroup0() && d->isElement0()) << m.name;
        EXPECT_EQ(d->isOutOfOrder(), m.isOutOfOrder) << m.name;
        EXPECT_FALSE(d->isSmoothUpdate()) << m.name;
        EXPECT_EQ(d->xfadeLength(), 0.015);
        // Built anew for each meter, because the RMS time fills both rows 1 and 7. The gain limits
        // are -96 and +96 dB as factors, for example 10^(96 / 20) = 63095.7, and those of the peak
        // gain are -12 and +12 dB.
        const ParamCase cases[] = {
            {0, "peak-time", 0.001, 10.0, 1.0},
            {1, "rms-time", 0.0001, 5.0, m.rmsTime},
            {2, "gain", 1.5848931924611e-05, 63095.7344480193, 1.0},
            {3, "bias-time", 0.001, 10.0, 2.0},
            {4, "use-bias", 0.0, 1.0, m.useBias},
            {5, "release", 0.0, 5.0, 0.5},
            {6, "peakgain", 0.251188643150958, 3.98107170553497, 1.0},
            {7, "rms-time2", 0.0001, 5.0, m.rmsTime},
            {8, "release2", 0.0, 5.0, 0.5},
            {9, "use-time2", 0.0, 1.0, 0.0},
        };
        expectParams(*d, cases, 10, false);
        expectNothingMissing();
    }
}

TEST_F(SharedDataViz, TheAnalyserHasItsSevenParameters)
{
    auto* d = def<CModSpectrumDef>("modMain.modSpectrumHolder.modSpectrum");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isOutOfOrder());
    // The largest overlap, 0.9375, leaves a hop of one sixteenth of the block. Both type
    // parameters run from 0 to 3, one value for each averaging type.
    const ParamCase cases[] = {
        {0, "block-size", 0.0, 9.0, 5.0}, {1, "overlap", 0.5, 0.9375, 0.5}, {2, "avgtime", 0.05, 10.0, 0.3},
        {3, "type", 0.0, 3.0, 0.0},       {4, "reset", 0.0, 1.0, 0.0},      {5, "sectype", 0.0, 3.0, 3.0},
        {6, "secenable", 0.0, 1.0, 0.0},
    };
    // Unlike a meter's, the analyser's values are expected to be storable.
    expectParams(*d, cases, 7, true);
    expectNothingMissing();
}

} // namespace
