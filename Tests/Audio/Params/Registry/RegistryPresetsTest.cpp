/*
 * These tests apply presets to the parameters of a built instance and capture presets back from
 * them. Presets are put together entry by entry, applied through the registry, and the outcome is
 * read from the parameters and, in several tests, from the audio side as well. A full apply also
 * resets storable parameters that the preset leaves out, while an apply as defaults leaves current
 * values alone. The later tests follow a list registry, whose selector picks a preset for its own
 * group, and an apply that fails on one entry.
 */
#include "Audio/Params/CAudioParamGuard.h"
#include "RegistryTestSupport.h"

#include <chrono>
#include <future>

namespace zul {
namespace {

class RegistryPresets : public InstanceTest {
protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        buildInstance();
    }

    // With asDefaults the entries become the values that a later resetToDefaults() brings back,
    // and the current values stay. The change context is empty, and a group of -1 does not limit
    // the apply to one group.
    CError* apply(const CAudioPreset& preset, bool asDefaults = false, int32_t group = -1)
    {
        CAudioParamChangeContext empty;
        return registry()->applyPreset(preset, asDefaults, empty, false, group, -1);
    }
};

// The bank's default preset differs from the definitions' defaults, so that
// a reset to the wrong one shows.
class RegistryFullApply : public InstanceTest {
protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        CAudioPreset stored;
        stored.setName(CString("y0au:Stored"));
        stored.setEntry(CString("freq"), entryBytes("defs.freq", {{250}, {260}}));
        // The item has to be stored before buildInstance(), because the master takes its default
        // preset from the store while the instance is being built.
        writeItem(false, "default-preset", bytesOf(stored), "aprs");
        buildInstance();
    }

    CError* apply(const CAudioPreset& preset)
    {
        CAudioParamChangeContext empty;
        return registry()->applyPreset(preset, false, empty, false, -1, -1);
    }
};

TEST_F(RegistryFullApply, AFullApplyResetsWhatThePresetDoesNotName)
{
    // If the stored preset were not in effect, the check for 100 further down could not tell the
    // definition's default from the bank's.
    ASSERT_EQ(values("freq"), Values{250}) << "the bank's default";
    // Each parameter is first moved to a value of its own, so that written, reset and kept can be
    // told apart: gain goes from 5 to the entry's 4, freq from 300 to 100, while oversampling
    // stays at 2 and level at 0.25.
    edit("gain", {5});
    edit("freq", {300});
    edit("oversampling", {2});
    edit("level", {0.25});
    CAudioPreset preset;
    preset.setName(CString("y0au:Some"));
    preset.setEntry(CString("gain"), entryBytes("defs.gain", {{4}}));
    ASSERT_EQ(messageOf(apply(preset)), "");
    EXPECT_EQ(values("gain"), Values{4});
    EXPECT_EQ(values("freq"), Values{100}) << "the definition's default, not the bank's";
    EXPECT_EQ(values("freq", 1), Values{}) << "a reset empties the groups beyond the first";
    EXPECT_EQ(values("oversampling"), Values{2}) << "kept when the preset does not name it";
    EXPECT_EQ(values("level"), Values{0.25}) << "not storable";

    // The entry is named by its path below the master's hierarchy. Now that the preset names the
    // parameter, the 2 that the first apply kept gives way to 3.
    preset.setEntry(CString("io-params.oversampling"), entryBytes("defs.oversampling", {{3}}));
    ASSERT_EQ(messageOf(apply(preset)), "");
    EXPECT_EQ(values("oversampling"), Values{3}) << "taken from its routing entry";
    EXPECT_EQ(audioValues("oversampling"), Values{3});
    EXPECT_EQ(audioValues("freq"), Values{100});
}

TEST_F(RegistryPresets, ADefaultsApplyOnlyTouchesWhatThePresetNames)
{
    edit("freq", {300});
    CAudioPreset preset;
    preset.setEntry(CString("gain"), entryBytes("defs.gain", {{6}}));
    ASSERT_EQ(messageOf(apply(preset, true)), "");
    // An apply as defaults does not write the value, so gain still has its old 1; the 6 appears
    // when the parameter is reset.
    EXPECT_EQ(values("gain"), Values{1});
    EXPECT_EQ(values("freq"), Values{300});
    param("gain")->resetToDefaults(-1, -1, nullptr, nullptr, false);
    EXPECT_EQ(values("gain"), Values{6});
}

