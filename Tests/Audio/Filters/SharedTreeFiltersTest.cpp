/*
 * Checks the filter part of the shared object tree: that its objects are made by their own
 * classes, that their settings read back as expected and that the arrays give the right generator
 * for each index. References are compared by pointer, so an item or a slot must lead to the very
 * object found under flt and not to an equal copy.
 */
#include "Audio/Filters/CAudioFilterBypassGen.h"
#include "Audio/Filters/CAudioFilterFIRLPGen.h"
#include "Audio/Filters/CAudioFilterGenArray.h"
#include "Audio/Filters/CAudioFilterHBFGen.h"
#include "Audio/Filters/CAudioFilterHaldenGen.h"
#include "Audio/Filters/CAudioFilterLPHP1Gen.h"
#include "Audio/Filters/CAudioFilterRBJGen.h"
#include "Audio/Filters/CAudioFilterSerialGen.h"
#include "Audio/Filters/CAudioFilterSerialGenItem.h"
#include "FilterTestSupport.h"

namespace zul {
namespace {

using SharedTreeFilters = SharedFilterTest;

TEST_F(SharedTreeFilters, EveryFilterObjectIsCreatedByItsClass)
{
    // Only the filter objects: the description also holds the process
    // graph's definitions, whose classes this library does not register.
    for (const std::string& line : m_log)
        if (line.find("(tag \"audio:fltgen") != std::string::npos) {
            // A tag whose class is not registered still yields an object, a plain CObject, so the
            // log line is what gives it away.
            EXPECT_EQ(line.find("Creating CObject"), std::string::npos) << line;
        }
}

TEST_F(SharedTreeFilters, GeneratorsHaveTheirSettings)
{
    sharedAt<CAudioFilterBypassGen>("flt.bypass");
    sharedAt<CAudioFilterFIRLPGen>("flt.firlp");
    EXPECT_EQ(sharedAt<CAudioFilterHaldenGen>("flt.peak_haldenB")->type(), 1);
    EXPECT_EQ(sharedAt<CAudioFilterHaldenGen>("flt.bp2_haldenA")->type(), 3);
    EXPECT_EQ(sharedAt<CAudioFilterLPHP1Gen>("flt.hp1")->type(), 1);
    struct Rbj {
        const char* name;
        int type;
    } rbjs[] = {{"lp2_rbj2", 0}, {"hp2_rbj2", 1}, {"notch_rbj2", 4}, {"ls_rbj2", 7}, {"hs_rbj2", 8}};
    // The types differ from row to row while the three flags are the same for all of these
    // generators, so the flags are not part of the table.
    for (const Rbj& r : rbjs) {
        auto* gen = sharedAt<CAudioFilterRBJGen>(std::string("flt.") + r.name);
        ASSERT_NE(gen, nullptr);
        EXPECT_EQ(gen->type(), r.type) << r.name;
        EXPECT_FALSE(gen->isQ()) << r.name;
        EXPECT_TRUE(gen->isType2()) << r.name;
        EXPECT_FALSE(gen->isInverted()) << r.name;
    }
    struct Serial {
        const char* name;
        const char* item;
        int count;
        bool harmonic;
    } serials[] = {{"hp1b", "hp1", 2, false},
                   {"notch_rbj2_4", "notch_rbj2", 4, true},
                   {"notch_rbj2_8", "notch_rbj2", 8, true},
                   {"peak_haldenB_4", "peak_haldenB", 4, true},
                   {"peak_haldenB_8", "peak_haldenB", 8, true},
                   {"lp4_lr_bw2", "lp2_rbj2", 2, false},
                   {"hp4_lr_bw2", "hp2_rbj2", 2, false}};
    for (const Serial& s : serials) {
        auto* gen = sharedAt<CAudioFilterSerialGen>(std::string("flt.") + s.name);
        ASSERT_NE(gen, nullptr);
        // Stops the test on a wrong count, since the loop below fetches items by index up to it.
        ASSERT_EQ(gen->itemCount(), s.count) << s.name;
        for (int i = 0; i < s.count; ++i) {
            const CAudioFilterSerialGenItem* item = gen->item(i);
            EXPECT_EQ(item->gen(), sharedAt<CAudioFilterGen>(std::string("flt.") + s.item)) << s.name;
            // Item i is tuned to harmonic i + 1 by its first factor, while the other two
            // parameters pass unchanged: the last item of a set of eight carries 8, 1, 1.
            if (s.harmonic) {
                EXPECT_EQ(std::vector<double>(item->adjust().begin(), item->adjust().end()),
                          (std::vector<double>{i + 1.0, 1.0, 1.0}))
                    << s.name;
            }
        }
    }
    EXPECT_EQ(sharedAt<CAudioFilterSerialGen>("flt.hp1b")->item(1)->adjust()[0], 0.6435815012);
    // An empty list leaves the vector as it is, so this section runs at the frequency that was
    // asked for.
    EXPECT_EQ(sharedAt<CAudioFilterSerialGen>("flt.lp4_lr_bw2")->item(0)->adjust().count(), 0);
    auto* hbf = sharedAt<CAudioFilterHBFGen>("flt.hbf212t20");
    // Has to hold before the element checks below, which index into the coefficient lists.
    ASSERT_EQ(hbf->coeffsA().count(), 8);
    EXPECT_TRUE(closeTo(hbf->coeffsA()[0], 0.009671236272564429, 2e-16, 0.0));
    EXPECT_TRUE(closeTo(hbf->coeffsB()[7], 0.969559720402660590, 2e-16, 0.0));
}

TEST_F(SharedTreeFilters, ArraysMapIndicesToGenerators)
{
    // The position in gens is the index given to getGen, so the order matters and repeated names
    // are intended: in tavelfilters the indices 1 to 4 all lead to peak_haldenB.
    struct Array {
        const char* path;
        std::vector<const char*> gens; // by index; null for a slot that stays empty for now
    } arrays[] = {
        {"fltarray.hp1", {"bypass", "hp1", "hp1b"}},
        {"fltarray.hbf-steep5",
         {"hbf212t20", "hbf186t20", "hbf159t20", "hbf133t20", "hbf106t20", "hbf80t20", "hbf53t20"}},
        {"fltarray.hbf-soft", {"hbf225t4", "hbf171t4", "hbf116t4", "hbf62t4"}},
        {"fltarray.firlp", {"firlp"}},
        {"tavelfilters",
         {"bypass", "peak_haldenB", "peak_haldenB", "peak_haldenB", "peak_haldenB", "ls_rbj2", "hs_rbj2", "lp2_rbj2",
          "hp2_rbj2", "lp4_lr_bw2", "hp4_lr_bw2", "notch_rbj2", "notch_rbj2_4", "notch_rbj2_8", "peak_haldenB_4",
          "peak_haldenB_8", "bp2_haldenA"}},
    };
    for (const Array& a : arrays) {
        auto* array = sharedAt<CAudioFilterGenArray>(a.path);
        ASSERT_NE(array, nullptr);
        // A wrong count need not stop the test, because getGen is expected to answer null outside
        // its range, as the checks after the loop require.
        EXPECT_EQ(array->slotCount(), static_cast<int>(a.gens.size())) << a.path;
        for (size_t i = 0; i < a.gens.size(); ++i) {
            // An empty slot is compared with null instead of being looked up.
            CAudioFilterGen* expected =
                a.gens[i] ? sharedAt<CAudioFilterGen>(std::string("flt.") + a.gens[i]) : nullptr;
            EXPECT_EQ(array->getGen(static_cast<int>(i)), expected) << a.path << " " << i;
        }
        // The first index past the end and the one before the start are the nearest invalid ones
        // on either side.
        EXPECT_EQ(array->getGen(static_cast<int>(a.gens.size())), nullptr);
        EXPECT_EQ(array->getGen(-1), nullptr);
    }
}

} // namespace
} // namespace zul
