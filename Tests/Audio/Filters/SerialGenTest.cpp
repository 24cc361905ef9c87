/*
 * Checks the generator that runs a list of items, each of which refers to another generator and
 * may carry factors for the parameter vector. The first fixture builds small object trees by hand
 * and points the items at a recording generator, so that the tests see which vectors arrive and in
 * what order. The second takes finished sets from the shared tree and compares their stages with
 * reference rows or with those of a single generator. Item references are resolved while the tree
 * is built, so the recorder has to exist before a serial generator that names it.
 */
#include "Audio/Filters/CAudioFilterLPHP1Gen.h"
#include "Audio/Filters/CAudioFilterRBJGen.h"
#include "Audio/Filters/CAudioFilterSerialGen.h"
#include "Audio/Filters/CAudioFilterSerialGenItem.h"
#include "FilterTestSupport.h"

namespace zul {
namespace {

// The braces hold class tag, name, attributes and children in this order. An empty adjust still
// writes the attribute, which differs from leaving it out: the test of a missing attribute spells
// out its node instead.
CodeNode item(const char* name, const char* gen, const char* adjust)
{
    return {"audio:fltgen-serial-item", name, {{"fltgen", gen}, {"adjust", adjust}}, {}};
}

// A generator that records the vectors it is built with and appends nothing.
class CRecordingGen : public CAudioFilterGen {
public:
    // The count bounds the copy, so a shortened vector is recorded at its shorter length and a
    // count of 0 gives an empty entry.
    void build(CAudioFilterStageList*, double, const double* params, int count, CTRVEKContext*) const override
    {
        calls.push_back(std::vector<double>(params, params + count));
    }
    // Mutable because build is const. Each call adds one entry, so the order of entries is the
    // order of the calls.
    mutable std::vector<std::vector<double>> calls;
};

class SerialGen : public FilterTest {
protected:
    void SetUp() override
    {
        FilterTest::SetUp();
        // SetUp runs for each test but the registration is kept between tests, so the flag lets
        // only the first run register the class.
        static bool registered = false;
        if (!registered) {
            registered = true;
            static const CCreatorRecord creators[] = {ZUL_CREATOR("test:fltgen-recording", CRecordingGen),
                                                      ZUL_CREATOR_TABLE_END};
            EXPECT_EQ(messageOf(CCreatorRegistry::registerTable(creators)), "");
        }
        // The recorder sits beside the serial generators, so '^^rec' reaches it from an item: one
        // step up is the serial generator, the next its folder.
        recorder = generator<CRecordingGen>({"test:fltgen-recording", "rec", {}, {}});
    }

    CAudioFilterSerialGen* serial(const char* name, std::vector<CodeNode> items)
    {
        return generator<CAudioFilterSerialGen>({"audio:fltgen-serial", name, {}, std::move(items)});
    }