// An entry naming no parameter of the product creates none, even with a
// definition that exists, and the others still apply.
TEST_F(RegistryPresets, AnEntryNamingNoParameterCreatesNone)
{
    // Counted before the apply, so that a parameter created under some other name would show too.
    const int32_t before = m_collector->paramCount();
    CAudioPreset preset;
    preset.setEntry(CString("extra.gain"), entryBytes("defs.gain", {{8}, {9}}));
    preset.setEntry(CString("unknown"), entryBytes("defs.no-such-definition", {{1}}));
    preset.setEntry(CString("gain"), entryBytes("defs.gain", {{7}}));
    // Entries without a parameter are passed over without an error, so the message is empty
    // although two of the three entries match nothing.
    ASSERT_EQ(messageOf(apply(preset)), "");
    EXPECT_EQ(values("gain"), Values{7});
    EXPECT_EQ(m_collector->findParam(CString("plugin.modMain.extra.gain")), nullptr);
    EXPECT_EQ(m_collector->paramCount(), before);
}

TEST_F(RegistryPresets, CaptureTakesStorableAndOnRequestPersistentParameters)
{
    editText("instance-name", "Studio");
    CAudioPreset without;
    // The second argument asks for the preset's name, which is set here and stays empty in the
    // capture below. The third is false, which keeps the persistent instance-name out, and group
    // -1 takes parameters whatever their groups.
    registry()->storeParamsToPreset(without, true, false, -1);
    EXPECT_EQ(textOf(without.name()), "y0au:Default");
    EXPECT_NE(without.entry(CString("gain")), nullptr);
    EXPECT_NE(without.entry(CString("modTavelEQ.dynmode")), nullptr);
    EXPECT_EQ(without.entry(CString("level")), nullptr);
    EXPECT_EQ(without.entry(CString("instance-name")), nullptr);
    EXPECT_EQ(without.entry(CString("preset-name")), nullptr);
    // A list registry's member rides with its selector, so that what was set
    // after the list preset was chosen is kept.
    EXPECT_NE(without.entry(CString("modTavelEQ.dyn-params.attack")), nullptr);

    CAudioPreset with;
    // Group 1 limits the capture to parameters that have such a group, so freq is taken and gain
    // is not.
    registry()->storeParamsToPreset(with, false, true, 1);
    EXPECT_EQ(textOf(with.name()), "");
    EXPECT_NE(with.entry(CString("freq")), nullptr) << "freq has a group 1";
    EXPECT_EQ(with.entry(CString("gain")), nullptr) << "gain has no group 1";
}

TEST_F(RegistryPresets, ABankCaptureCarriesThePersistentValuesIntoEveryPreset)
{
    editText("instance-name", "Studio");
    CMemoryWriteBuffer out;
    ASSERT_EQ(messageOf(registry()->acquirePreset(false, out, true)), "");
    CDataBlock bytes;
    ASSERT_EQ(messageOf(out.moveTo(bytes, false)), "");
    CAudioPresetBank bank;
    CMemoryReader reader(bytes.data(), bytes.size());
    ASSERT_EQ(messageOf(bank.read(reader)), "");
    ASSERT_EQ(bank.presetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        // An entry is raw bytes. To read it, the test applies it alone as the default and resets
        // the parameter, so an entry with another value would replace "Studio" in the check.
        const CDataBlock* entry = bank.preset(i)->entry(CString("instance-name"));
        ASSERT_NE(entry, nullptr) << i;
        CAudioPreset one;
        one.setEntry(CString("instance-name"), *entry);
        registry()->applyPreset(one, true, CAudioParamChangeContext(), true, -1, -1);
        param("instance-name")->resetToDefaults(-1, -1, nullptr, nullptr, false);
        EXPECT_EQ(text("instance-name"), "Studio") << i;
    }
}

