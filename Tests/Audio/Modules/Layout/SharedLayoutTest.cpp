/*
 * Checks the definitions of the coders, the rate stages and the latency uniformer as the shared
 * tree holds them; no audio runs. The fixture builds the tree named by treeName during SetUp, and
 * the tests look objects up by path and compare their class, parameters and tables with fixed
 * values. They then search the log for the definitions' names, so a logged complaint about one of
 * them fails the test too.
 */
#include "Audio/Modules/CModDecimatorDef.h"
#include "Audio/Modules/CModInterpolatorDef.h"
#include "Audio/Modules/CModLatencyUniformerDef.h"
#include "Audio/Modules/CModMSCoderDef.h"
#include "Audio/Params/CAudioParamAllocDef.h"
#include "Audio/Params/CAudioParamDef.h"
#include "Audio/Params/CAudioParamRemapDef.h"
#include "ModulesLayoutTest.h"

#include <string>

namespace zul::test {
namespace {

// The product's shared tree, with the definitions of the layout and rate modules.
class SharedLayout : public ModulesLayoutTest {
protected:
    // SetUp calls this to choose the tree, so the override is enough to swap the description.
    const char* treeName() const override { return "SharedData.xml"; }
    // Null also when the object is of another class than T, so a null check on the result tests
    // the class as well.
    template <class T> T* find(const char* path) { return dynamic_cast<T*>(m_shared->findObject(CString(path))); }
    bool loggedAbout(const char* name) const
    {
        for (const std::string& line : m_log)
            if (line.find(name) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(SharedLayout, BothCodersReadTheMainPairTableAndDifferInTheirMode)
{
    const char* coders[] = {"shared::audio.modMain.modMSEncoder", "shared::audio.modMain.modMSDecoder"};
    // The loop index is also the expected default of the mode parameter: 0 for the encoder, 1 for
    // the decoder.
    for (int32_t mode = 0; mode < 2; ++mode) {
        auto* def = find<CModMSCoderDef>(coders[mode]);
        ASSERT_NE(def, nullptr) << coders[mode];
        EXPECT_FALSE(def->isSmoothUpdate());
        EXPECT_FALSE(def->useTimeShift());
        ASSERT_EQ(def->allocations().count(), 3);
        const char* names[] = {"pairs", "mode", "bypass"};
        const double maxima[] = {4.0, 1.0, 1.0};
        // The key is the allocation's index, so the order of names and maxima is part of what is
        // tested.
        for (int32_t key = 0; key < 3; ++key) {
            const CAudioParamAllocDef* allocation = def->allocation(key);
            ASSERT_TRUE(allocation && allocation->paramDef) << key;
            EXPECT_EQ(textOf(allocation->paramName()), names[key]);
            const CAudioParamInfo& info = allocation->paramDef->info();
            EXPECT_EQ(info.minValue(0), 0.0) << names[key];
            EXPECT_EQ(info.maxValue(0), maxima[key]) << names[key];
            // Must stop the test here, because the first default group is read below.
            ASSERT_FALSE(info.defaultGroups.isEmpty()) << names[key];
            const double expected = key == 1 ? double(mode) : 0.0;
            EXPECT_EQ((*info.defaultGroups[0])[0], expected) << names[key];
        }
        const CAudioParamInfo& pairs = def->allocation(0)->paramDef->info();
        EXPECT_EQ(textOf(pairs.visualName), "M/S pairs");
        // One entry per channel, enough for the four pairs that the maximum of 4 allows.
        EXPECT_EQ(pairs.defaultGroups[0]->count(), 8);
        // The same rename in both definitions is what lets the two coders read one table; mode and
        // bypass are not renamed and stay separate.
        ASSERT_EQ(def->renames().count(), 1);
        EXPECT_EQ(textOf(def->renames()[0]->oldName()), "pairs");
        EXPECT_EQ(textOf(def->renames()[0]->newName()), "^io-params.ms-pairs");
    }
    // Comes last, so lines logged while the definitions were read count as well.
    EXPECT_FALSE(loggedAbout("modMSEncoder"));
    EXPECT_FALSE(loggedAbout("modMSDecoder"));
}

TEST_F(SharedLayout, TheRateStagesAndTheUniformerWithItsTable)
{
    EXPECT_NE(find<CModInterpolatorDef>("shared::audio.modUpsamplerInterpolator"), nullptr);
    EXPECT_NE(find<CModDecimatorDef>("shared::audio.modDownsamplerDecimator"), nullptr);
    auto* uniformer = find<CModLatencyUniformerDef>("shared::audio.modMain.modLatencyUniformer");
    ASSERT_NE(uniformer, nullptr);
    EXPECT_EQ(uniformer->bypassStateId(), 12);
    EXPECT_EQ(uniformer->xfadeLength(), 0.015);
    EXPECT_TRUE(uniformer->allocations().isEmpty());
    const int32_t rates[] = {44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000};
    ASSERT_EQ(uniformer->entryCount(), 8);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(uniformer->entry(i).sampleRate, rates[i]);
        // The latency is the same number of samples at each rate, not the same time: 502 samples
        // last about 11.4 ms at 44100 and 1.3 ms at 384000.
        EXPECT_EQ(uniformer->entry(i).latency, 502);
    }
    CObject* project = m_shared->findObject(CString("shared::project"));
    ASSERT_NE(project, nullptr);
    // The fallback is false, so a missing attribute fails the test as well.
    EXPECT_TRUE(project->getAttrBool(CString("use-latency-uniformer"), false));
    // The project repeats the uniformer's table as text, so a change to one has to be made in the
    // other.
    EXPECT_EQ(textOf(project->getAttrString(CString("uniform-latencies"))),
              "44100=502;48000=502;88200=502;96000=502;176400=502;192000=502;352800=502;384000=502");
    for (const char* name : {"modUpsamplerInterpolator", "modDownsamplerDecimator", "modLatencyUniformer"})
        EXPECT_FALSE(loggedAbout(name)) << name;
}

} // namespace
} // namespace zul::test
