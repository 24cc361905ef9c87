/*
 * Checks how a parameter registry hands out presets and banks as bytes and takes them back. The
 * acquire helpers write to a memory buffer, and the activate helpers read such bytes and return
 * the error text. The tests then compare parameter values, preset names and the undo history,
 * which have to change together. A preset is accepted only if the id before the colon in its name
 * fits the registry. A preset activation is one undo step, while a loaded bank starts its presets
 * without history.
 */
#include "RegistryTestSupport.h"

namespace zul {
namespace {

using Lines = std::vector<std::string>;

// The helpers turn errors into strings, where an empty string means success, so that a test can
// compare the exact message in one line.
class RegistryActivation : public InstanceTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the new registry refers to objects of the
        // running instance, such as the parameter collector.
        InstanceTest::SetUp();
        // A second equalizer registry without a group-names parameter.
        buildInstance({{"audio:param-registry",
                        "eq-numbered",
                        {{"param-collector", "^param-collector"},
                         {"param-undo", "^interface-base"},
                         {"id", "y0au0"},
                         {"hierarchy", "plugin.modMain.modTavelEQ.eq-params"},
                         {"preset-naming", "EQ"}},
                        {}}});
        // Attached last, so that the count starts from a finished set-up.
        m_changes.attach(registry(), nullptr);
    }
    void TearDown() override
    {
        // The bridge lets go of the registry before the base class takes the instance down.
        m_changes.attach(nullptr, nullptr);
        InstanceTest::TearDown();
    }

    // acquirePreset into bytes ("" or the error's message).
    std::string acquire(CAudioParamRegistry* r, bool factory, int32_t index, int32_t group, CDataBlock& bytes,
                        bool withPersistent = false)
    {
        CMemoryWriteBuffer out;
        std::string message = messageOf(r->acquirePreset(factory, index, group, out, withPersistent));
        // The buffer is moved out even if acquirePreset failed; the caller learns of the failure
        // from the message alone.
        EXPECT_EQ(messageOf(out.moveTo(bytes, false)), "");
        return message;
    }
    CDataBlock acquireBank(bool withPersistent = true)
    {
        CMemoryWriteBuffer out;
        CDataBlock bytes;
        EXPECT_EQ(messageOf(registry()->acquirePreset(false, out, withPersistent)), "");
        EXPECT_EQ(messageOf(out.moveTo(bytes, false)), "");
        return bytes;
    }
    std::string activate(CAudioParamRegistry* r, const CDataBlock& bytes, int32_t group = -1,
                         bool withPersistent = false)
    {
        // With a group of -1 no group is named: the values go in from group 0 on, and the history
        // line mentions no group.
        CMemoryReader reader(bytes.data(), bytes.size());
        return messageOf(r->activatePreset(reader, withPersistent, group));
    }
    std::string activateBank(const CDataBlock& bytes)
    {
        CMemoryReader reader(bytes.data(), bytes.size());
        return messageOf(registry()->activateBank(reader, true));
    }
    static CAudioPreset* presetOf(const CDataBlock& bytes, CAudioPreset& preset)
    {
        CMemoryReader reader(bytes.data(), bytes.size());
        EXPECT_EQ(messageOf(preset.read(reader)), "");
        return &preset;
    }
    std::string currentName()
    {
        CString name;
        return textOf(registry()->getCurrentPresetName(name));
    }

    CCountingBridge m_changes;
};

// Values, persistent texts and the name are changed after saving, so that each of them has to come
// from the saved bytes to pass.
TEST_F(RegistryActivation, APresetRoundTripsThroughAcquireAndActivate)
{
    edit("gain", {6});
    editText("instance-name", "Studio");
    CDataBlock saved;
    // Index -1 stands for the current preset. The instance name is in the result only because
    // persistent parameters are asked for.
    ASSERT_EQ(acquire(registry(), false, -1, -1, saved, true), "");
    CAudioPreset preset;
    EXPECT_EQ(textOf(presetOf(saved, preset)->name()), "y0au:Default");
    EXPECT_NE(preset.entry(CString("instance-name")), nullptr);

    edit("gain", {2});
    editText("instance-name", "Other");
    // The new name is given without an id; the registry puts its own in front, which is why the
    // full name is later "y0au:Renamed".
    registry()->renamePreset(0, CString("Renamed"), this);
    ASSERT_EQ(activate(registry(), saved, -1, true), "");
    EXPECT_EQ(values("gain"), Values{6});
    EXPECT_EQ(text("instance-name"), "Studio");
    EXPECT_EQ(currentName(), "y0au:Default");
    EXPECT_EQ(text("preset-name"), "Default");
    // The activation must reach the audio side too, not only the edited values.
    EXPECT_EQ(audioValues("gain"), Values{6});
    Lines lines = historyLines();
    EXPECT_EQ(lines.back(), "Master preset activate");

    // One step: undo goes back to the state before, name included.
    m_undo->goToPosition(static_cast<int32_t>(lines.size()) - 2, true);
    EXPECT_EQ(values("gain"), Values{2});
    EXPECT_EQ(text("preset-name"), "Renamed");
    EXPECT_EQ(currentName(), "y0au:Renamed");
}

