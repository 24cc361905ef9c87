/*
 * Tests what the filter generators share: being looked up through an array, appending to a stage
 * list, and taking their kernel sets from a context. The fixture builds four generators under the
 * "flt" object, so that array items can refer to them as "shared::flt.lp" and the like. Later
 * tests follow a build into the context, where a workspace keeps one kernel set per key, and check
 * the table behind those keys. The last one covers the buffer slot a stage gives back when it is
 * destroyed.
 */
#include "Audio/Filters/CAudioFilterBypassGen.h"
#include "Audio/Filters/CAudioFilterGenArray.h"
#include "Audio/Filters/CAudioFilterKernelKeys.h"
#include "Audio/Filters/CAudioFilterKernelSet.h"
#include "Audio/Filters/CAudioFilterLPHP1Gen.h"
#include "Audio/Filters/CAudioFilterRBJGen.h"
#include "Audio/Filters/CTRVEKFilterWorkspace.h"
#include "Audio/Kernels/CTRVEKBiquadKernels.h"
#include "Audio/Kernels/CTRVEKFirstOrderKernels.h"
#include "Audio/Kernels/CTRVEKHalfBandKernels.h"
#include "FilterTestSupport.h"

namespace zul {
namespace {

// Only the type differs between the RBJ generators used here; the other attributes are fixed so
// that the tests compare like with like.
CodeNode rbj(const char* name, const char* type)
{
    return {"audio:fltgen-rbj",
            name,
            {{"type", type}, {"is-q", "false"}, {"is-type2", "true"}, {"is-inverted", "false"}},
            {}};
}

// The index is passed as text so that tests can also give negative or non-numeric values.
CodeNode arrayItem(const char* name, const char* index, const char* gen)
{
    return {"audio:fltgen-array-item", name, {{"index", index}, {"fltgen", gen}}, {}};
}

class FilterGenInterface : public FilterTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the generators are built into the shared tree it
        // provides. They must exist before any array item names them.
        FilterTest::SetUp();
        bypass = generator<CAudioFilterBypassGen>({"audio:fltgen-bypass", "bypass", {}, {}});
        lowPass = generator<CAudioFilterRBJGen>(rbj("lp", "0"));
        peaking = generator<CAudioFilterRBJGen>(rbj("peak", "6"));
        shelf = generator<CAudioFilterRBJGen>(rbj("shelf", "7"));
    }

    CAudioFilterBypassGen* bypass = nullptr;
    CAudioFilterRBJGen* lowPass = nullptr;
    CAudioFilterRBJGen* peaking = nullptr;
    CAudioFilterRBJGen* shelf = nullptr;
};

TEST_F(FilterGenInterface, ArraySlotsHoldTheirItemsAndNothingElse)
{
    auto* array = build<CAudioFilterGenArray>({"audio:fltgen-array",
                                               "fa",
                                               {},
                                               {arrayItem("i0", "0", "shared::flt.bypass"),
                                                arrayItem("i2", "2", "shared::flt.peak"),
                                                arrayItem("i2b", "2", "shared::flt.lp"),
                                                arrayItem("neg", "-2", "shared::flt.shelf"),
                                                {"core:object", "other", {}, {}}}});
    ASSERT_NE(array, nullptr);
    // The highest index used is 2, which makes three slots. Slot 1 has no item and reads as null,
    // the item at -2 adds no slot, and the child that is not an array item is passed over.
    EXPECT_EQ(array->slotCount(), 3);
    EXPECT_EQ(array->getGen(0), bypass);
    // A later item with the same index serves it.
    EXPECT_EQ(array->getGen(2), lowPass);
    for (int index : {-1, 1, 3, -2, 1000})
        EXPECT_EQ(array->getGen(index), nullptr) << index;
}

