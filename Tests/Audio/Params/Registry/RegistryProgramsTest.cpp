/*
 * The master registry is tested here as the host's list of programs: reading names, renaming, and
 * switching between presets that each keep their own edits and undo history. The current preset's
 * name and the preset-name parameter are tied together, so a rename writes the parameter and an
 * edit of its group 0 changes the name. A counting bridge on the registry shows how many
 * notifications an operation sends and from whom. It is attached once the instance exists and
 * detached before the instance is torn down.
 */
#include "RegistryTestSupport.h"

#include <thread>

namespace zul {
namespace {

using Lines = std::vector<std::string>;

class RegistryPrograms : public InstanceTest {
protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        buildInstance();
        m_changes.attach(registry(), nullptr);
    }
    void TearDown() override
    {
        // m_changes lives until the fixture is destroyed, so it lets go of the registry before the
        // base class tears the instance down.
        m_changes.attach(nullptr, nullptr);
        InstanceTest::TearDown();
    }

    std::string nameOf(int32_t index)
    {
        CString name;
        return textOf(registry()->getPresetName(name, index));
    }
    std::string currentName()
    {
        CString name;
        return textOf(registry()->getCurrentPresetName(name));
    }

    // Channel 0 of the master registry.
    CCountingBridge m_changes;
};

TEST(PresetNames, SplitAtTheFirstColon)
{
    // The first colon alone separates, so "a:b:c" gives "a" and "b:c". A leading colon gives the
    // same empty prefix as no colon at all.
    struct Case {
        const char* name;
        const char* prefix;
        const char* title;
    } cases[] = {{"y0au:Default", "y0au", "Default"}, {"Default", "", "Default"}, {"y0au:", "y0au", ""},
                 {":Default", "", "Default"},         {"a:b:c", "a", "b:c"},      {"", "", ""}};
    for (const Case& c : cases) {
        // Both outputs start as "x", so one that is left unwritten fails the cases that expect an
        // empty string.
        CString prefix("x");
        CString title("x");
        splitPresetName(CString(c.name), prefix, title);
        EXPECT_EQ(narrowOf(prefix), c.prefix) << c.name;
        EXPECT_EQ(narrowOf(title), c.title) << c.name;
    }
    CString wide;
    wide.assignWide(u"id:\u20AC");
    CString prefix;
    CString title;
    splitPresetName(wide, prefix, title);
    // Splitting keeps the string's width: the title behind "id:" is still wide and holds the
    // single unit 20AC.
    EXPECT_TRUE(title.isWide());
    EXPECT_EQ(unitsOf(title), u"\u20AC");
}

TEST_F(RegistryPrograms, TheSessionPresetsAreTheHostsPrograms)
{
    CAudioParamRegistry* master = registry();
    EXPECT_EQ(master->getPresetCount(), 3);
    EXPECT_EQ(master->getCurrentPreset(), 0);
    EXPECT_EQ(currentName(), "y0au:Default");
    EXPECT_EQ(nameOf(2), "y0au:Dark");
    EXPECT_EQ(nameOf(3), "");
    EXPECT_EQ(nameOf(-1), "") << "outside the session bank, not the current preset";
    EXPECT_EQ(nameOf(-2), "");
    CStringList names;
    // Starts at a value that is no valid index, so that a call which does not set it shows.
    int32_t current = 7;
    master->getPresetNames(false, names, current);
    EXPECT_EQ(current, 0);
    ASSERT_EQ(names.count(), 3);
    EXPECT_EQ(textOf(*names[1]), "y0au:Bright");
    // With the first argument true no preset counts as current, so the index becomes -1, while
    // three names are still listed.
    master->getPresetNames(true, names, current);
    EXPECT_EQ(current, -1);
    EXPECT_EQ(names.count(), 3);
    // Registries that are not master have no programs.
    CAudioParamRegistry* eq = registry("param-registry-eq");
    EXPECT_EQ(eq->getPresetCount(), 0);
    // The string starts filled, and names still holds three entries from the call above, so both
    // checks show that old content is cleared.
    CString none("x");
    EXPECT_EQ(textOf(eq->getPresetName(none, 0)), "");
    eq->getPresetNames(false, names, current);
    EXPECT_EQ(names.count(), 0);
    EXPECT_EQ(current, -1);
}

TEST_F(RegistryPrograms, RenamingTheCurrentPresetIsOneUndoStep)
{
    CAudioParamRegistry* master = registry();
    // The new name is given without a prefix, and the preset keeps its "y0au:". As preset 0 is
    // current, the parameter is written as well, and that write is the undo step.
    master->renamePreset(0, CString("Lead"), this);
    EXPECT_EQ(currentName(), "y0au:Lead");
    EXPECT_EQ(text("preset-name"), "Lead");
    EXPECT_EQ(historyLines(), (Lines{"Undo history start", "Program name change"}));
    EXPECT_EQ(m_changes.count, 1);
    EXPECT_EQ(m_changes.lastSender, this);

    // Preset 2 is not current, so neither the parameter nor the history changes, yet the listeners
    // are told.
    master->renamePreset(2, CString("Pad"), this);
    EXPECT_EQ(nameOf(2), "y0au:Pad");
    EXPECT_EQ(text("preset-name"), "Lead");
    EXPECT_EQ(historyLines().size(), 2u);
    EXPECT_EQ(m_changes.count, 2);

    // Index 3 is past the last preset; the call does nothing and sends no notification.
    master->renamePreset(3, CString("None"), this);
    EXPECT_EQ(m_changes.count, 2);

    // Undoing the step brings the old name back into the parameter, which
    // the name follows.
    m_undo->goToPosition(0, true);
    EXPECT_EQ(text("preset-name"), "Default");
    EXPECT_EQ(currentName(), "y0au:Default");
}

TEST_F(RegistryPrograms, TheNameFollowsEditsOfGroupZeroByOthers)
{
    editText("preset-name", "Edited");
    EXPECT_EQ(currentName(), "y0au:Edited");
    EXPECT_EQ(m_changes.count, 1);
    // Group 1 of the parameter has no part in the program's name.
    editText("preset-name", "Side", 1);
    EXPECT_EQ(currentName(), "y0au:Edited");
    // The registry's own writes do not come back as an edit.
    CAudioParamRegistry* master = registry();
    {
        CAudioParamRegistry::Scope scope(*master, true);
        // The parameter receives the title without its prefix, "Stored", while the preset keeps
        // "y0au:Edited".
        master->setPresetName(CString("y0au:Stored"), false, false, true, this, nullptr, 0);
    }
    EXPECT_EQ(text("preset-name"), "Stored");
    EXPECT_EQ(currentName(), "y0au:Edited");
}

TEST_F(RegistryPrograms, EachPresetKeepsItsEditsAndItsHistory)
{
    CAudioParamRegistry* master = registry();
    master->setCurrentPreset(2, this);
    EXPECT_EQ(values("gain"), Values{0.5});
    EXPECT_EQ(values("oversampling"), Values{3});
    EXPECT_EQ(historyLines(), Lines{"Undo history start"});
    edit("gain", {0.7}, 0, "Gain 2");
    edit("freq", {70}, 0, "Freq 2");
    // One step back leaves "Gain 2" in effect and undoes "Freq 2", so the preset is left with an
    // edit that can still be redone.
    m_undo->goToPosition(1, true);

    master->setCurrentPreset(0, this);
    EXPECT_EQ(values("gain"), Values{1});
    EXPECT_EQ(values("freq"), Values{100});
    EXPECT_EQ(historyLines(), Lines{"Undo history start"});
    edit("gain", {1.5}, 0, "Gain 0");

    master->setCurrentPreset(2, this);
    EXPECT_EQ(values("gain"), Values{0.7});
    EXPECT_EQ(values("freq"), Values{100}) << "the undone edit stays undone";
    // The position comes back together with the entries. It is 1 of 2, which is why the redo to 2
    // below can bring freq to 70.
    int32_t position = -1;
    EXPECT_EQ(historyLines(&position), (Lines{"Undo history start", "Gain 2", "Freq 2"}));
    EXPECT_EQ(position, 1);
    EXPECT_EQ(audioValues("gain"), Values{0.7});
    m_undo->goToPosition(2, true);
    EXPECT_EQ(values("freq"), Values{70});

    master->setCurrentPreset(0, this);
    EXPECT_EQ(values("gain"), Values{1.5});
    EXPECT_EQ(historyLines(), (Lines{"Undo history start", "Gain 0"}));
    EXPECT_EQ(master->presetHistory(0), nullptr) << "the current preset's history is the undo's";
    ASSERT_NE(master->presetHistory(2), nullptr);
    // Both entries are counted, whether undone or not, because the history is set aside whole when
    // its preset is left.
    EXPECT_EQ(master->presetHistory(2)->entries().count(), 2);
}

TEST_F(RegistryPrograms, SwitchingToNoOtherPresetChangesNothing)
{
    edit("gain", {4});
    // Read after the edit, so that the comparison covers the switches alone.
    const int historyChanges = m_undo->changes;
    // Index 0 is already current, and -1 and 3 lie outside the bank. Loading preset 0 again would
    // lose the edited gain of 4.
    for (int32_t index : {0, -1, 3})
        registry()->setCurrentPreset(index, this);
    EXPECT_EQ(registry()->getCurrentPreset(), 0);
    EXPECT_EQ(values("gain"), Values{4});
    EXPECT_EQ(m_changes.count, 0);
    EXPECT_EQ(m_undo->changes, historyChanges);
    // Registries that are not master have no programs to switch.
    registry("param-registry-eq")->setCurrentPreset(1, this);
    // Preset 1 has a gain of its own, so a switch made through the wrong registry would show here.
    EXPECT_EQ(values("gain"), Values{4});
}

TEST_F(RegistryPrograms, AProgramSwitchIsNotifiedAfterTheLocksAreReleased)
{
    // Asks for the current preset from a second thread while the notification is running. The
    // answer must already be the new index, 1.
    struct CheckingBridge : CBridge {
        CAudioParamRegistry* registry = nullptr;
        bool free = false;
        void onBridgeNotify(const CBridgeRecord*) override
        {
            // A listener may ask the registry back on another thread.
            std::thread other([this] { free = registry->getCurrentPreset() == 1; });
            // Waiting inside the callback is the test itself: if the switch still held a lock that
            // getCurrentPreset() needs, the thread could not finish and the test would hang.
            other.join();
        }
    } checking;
    checking.registry = registry();
    checking.attach(registry(), nullptr);
    registry()->setCurrentPreset(1, this);
    checking.attach(nullptr, nullptr);
    EXPECT_TRUE(checking.free);
}

} // namespace
} // namespace zul