TEST_F(RegistryActivation, ABankRoundTripsThroughAcquireAndActivate)
{
    registry()->setCurrentPreset(1, this);
    edit("gain", {2.5});
    registry()->renamePreset(2, CString("Third"), this);
    // Preset 1 is still the current one, so its edit to 2.5 has to be picked up from the live
    // values when the bank is written.
    CDataBlock saved = acquireBank();
    CAudioPresetBank bank;
    {
        CMemoryReader reader(saved.data(), saved.size());
        ASSERT_EQ(messageOf(bank.read(reader)), "");
    }
    EXPECT_EQ(textOf(bank.name()), "Session Bank");

    edit("gain", {9});
    registry()->renamePreset(2, CString("Changed"), this);
    // Preset 2 gets an edit of its own, and with it a history that the bank activation has to
    // drop.
    registry()->setCurrentPreset(2, this);
    edit("gain", {8});
    registry()->setCurrentPreset(1, this);
    const int changes = m_changes.count;
    ASSERT_EQ(activateBank(saved), "");
    EXPECT_EQ(values("gain"), Values{2.5});
    CString name;
    EXPECT_EQ(textOf(registry()->getPresetName(name, 2)), "y0au:Third");
    EXPECT_EQ(historyLines(), Lines{"Undo history start"}) << "the loaded presets start without history";
    EXPECT_EQ(registry()->presetHistory(2), nullptr);
    EXPECT_GT(m_changes.count, changes);
    registry()->setCurrentPreset(2, this);
    // This is the value preset 2 had when the bank was saved; the later edit to 8 is gone.
    EXPECT_EQ(values("gain"), Values{0.5});
}

// The id is compared before any entry is applied, so a refusal leaves the values, names and
// history as they were. A name without an id is refused as well, even by the registry that
// produced the preset.
TEST_F(RegistryActivation, AForeignIdIsRefused)
{
    CAudioPreset foreign;
    foreign.setName(CString("KSIO:Routing"));
    foreign.setEntry(CString("gain"), entryBytes("defs.gain", {{3}}));
    CAudioPreset untitled;
    untitled.setName(CString("Routing"));
    untitled.setEntry(CString("gain"), entryBytes("defs.gain", {{3}}));
    // A registry that is not master hands out presets without a name.
    CDataBlock unnamed;
    ASSERT_EQ(acquire(registry("param-registry-spectrum"), false, 0, -1, unnamed), "");
    CAudioPreset fromPlain;
    EXPECT_EQ(textOf(presetOf(unnamed, fromPlain)->name()), "");

    const std::string refused = "Incompatible preset.";
    EXPECT_EQ(activate(registry(), bytesOf(foreign)), refused);
    EXPECT_EQ(activate(registry(), bytesOf(untitled)), refused);
    EXPECT_EQ(activate(registry("param-registry-spectrum"), unnamed), refused);
    EXPECT_EQ(values("gain"), Values{1});
    // Only the line for the start of the history is there, so a refused activation adds no undo
    // step.
    EXPECT_EQ(historyLines().size(), 1u);

    CAudioPresetBank bank;
    bank.addPreset(CString("y0au:One"));
    // One foreign preset is enough to refuse the whole bank, although the first one would fit and
    // has a valid entry.
    bank.addPreset(CString("KSIO:Two"));
    bank.preset(0)->setEntry(CString("gain"), entryBytes("defs.gain", {{3}}));
    EXPECT_EQ(activateBank(bytesOf(bank)), "Incompatible bank.");
    EXPECT_EQ(values("gain"), Values{1});
    CString name;
    EXPECT_EQ(textOf(registry()->getPresetName(name, 0)), "y0au:Default");
    EXPECT_EQ(m_changes.count, 0);

    CDataBlock truncated = bytesOf(foreign);
    truncated.assign(truncated.data(), 3);
    EXPECT_NE(activate(registry(), truncated), "");
}

