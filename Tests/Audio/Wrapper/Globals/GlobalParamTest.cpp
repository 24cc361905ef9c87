#include "Audio/Params/CAudioParamDef.h"
#include "Audio/Wrapper/CAudioWrapperGlobalParam.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CObject.h"
#include "GlobalsTestSupport.h"

#include <thread>

namespace zul::globals_test {
namespace {

// The host or an editor: a sender that is none of the bridges.
const int kOutsideSender = 0;

using GlobalParams = GlobalsTest;

TEST_F(GlobalParams, WithoutItemTheDefaultStaysAndNothingIsWritten)
{
    ItemWrites writes(&CGlobalData::instance(), "denorm-enable");
    auto wrapper = create();
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(value(param(*wrapper, "denorm-enable")), 1.0);
    EXPECT_DOUBLE_EQ(value(param(*wrapper, "meter-rmstime")), 0.3);
    EXPECT_EQ(writes.count, 0);
    ASSERT_FALSE(CGlobalData::instance().userFolder().isEmpty());
    EXPECT_FALSE(std::filesystem::exists(text(CGlobalData::instance().userFolder()) + "denorm-enable"));
    EXPECT_EQ(wrapper->globalParams.count(), 5);
}

// One change in one instance: one write, every other instance follows, none
// writes again, and the next instance of the next run starts with it.
TEST_F(GlobalParams, AChangeIsSharedWrittenOnceAndKept)
{
    ItemWrites writes(&CGlobalData::instance(), "denorm-enable");
    auto a = create();
    auto b = create();
    ASSERT_TRUE(a && b);
    setValue(param(*a, "denorm-enable"), 0.0, &kOutsideSender);
    EXPECT_EQ(writes.count, 1);
    EXPECT_EQ(value(param(*b, "denorm-enable")), 0.0);
    EXPECT_EQ(CGlobalData::instance().readStringItem(CString("denorm-enable"), CString()), "Off");

    // The local store holds the product's own settings.
    ItemWrites localWrites(&CLocalData::instance(), "integration-time");
    setValue(param(*b, "meter-rmstime"), 0.12, &kOutsideSender);
    EXPECT_EQ(localWrites.count, 1);
    EXPECT_DOUBLE_EQ(value(param(*a, "meter-rmstime")), 0.12);

    a.reset();
    b.reset();
    forgetCachedItems();
    auto next = create();
    ASSERT_TRUE(next);
    EXPECT_EQ(value(param(*next, "denorm-enable")), 0.0);
    EXPECT_DOUBLE_EQ(value(param(*next, "meter-rmstime")), 0.12);
    EXPECT_EQ(writes.count, 1);
}

// What is stored is the display text, unless it would not read back: a
// value that no item of its list names is stored as its number.
TEST_F(GlobalParams, EveryStoredTextReadsBack)
{
    struct Case {
        const char* param;
        const char* item;
        bool global;
        double value;
        const char* stored;
    };
    const Case cases[] = {
        {"denorm-enable", "denorm-enable", true, 0.0, "Off"},
        {"lp-oversampling-enable", "lp-oversampling-enable", false, 1.0, "1"},
        {"meter-peaktime", "peak-level-hold-time", false, 0.25, "250"},
    };
    auto first = create();
    ASSERT_TRUE(first);
    for (const Case& c : cases)
        setValue(param(*first, c.param), c.value, &kOutsideSender);
    first.reset();
    forgetCachedItems();
    auto next = create();
    ASSERT_TRUE(next);
    for (const Case& c : cases) {
        CApplicationData& store = c.global ? static_cast<CApplicationData&>(CGlobalData::instance())
                                           : static_cast<CApplicationData&>(CLocalData::instance());
        EXPECT_EQ(text(store.readStringItem(CString(c.item), CString())), c.stored);
        EXPECT_DOUBLE_EQ(value(param(*next, c.param)), c.value) << c.param;
    }
}

// A global parameter that a process defines after the instance was bound
// takes the stored setting, and so does a redefinition; the definition's
// defaults overwrite nothing.
TEST_F(GlobalParams, ALaterDefinitionTakesTheStoredSetting)
{
    const auto* definition =
        dynamic_cast<CAudioParamDef*>(CObject::sharedRoot()->findObject(CString("audio.modMain.meter-releasetime")));
    ASSERT_NE(definition, nullptr);
    struct Case {
        const char* stored;
        double expected;
    };
    const Case cases[] = {{"500", 0.5}, {nullptr, 1.0}};
    for (const Case& c : cases) {
        if (c.stored) {
            ASSERT_TRUE(CLocalData::instance().writeStringItem(CString("release-time"), CString(c.stored), nullptr));
        }
        ItemWrites writes(&CLocalData::instance(), "release-time");
        auto wrapper = create();
        ASSERT_TRUE(wrapper);
        CAudioParam* release = param(*wrapper, "meter-releasetime");
        ASSERT_TRUE(release->isDefined());
        EXPECT_DOUBLE_EQ(value(release), c.expected);
        release->define(definition->info(), nullptr, nullptr);
        EXPECT_DOUBLE_EQ(value(release), c.expected);
        EXPECT_EQ(writes.count, 0);
        setValue(release, 0.75, &kOutsideSender);
        EXPECT_EQ(writes.count, 1);
        EXPECT_EQ(text(CLocalData::instance().readStringItem(CString("release-time"), CString())), "750");
        std::filesystem::remove(text(CLocalData::instance().userFolder()) + "release-time");
        forgetCachedItems();
    }
}

TEST_F(GlobalParams, StoredTextsAreAppliedOrIgnored)
{
    struct Case {
        const char* stored;
        double expected;
    };
    // "Off" and "On" are the converter's texts; anything else leaves the
    // default, as does an empty item.
    const Case cases[] = {{"Off", 0.0}, {"On", 1.0}, {"Maybe", 1.0}, {"", 1.0}, {"0", 0.0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(CGlobalData::instance().writeStringItem(CString("denorm-enable"), CString(c.stored), nullptr));
        auto wrapper = create();
        ASSERT_TRUE(wrapper);
        EXPECT_EQ(value(param(*wrapper, "denorm-enable")), c.expected) << c.stored;
    }
}

TEST_F(GlobalParams, AnotherWritersRejectedTextLeavesTheValue)
{
    auto wrapper = create();
    ASSERT_TRUE(wrapper);
    setValue(param(*wrapper, "denorm-enable"), 0.0, &kOutsideSender);
    ASSERT_TRUE(CGlobalData::instance().writeStringItem(CString("denorm-enable"), CString("Maybe"), nullptr));
    EXPECT_EQ(value(param(*wrapper, "denorm-enable")), 0.0);
    ASSERT_TRUE(CGlobalData::instance().writeStringItem(CString("denorm-enable"), CString("On"), nullptr));
    EXPECT_EQ(value(param(*wrapper, "denorm-enable")), 1.0);
}

// A change made on the thread that runs the host's processing waits for
// another call (or the suspend) before the file is written.
TEST_F(GlobalParams, AChangeOnTheAudioThreadIsWrittenLater)
{
    ItemWrites writes(&CGlobalData::instance(), "denorm-enable");
    auto a = create();
    auto b = create();
    ASSERT_TRUE(a && b);
    std::thread audio([&] {
        a->markAudioThread();
        setValue(param(*a, "denorm-enable"), 0.0, &kOutsideSender);
    });
    audio.join();
    EXPECT_EQ(writes.count, 0);
    EXPECT_EQ(value(param(*b, "denorm-enable")), 1.0);
    a->writePendingGlobals();
    EXPECT_EQ(writes.count, 1);
    EXPECT_EQ(value(param(*b, "denorm-enable")), 0.0);

    // Suspend writes what the audio thread left, on whatever thread it runs.
    std::thread audioAgain([&] {
        a->markAudioThread();
        setValue(param(*a, "denorm-enable"), 1.0, &kOutsideSender);
        a->activate();
        a->deactivate();
    });
    audioAgain.join();
    EXPECT_EQ(writes.count, 2);
    EXPECT_EQ(value(param(*b, "denorm-enable")), 1.0);
}

TEST_F(GlobalParams, APendingChangeIsWrittenWhenTheInstanceCloses)
{
    auto a = create();
    ASSERT_TRUE(a);
    a->markAudioThread();
    setValue(param(*a, "denorm-enable"), 0.0, &kOutsideSender);
    a.reset();
    EXPECT_EQ(CGlobalData::instance().readStringItem(CString("denorm-enable"), CString()), "Off");
}

} // namespace
} // namespace zul::globals_test