// Each faulty item is built as the only child of its own array, and the message that comes back
// must match word for word. The cases run from the index to the reference: missing, negative or
// non-numeric index, then empty, unknown or wrongly typed generator name.
TEST_F(FilterGenInterface, ArrayItemsReportWhatTheyCannotUse)
{
    struct Case {
        CodeNode item;
        std::string message;
    } cases[] = {
        {{"audio:fltgen-array-item", "noindex", {{"fltgen", "shared::flt.lp"}}, {}},
         "Invalid audio filter index '' specified "},
        {arrayItem("minus1", "-1", "shared::flt.lp"), "Invalid audio filter index '-1' specified "},
        {arrayItem("text", "two", "shared::flt.lp"), "Invalid audio filter index 'two' specified "},
        {arrayItem("empty", "0", ""), "Object name attribute 'fltgen' cannot be empty."},
        {arrayItem("missing", "0", "shared::flt.nothing"),
         "Name attribute 'fltgen' refers to a non-existent object 'shared::flt.nothing' ('flt.nothing')"},
        {arrayItem("wrong", "0", "shared::flt"),
         "Name attribute 'fltgen' refers to object 'shared::flt' ('flt') of incompatible type."},
    };
    for (const Case& c : cases) {
        std::string message = buildMessage({"audio:fltgen-array", std::string("fa-") + c.item.name, {}, {c.item}});
        EXPECT_EQ(message, c.message) << c.item.name;
    }
    // Without an array as its parent an item is refused, even though its index and generator are
    // valid.
    EXPECT_EQ(buildMessage(arrayItem("orphan", "0", "shared::flt.lp")), "CAudioFilterGenArray class parent expected.");
}

TEST_F(FilterGenInterface, BypassLeavesTheListAlone)
{
    CAudioFilterStageList list;
    // A non-zero latency makes a reset as visible as an addition.
    list.latency = 7;
    CAudioFilterStage* existing = CAudioFilterStage::create();
    list.stages.add(existing);
    const double params[3] = {1000.0, 1.0, 1.0};
    bypass->build(&list, 48000.0, params, 3, nullptr);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0), existing);
    EXPECT_EQ(list.latency, 7);
    // Other generators append behind what is there and leave the latency too.
    lowPass->build(&list, 48000.0, params, 3, nullptr);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0), existing);
    EXPECT_EQ(list.latency, 7);
}

TEST_F(FilterGenInterface, BuildsWithAndWithoutContextGiveTheSameCoefficients)
{
    CTRVEKContext context;
    // The head of the free list stands in for slot use: it must be the same after the three builds
    // with a context as before them.
    const int32_t freeHead = context.freeSlotHead();
    for (const CAudioFilterRBJGen* gen : {lowPass, peaking, shelf}) {
        const std::vector<double> params = {1234.0, 2.0, 0.7};
        std::vector<StageCopy> plain = buildStages(*gen, 44100.0, params);
        std::vector<StageCopy> withContext = buildStages(*gen, 44100.0, params, &context);
        ASSERT_EQ(plain.size(), 1u);
        ASSERT_EQ(withContext.size(), 1u);
        // Exact equality is meant: a context may only add the kernel set, never change how the
        // coefficients are computed.
        EXPECT_EQ(plain[0].numerator, withContext[0].numerator);
        EXPECT_EQ(plain[0].denominator, withContext[0].denominator);
        EXPECT_EQ(plain[0].kernelSet, nullptr);
        EXPECT_NE(withContext[0].kernelSet, nullptr);
    }
    // A build takes no buffer slot.
    EXPECT_EQ(context.freeSlotHead(), freeHead);
}

TEST_F(FilterGenInterface, KernelSetsAreSharedPerContextAndKey)
{
    CTRVEKContext first, second;
    const std::vector<double> params = {1000.0, 2.0, 1.0};
    // The stage list is gone once buildStages returns, yet peakSet is still read at the end of the
    // test. The sets must therefore live as long as the context and not belong to the stages.
    const auto* peakSet = buildStages(*peaking, 48000.0, params, &first)[0].kernelSet;
    const auto* shelfSet = buildStages(*shelf, 48000.0, params, &first)[0].kernelSet;
    const auto* otherContextSet = buildStages(*peaking, 48000.0, params, &second)[0].kernelSet;
    // Peaking and shelf are different filter types but use the same key, so one set serves both. A
    // second context gets its own set even for the same key.
    EXPECT_EQ(peakSet, shelfSet);
    EXPECT_NE(peakSet, otherContextSet);

    auto* workspace = dynamic_cast<CTRVEKFilterWorkspace*>(first.findWorkspace(CTRVEKContext::kFilterWorkspaceKey));
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->context(), &first);
    // Obtaining the workspace again returns the one the builds created, so its sets are kept.
    EXPECT_EQ(CTRVEKFilterWorkspace::obtain(&first), workspace);
    EXPECT_NE(CTRVEKFilterWorkspace::obtain(&second), workspace);
    EXPECT_EQ(workspace->kernelSetCount(), 1);
    // An existing key keeps its set, whatever values a later caller gives.
    EXPECT_EQ(workspace->getKernelSet(CAudioFilterKernelKeys::kBiquad, nullptr, nullptr, nullptr, 1), peakSet);
    // The state size is still 200, not the 1 passed in the call above.
    EXPECT_EQ(peakSet->stateSize, 200);
}