// The session and the factory bank each hold three presets, so 2 is the last index in both. Below
// zero only -1 has a meaning, hence the test with -2.
TEST_F(RegistryActivation, PresetIndicesAreChecked)
{
    CDataBlock bytes;
    EXPECT_EQ(acquire(registry(), false, -2, -1, bytes), "Invalid preset index -2 specified.");
    EXPECT_EQ(acquire(registry(), false, 3, -1, bytes), "Invalid preset index 3 specified.");
    EXPECT_EQ(acquire(registry(), true, 3, -1, bytes), "Invalid preset index 3 specified.");
    EXPECT_EQ(acquire(registry(), true, 2, -1, bytes), "");
    CAudioPreset dark;
    EXPECT_EQ(textOf(presetOf(bytes, dark)->name()), "y0au:Dark");
    CMemoryWriteBuffer out;
    EXPECT_EQ(messageOf(registry("param-registry-eq")->acquirePreset(false, out, false)),
              "Acquiring bank in a non-master registry is an error.");
}

// The number of session presets is fixed. A smaller bank replaces only the first ones, and what a
// larger bank has beyond them is left out.
TEST_F(RegistryActivation, ABankKeepsTheSessionSize)
{
    registry()->setCurrentPreset(2, this);
    // This gives preset 2 a history, which must outlive the small bank because that bank does not
    // reach it.
    edit("gain", {7});
    registry()->setCurrentPreset(1, this);

    CAudioPresetBank small;
    small.addPreset(CString("y0au:Only"));
    small.preset(0)->setEntry(CString("gain"), entryBytes("defs.gain", {{3}}));
    const int changes = m_changes.count;
    ASSERT_EQ(activateBank(bytesOf(small)), "");
    EXPECT_EQ(values("gain"), Values{2}) << "the current preset is not in the loaded bank";
    EXPECT_EQ(m_changes.count, changes + 1);
    ASSERT_NE(registry()->presetHistory(2), nullptr) << "presets past the loaded ones keep their history";
    CString name;
    EXPECT_EQ(textOf(registry()->getPresetName(name, 0)), "y0au:Only");

    CAudioPresetBank large;
    // addPreset returns the index of the new preset, which is then used to give it an entry.
    for (const char* title : {"y0au:A", "y0au:B", "y0au:C", "y0au:D"})
        large.preset(large.addPreset(CString(title)))->setEntry(CString("gain"), entryBytes("defs.gain", {{4}}));
    ASSERT_EQ(activateBank(bytesOf(large)), "");
    EXPECT_EQ(registry()->getPresetCount(), 3);
    EXPECT_EQ(textOf(registry()->getPresetName(name, 2)), "y0au:C");
    // Index 1 stays current through the activation and now holds the second loaded preset.
    EXPECT_EQ(currentName(), "y0au:B");
    EXPECT_EQ(values("gain"), Values{4});
}

// The preset holds a single group of values. It goes to the group named in the call, or to group 0
// if none is named, and the undo line shows the group's name in brackets.
TEST_F(RegistryActivation, AGroupActivationNamesTheGroup)
{
    CAudioPreset eq;
    eq.setName(CString("y0au0:Boost"));
    eq.setEntry(CString("gain"), entryBytes("defs.eq-gain", {{6}}));
    CDataBlock bytes = bytesOf(eq);
    ASSERT_EQ(activate(registry("param-registry-eq"), bytes, 1), "");
    EXPECT_EQ(values("modTavelEQ.eq-params.gain", 1), Values{6});
    EXPECT_EQ(values("modTavelEQ.eq-params.gain", 0), Values{0});
    ASSERT_EQ(activate(registry("param-registry-eq"), bytes), "");
    EXPECT_EQ(values("modTavelEQ.eq-params.gain", 0), Values{6});
    Lines lines = historyLines();
    // The start line and one step for each of the two activations.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "Equalizer preset activate (Side)");
    EXPECT_EQ(lines[2], "Equalizer preset activate");

    // Without a group-names parameter the group is numbered from 1.
    ASSERT_EQ(registry("eq-numbered")->groupNamesParam(), nullptr);
    eq.setEntry(CString("gain"), entryBytes("defs.eq-gain", {{7}}));
    // This registry has the same id, y0au0, so it accepts the same preset. Group index 1 is shown
    // as 2.
    ASSERT_EQ(activate(registry("eq-numbered"), bytesOf(eq), 1), "");
    EXPECT_EQ(historyLines().back(), "EQ activate (2)");
}