TEST_F(RegistryPresets, TheSelectorChoosesAListPresetForItsGroup)
{
    // The selector is rounded to an index: 2.6 gives 3 (Hard), -0.4 gives 0 (Off) and 1.2 gives 1
    // (Soft). The values 4 and -0.6 round to 4 and -1, outside the four list presets, so nothing
    // is applied and Soft stays. Clamping would show as Hard or Off.
    struct Case {
        double selector;
        double attack;
        std::string name;
    } cases[] = {{2.6, 40, "Hard"}, {-0.4, 10, "Off"}, {1.2, 20, "Soft"}, {4, 20, "Soft"}, {-0.6, 20, "Soft"}};
    for (const Case& c : cases) {
        edit("modTavelEQ.dynmode", {c.selector}, 1);
        EXPECT_EQ(values("modTavelEQ.dyn-params.attack", 1), Values{c.attack}) << c.selector;
        EXPECT_EQ(text("modTavelEQ.dyn-params.mode-name", 1), c.name) << c.selector;
        EXPECT_EQ(values("modTavelEQ.dyn-params.attack", 0), Values{10}) << "the other group stays";
    }
    EXPECT_EQ(audioValues("modTavelEQ.dyn-params.attack", 1), Values{20});
    // The list values travel with the selector's change, outside its undo
    // entry: undo writes the selector, which applies its list preset again.
    const CAudioParamUndoEntry& last = *m_undo->history()->entries()[4];
    EXPECT_EQ(last.params().count(), 1);
    m_undo->goToPosition(3, true);
    // Position 3 leaves the first three of the five edits in effect, so the selector is back at
    // 1.2 and its preset gives 20. Position 1 leaves the first edit, 2.6, which gives 40.
    EXPECT_EQ(values("modTavelEQ.dyn-params.attack", 1), Values{20});
    m_undo->goToPosition(1, true);
    EXPECT_EQ(values("modTavelEQ.dyn-params.attack", 1), Values{40});
}

// The list registry applies the chosen preset after the selector's lock is
// released: a registry's lock comes before every parameter's, so another
// thread can write the selector while the list values are being applied.
TEST_F(RegistryPresets, AListPresetIsAppliedWithTheSelectorFree)
{
    // Called when a list value is written, it tries to take the selector's guard on another thread
    // and notes whether that succeeds within five seconds.
    class CProbe : public CBridge {
    public:
        // The other threads are waited for after the edit: were the
        // selector's lock held, they could end only then.
        void onBridgeNotify(const CBridgeRecord*) override
        {
            // The future is kept because the destructor of a future from std::async blocks until
            // its thread ends. Dropped here, it would wait inside the notification.
            others.push_back(std::async(std::launch::async, [this] { CAudioParamGuard guard(*selector, nullptr); }));
            selectorWasFree =
                selectorWasFree && others.back().wait_for(std::chrono::seconds(5)) == std::future_status::ready;
            ++count;
        }
        CAudioParam* selector = nullptr;
        std::vector<std::future<void>> others;
        bool selectorWasFree = true;
        int count = 0;
    };
    CProbe probe;
    probe.selector = param("modTavelEQ.dynmode");
    probe.attach(m_collector, param("modTavelEQ.dyn-params.attack"));
    edit("modTavelEQ.dynmode", {3}, 1);
    // Detached first, so that no notification can start another thread; clear() then waits for
    // those already started.
    probe.attach(nullptr, nullptr);
    probe.others.clear();
    // Without a notification, selectorWasFree would still hold its initial true and prove nothing.
    EXPECT_GT(probe.count, 0);
    EXPECT_TRUE(probe.selectorWasFree);
    EXPECT_EQ(values("modTavelEQ.dyn-params.attack", 1), Values{40});
}

TEST_F(RegistryPresets, AFailingEntryStillReachesTheAudioSideWithWhatWasWritten)
{
    CDataBlock broken = entryBytes("defs.gain", {{3}});
    // Without its last four bytes the entry ends too early, so reading it fails.
    broken.assign(broken.data(), broken.size() - 4);
    CAudioPreset preset;
    preset.setEntry(CString("freq"), entryBytes("defs.freq", {{500}, {600}}));
    preset.setEntry(CString("gain"), broken);
    EXPECT_NE(messageOf(apply(preset)), "");
    // The error does not take back what was applied: freq keeps its new groups, gain stays at its
    // old 1, and the audio side receives the 600 too, so both sides agree after the failure.
    EXPECT_EQ(values("freq", 1), Values{600});
    EXPECT_EQ(values("gain"), Values{1});
    EXPECT_EQ(audioValues("freq", 1), Values{600});
}

} // namespace
} // namespace zul