    CRecordingGen* recorder = nullptr;
};

TEST_F(SerialGen, ItemsGetTheVectorScaledByTheirFactors)
{
    // The first three items leave entries alone in three ways: a factor of 1, a list shorter than
    // the vector and an empty list. The fourth has one factor more than there are parameters, and
    // its 4 goes unused: 1000 * 0.5, 0.5 * -2 and 2 * 3.25 give 500, -1 and 6.5.
    CAudioFilterSerialGen* gen = serial("s", {item("i1", "^^rec", "1,1.0,1.0"), item("i2", "^^rec", "2"),
                                              item("i3", "^^rec", ""), item("i4", "^^rec", "0.5,-2,3.25,4")});
    CAudioFilterStageList list;
    const double params[3] = {1000.0, 0.5, 2.0};
    gen->build(&list, 48000.0, params, 3, nullptr);
    // With two parameters the third factor must not add a value. With none, each item is still
    // called, with an empty vector.
    gen->build(&list, 48000.0, params, 2, nullptr);
    gen->build(&list, 48000.0, params, 0, nullptr);
    // Four entries for each build, in the order of the items. The products are exact in binary, so
    // they can be compared without a tolerance.
    EXPECT_EQ(recorder->calls, (std::vector<std::vector<double>>{{1000.0, 0.5, 2.0},
                                                                 {2000.0, 0.5, 2.0},
                                                                 {1000.0, 0.5, 2.0},
                                                                 {500.0, -1.0, 6.5},
                                                                 {1000.0, 0.5},
                                                                 {2000.0, 0.5},
                                                                 {1000.0, 0.5},
                                                                 {500.0, -1.0},
                                                                 {},
                                                                 {},
                                                                 {},
                                                                 {}}));
    EXPECT_EQ(list.count(), 0);
}

TEST_F(SerialGen, ChildrenOtherThanItemsAreIgnoredAndNoItemsBuildNothing)
{
    // Other children stand before and after the item, so neither position may count or hide it.
    CAudioFilterSerialGen* gen =
        serial("s", {{"core:object", "note", {}, {}}, item("i1", "^^rec", "3"), {"core:object", "tail", {}, {}}});
    EXPECT_EQ(gen->itemCount(), 1);
    CAudioFilterSerialGen* empty = serial("e", {});
    CAudioFilterStageList list;
    const double params[1] = {100.0};
    empty->build(&list, 48000.0, params, 1, nullptr);
    EXPECT_EQ(list.count(), 0);
}

TEST_F(SerialGen, ItemsReportGeneratorsTheyCannotUse)
{
    EXPECT_EQ(buildMessage({"audio:fltgen-serial", "a", {}, {item("i", "", "1")}}, fltFolder()),
              "Object name attribute 'fltgen' cannot be empty.");
    EXPECT_EQ(buildMessage({"audio:fltgen-serial", "b", {}, {item("i", "^^none", "1")}}, fltFolder()),
              "Name attribute 'fltgen' refers to a non-existent object '^^none' ('flt.none')");
    // '^' is the serial generator that holds the item; accepting it would make build call itself
    // without end.
    EXPECT_EQ(buildMessage({"audio:fltgen-serial", "c", {}, {item("i", "^", "1")}}, fltFolder()),
              "Generator '^' contains this item.");
    EXPECT_EQ(
        buildMessage({"audio:fltgen-serial", "d", {}, {{"audio:fltgen-serial-item", "i", {{"fltgen", "^^rec"}}, {}}}},
                     fltFolder()),
        "");
    // A missing adjust does not stop the build, hence the empty message above; it only leaves this
    // line in the log.
    EXPECT_TRUE(logged("attr not found: adjust (string) // flt.d.i"));
    // A factor that is no number counts as 1 and is logged.
    m_log.clear();
    CAudioFilterSerialGen* gen = serial("typo", {item("i", "^^rec", "2,1,O.5")});
    EXPECT_EQ(gen->item(0)->factor(2), 1.0);
    // The whole log is compared, so the two valid factors must leave no line of their own.
    EXPECT_EQ(m_log, (std::vector<std::string>{
                         "Invalid number 'O.5' in attribute 'adjust'; 1 is used instead // flt.typo.i"}));
}

class SerialSharedSets : public SharedFilterTest {
protected:
    const CAudioFilterGen& gen(const char* name) { return *sharedAt<CAudioFilterGen>(std::string("flt.") + name); }
};

// Eight multiples of 3000 Hz are asked for, but 8 * 3000 = 24000 lies above half of 44100, which
// is 22050. The seventh, at 21000, is the last one built.
TEST_F(SerialSharedSets, HarmonicNotchesStopBelowHalfTheRate)
{
    std::vector<StageCopy> stages = buildStages(gen("notch_rbj2_8"), 44100.0, {3000.0, 1.0, 1.0});
    ASSERT_EQ(stages.size(), 7u);
    const auto rows = referenceRows("rbj");
    for (int k = 1; k <= 7; ++k) {
        const std::string f = std::to_string(3000 * k) + ".0";
        bool found = false;
        // Column 5 holds the frequency as text, for example '9000.0' for k = 3. Columns 8 to 10
        // hold the numerator, 11 and 12 the denominator without its leading 1.
        for (const auto& row : rows) {
            if (row[0] != "4" || row[4] != "44100.0" || row[5] != f)
                continue;
            found = true;
            const StageCopy& stage = stages[k - 1];
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(closeTo(stage.numerator[i], number(row[8 + i]))) << k;
            for (int i = 0; i < 2; ++i)
                EXPECT_TRUE(closeTo(stage.denominator[i], number(row[11 + i]))) << k;
        }
        // Without this check a frequency that the table lacks would pass with nothing compared.
        EXPECT_TRUE(found) << f;
    }
    EXPECT_EQ(buildStages(gen("notch_rbj2_4"), 44100.0, {3000.0, 1.0, 1.0}).size(), 4u);
    // 3 * 7000 = 21000 still fits below 22050 and 4 * 7000 = 28000 does not, so one of the four
    // notches is dropped.
    EXPECT_EQ(buildStages(gen("notch_rbj2_4"), 44100.0, {7000.0, 1.0, 1.0}).size(), 3u);
}

TEST_F(SerialSharedSets, LinkwitzRileyPairsAreTwoEqualSections)
{
    for (const char* name : {"lp4_lr_bw2", "hp4_lr_bw2"}) {
        std::vector<StageCopy> stages = buildStages(gen(name), 48000.0, {2000.0, 1.0, 1.0});
        ASSERT_EQ(stages.size(), 2u) << name;
        // Both items lead to the same generator, so the sections must match exactly and not just
        // closely.
        EXPECT_EQ(stages[0].numerator, stages[1].numerator) << name;
        EXPECT_EQ(stages[0].denominator, stages[1].denominator) << name;
        std::vector<StageCopy> single =
            buildStages(gen(std::string(name).find("lp") == 0 ? "lp2_rbj2" : "hp2_rbj2"), 48000.0, {2000.0, 1.0, 1.0});
        EXPECT_EQ(stages[0].numerator, single[0].numerator) << name;
    }
}

TEST_F(SerialSharedSets, DcHighPassIsAboutThreeDecibelsDownAtItsFrequency)
{
    const auto rows = referenceRows("hp1b");
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        const double fs = number(row[0]), f = number(row[1]);
        std::vector<StageCopy> stages = buildStages(gen("hp1b"), fs, {f});
        ASSERT_EQ(stages.size(), 2u);
        // Two first-order sections with their corner at f would lose about 6 dB there. With the
        // corner at 0.6436 * f each loses about 1.5 dB, together about 3.
        std::vector<StageCopy> single = buildStages(gen("hp1"), fs, {f * 0.6435815012});
        EXPECT_EQ(stages[0].numerator, single[0].numerator);
        EXPECT_EQ(stages[1].denominator, single[0].denominator);
        EXPECT_NEAR(responseDb(stages, f, fs), number(row[2]), 1e-9) << f;
    }
    EXPECT_NEAR(responseDb(buildStages(gen("hp1b"), 44100.0, {18.0}), 18.0, 44100.0), -3.02, 0.005);
}

} // namespace
} // namespace zul