// A damaged entry does not stop the activation: the good entry, the name and the undo step are all
// in place when the error is returned.
TEST_F(RegistryActivation, AFailedEntryIsReportedAfterTheNameAndTheUndoStep)
{
    CDataBlock broken = entryBytes("defs.gain", {{3}});
    // The last four bytes of the entry are cut off, so its value is incomplete.
    broken.assign(broken.data(), broken.size() - 4);
    CAudioPreset preset;
    preset.setName(CString("y0au:Partial"));
    preset.setEntry(CString("freq"), entryBytes("defs.freq", {{500}, {600}}));
    preset.setEntry(CString("gain"), broken);
    EXPECT_NE(activate(registry(), bytesOf(preset)), "");
    EXPECT_EQ(currentName(), "y0au:Partial");
    EXPECT_EQ(values("freq"), Values{500});
    EXPECT_EQ(audioValues("freq"), Values{500});
    Lines lines = historyLines();
    EXPECT_EQ(lines.back(), "Master preset activate");
    // The partly applied preset can still be undone like a complete one.
    m_undo->goToPosition(static_cast<int32_t>(lines.size()) - 2, true);
    EXPECT_EQ(values("freq"), Values{100});
}

// A factory preset changes the live values and the name shown, but the entries stored in the
// session bank stay those of the session preset.
TEST_F(RegistryActivation, AFactoryPresetIsOneStepAndLeavesTheSessionPreset)
{
    registry()->activateFactoryPreset(1);
    EXPECT_EQ(values("gain"), Values{2});
    EXPECT_EQ(currentName(), "y0au:Bright");
    EXPECT_EQ(historyLines().back(), "ROM preset activate");
    const CAudioPreset& session = *registry()->sessionBank()->preset(0);
    EXPECT_NE(session.entry(CString("oversampling")), nullptr) << "its entries are still those of Default";
    // Factory presets end at index 2, so this call does nothing and the history keeps its two
    // lines.
    registry()->activateFactoryPreset(3);
    EXPECT_EQ(historyLines().size(), 2u);
}

// The registry keeps a second state beside the live one, each with values and a history. Storing
// copies the live state to the other side, and swapping exchanges the two.
TEST_F(RegistryActivation, ABSwapsValuesAndHistories)
{
    CAudioParamRegistry* master = registry();
    // The very first switch swaps with an identical copy.
    edit("gain", {3}, 0, "A edit");
    // Nothing has been stored yet, so the other side starts as a copy and the swap shows no
    // difference.
    master->swapCompareState();
    EXPECT_EQ(values("gain"), Values{3});
    EXPECT_EQ(historyLines(), (Lines{"Undo history start", "A edit"}));

    // Both sides now have gain 3 and the history up to "A edit". The two edits that follow touch
    // only the live side.
    master->storeCompareState();
    edit("gain", {5}, 0, "B edit");
    edit("freq", {150}, 0, "B freq");
    master->swapCompareState();
    EXPECT_EQ(values("gain"), Values{3});
    EXPECT_EQ(values("freq"), Values{100});
    EXPECT_EQ(historyLines(), (Lines{"Undo history start", "A edit"}));
    EXPECT_EQ(audioValues("gain"), Values{3});

    master->swapCompareState();
    EXPECT_EQ(values("gain"), Values{5});
    EXPECT_EQ(values("freq"), Values{150});
    EXPECT_EQ(historyLines(), (Lines{"Undo history start", "A edit", "B edit", "B freq"}));
    // The swapped-in history works on the swapped-in values.
    m_undo->goToPosition(1, true);
    EXPECT_EQ(values("gain"), Values{3});
    EXPECT_EQ(values("freq"), Values{100});
}

} // namespace
} // namespace zul