// Compares the key table with its expected kernels and state sizes, for keys 1, 4 and 8 to 15. The
// half-band rows use one kernel for both init and update, while the first-order and biquad rows
// have a separate update kernel. Within keys 9 and 10, and within 11 to 15, only the process
// kernel differs.
TEST_F(FilterGenInterface, EveryKeyNamesItsKernels)
{
    struct Case {
        int32_t key;
        const CTRVEKKernel* init;
        const CTRVEKKernel* update;
        const CTRVEKKernel* process;
        int32_t stateSize;
    } cases[] = {
        {1, &CTRVEKHalfBandKernels::flthbf2i, &CTRVEKHalfBandKernels::flthbf2i, &CTRVEKHalfBandKernels::flthbf2, 160},
        {4, &CTRVEKHalfBandKernels::flthbf8i, &CTRVEKHalfBandKernels::flthbf8i, &CTRVEKHalfBandKernels::flthbf8, 400},
        {8, &CTRVEKHalfBandKernels::flthbf16i, &CTRVEKHalfBandKernels::flthbf16i, &CTRVEKHalfBandKernels::flthbf16,
         720},
        {9, &CTRVEKFirstOrderKernels::fltlphp1i, &CTRVEKFirstOrderKernels::fltlphp1u, &CTRVEKFirstOrderKernels::fltlp1,
         80},
        {10, &CTRVEKFirstOrderKernels::fltlphp1i, &CTRVEKFirstOrderKernels::fltlphp1u, &CTRVEKFirstOrderKernels::flthp1,
         80},
        {11, &CTRVEKBiquadKernels::fltbiqi, &CTRVEKBiquadKernels::fltbiqu, &CTRVEKBiquadKernels::fltbiqcommon, 200},
        {12, &CTRVEKBiquadKernels::fltbiqi, &CTRVEKBiquadKernels::fltbiqu, &CTRVEKBiquadKernels::fltbiqlp, 200},
        {13, &CTRVEKBiquadKernels::fltbiqi, &CTRVEKBiquadKernels::fltbiqu, &CTRVEKBiquadKernels::fltbiqhp, 200},
        {14, &CTRVEKBiquadKernels::fltbiqi, &CTRVEKBiquadKernels::fltbiqu, &CTRVEKBiquadKernels::fltbiqbp, 200},
        {15, &CTRVEKBiquadKernels::fltbiqi, &CTRVEKBiquadKernels::fltbiqu, &CTRVEKBiquadKernels::fltbiqnotch, 200},
    };
    for (const Case& c : cases) {
        // A fresh set for each key, so that values left from the row before cannot make a lookup
        // pass.
        CAudioFilterKernelSet set;
        ASSERT_TRUE(CAudioFilterKernelKeys::lookup(c.key, set)) << c.key;
        EXPECT_EQ(set.initKernel, c.init) << c.key;
        EXPECT_EQ(set.updateKernel, c.update) << c.key;
        EXPECT_EQ(set.processKernel, c.process) << c.key;
        EXPECT_EQ(set.stateSize, c.stateSize) << c.key;
    }
    CAudioFilterKernelSet set;
    // 0 and 16 lie directly outside the range of keys from 1 to 15.
    for (int32_t key : {0, 16, -1, 0xFFFF})
        EXPECT_FALSE(CAudioFilterKernelKeys::lookup(key, set)) << key;
}

TEST_F(FilterGenInterface, DestroyingAStageReleasesOnlyItsOwnSlot)
{
    CTRVEKContext context;
    const int32_t held = context.allocSlot(64);
    CAudioFilterStage* owning = CAudioFilterStage::create();
    owning->coefBuffer.context = &context;
    // A handle with a byte offset still names its slot by the low bits.
    owning->coefBuffer.handle = CTRVEKBufferHandle::advance(held, 2);
    owning->coefCount = 6;
    CAudioFilterStage::destroy(owning);
    // The stage held the slot's one reference, so destroying it brings the count to 0.
    EXPECT_EQ(context.slotRefCount(held), 0);

    const int32_t other = context.allocSlot(64);
    // Read after the second allocation, because allocating can itself move the head.
    const int32_t freeHead = context.freeSlotHead();
    CAudioFilterStage::destroy(CAudioFilterStage::create());
    EXPECT_EQ(context.freeSlotHead(), freeHead);
    EXPECT_EQ(context.slotRefCount(other), 1);
    // No stage owns this slot, so the test has to release it itself.
    context.releaseSlot(other);
}

} // namespace
} // namespace zul
