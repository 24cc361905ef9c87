/*
 * Exercises the editor for stored spectrum slots against a container whose parameters live in test
 * stores. A test builds the view tree with makeEditor, then changes a store or sends the editor an
 * event, and reads the outcome from view attributes, store contents and write counters. Images put
 * straight into a store reach the editor through the store's change notice, while taking, loading,
 * saving and resetting go through events. Save and load use a temporary folder that exists for one
 * test.
 */
#include "SpectrumContainerSupport.h"

#include "UI/Controls/Spectrum/CSpectrumData.h"
#include "UI/Controls/Spectrum/CSpectrumFile.h"
#include "UI/Controls/Spectrum/CSpectrumStaticEditor.h"
#include "UI/Params/CUIParam.h"
#include "UI/Text/CTextView.h"
#include "UI/Text/TextCreators.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace zul::spectrum_test {
namespace {

// The bracketed tokens are filled from the slot's snapshot. A snapshot of type 2 with 12.5 seconds
// yields "Type: Avg, Time: 12.500 s" under the default type names.
const char* const kInfoFormat = "Sample Rate: [smp], Blk Size: [blk], Type: [ant], Time: [avg] s, Chn: [chn]";

// The container with an editor "ui.root.editor" over its static slots: slot
// views "view0".."view2" each with the info view "info", the three editor
// parameters on the container's data, enable and name bridges.
class SpectrumStaticEditorTest : public SpectrumContainer {
protected:
    void SetUp() override
    {
        SpectrumContainer::SetUp();
        // SetUp runs before every test, but the creator table is registered once per process, so
        // the flag has to outlive the fixture object.
        static bool registered = false;
        if (!registered) {
            registered = true;
            EXPECT_EQ(CCreatorRegistry::registerTable(kTextCreators), nullptr);
        }
        // The random suffix keeps test processes running side by side out of each other's files.
        const std::filesystem::path made =
            std::filesystem::temp_directory_path() / ("zul-specstatic-" + std::to_string(std::random_device()()));
        std::filesystem::create_directories(made);
        // The trailing slash is part of the value: tests append file names directly and pass the
        // folder as the event's path.
        folder = made.generic_string() + "/";
        // One value per slot. The stores are filled before makeEditor builds the tree, so the
        // editor's bridges find three entries from the start.
        store("sdata")->values = {0, 0, 0};
        store("senable")->values = {0, 0, 0};
        store("sname")->values = {0, 0, 0};
        store("sname")->texts = {"Unnamed Spectrum", "Unnamed Spectrum", "Unnamed Spectrum"};
        store("sshift")->values = {0, 0, 0};
        store("scolor")->values = {0, 0, 0};
    }

    // The container goes first and its files afterwards. The error code overload keeps a failed
    // removal from throwing out of the teardown.
    void TearDown() override
    {
        SpectrumContainer::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Builds the tree and returns the error text, empty on success. Without data the editor lacks
    // its data parameter, although the container still has the store. The editor field is set
    // here, so tests call this before using it.
    std::string makeEditor(Attrs extra = {}, bool withData = true)
    {
        std::vector<CodeNode> children;
        for (const char* slot : {"view0", "view1", "view2"})
            children.push_back(node("ui:view", slot, {}, {node("ui:textview", "info", {})}));
        if (withData)
            children.push_back(node("ui:ui-param", "ui-param-specstatic-data", {{"bridge", "ui.sdata"}}));
        children.push_back(node("ui:ui-param", "ui-param-specstatic-enable", {{"bridge", "ui.senable"}}));
        children.push_back(node("ui:ui-param", "ui-param-specstatic-name", {{"bridge", "ui.sname"}}));
        Attrs attrs = {{"spectrum-container", "ui.root.box"},
                       {"path-view0", ".view0"},
                       {"path-view1", ".view1"},
                       {"path-view2", ".view2"},
                       {"path-info", ".info"},
                       {"info-format", kInfoFormat},
                       {"analysis-types", "RT Avg,Max,Avg,RT Max"}};
        // Entries in extra replace defaults of the same key. A key that is not in the default list
        // is dropped, so a new attribute must first be added above.
        for (auto& pair : extra)
            for (auto& existing : attrs)
                if (existing.first == pair.first)
                    existing.second = pair.second;
        const std::string error =
            makeContainer({}, "", {node("ui:specstatic-editor", "editor", std::move(attrs), std::move(children))});
        editor = dynamic_cast<CSpectrumStaticEditor*>(m_root->findObject(CString("ui.root.editor")));
        return error;
    }

    // A snapshot image: 4097 bins of -40 dB at 48 kHz, block 8192.
    static CDataBlock image(int32_t type, double seconds, const char* group = "Main", const char* channels = "L,R")
    {
        // The 4097 bins belong to a block of 8192, as 8192 / 2 + 1. The value 1e-4 is a linear
        // power, 10 * log10(1e-4) = -40 dB, which is why the conversion is called with its linear
        // flag set.
        CAudioVizDataSpectrum* spectrum = item(0, 0, -1, 1e-4, 4097);
        spectrum->mode = type;
        spectrum->duration = seconds;
        CSpectrumData data;
        data.fromVizSpectrum(*spectrum, CString(group), CString(channels), true);
        // The snapshot has been filled by now, so the test's reference to the spectrum can be
        // given up before the image is written.
        spectrum->release();
        CDataBlock block;
        EXPECT_EQ(messageOf(data.saveToBlock(block)), "");
        return block;
    }

    // Puts an image into a slot as a preset or an undo would.
    void putImage(int slot, const CDataBlock& block)
    {
        store("sdata")->items[slot] = block;
        // Replacing the item alone tells nobody. The change notice is what makes the container and
        // the editor read the new image.
        ASSERT_EQ(messageOf(store("sdata")->changed()), "");
    }

    std::string infoOf(int slot) const
    {
        const std::string path = "ui.root.editor.view" + std::to_string(slot) + ".info";
        return m_root->findObject(CString(path.c_str()))->getAttrStringCopy(CString("title")).chars8();
    }

    // The default of -1 sets a missing attribute apart from both 0, a slot with data, and 1, an
    // empty slot.
    int inactiveOf(int slot) const
    {
        const std::string path = "ui.root.editor.view" + std::to_string(slot);
        return m_root->findObject(CString(path.c_str()))->getAttrInt(CString("is-inactive"), -1);
    }

    // Packs the pairs into an attribute map as strings, including the slot index, and runs the
    // event directly on the editor. The caller receives the error and passes it to messageOf.
    CError* send(const char* message, std::vector<std::pair<const char*, std::string>> attrs)
    {
        CAttrMap map;
        for (const auto& pair : attrs)
            map.findOrInsert(pair.first)->setFromCString(CString(pair.second.c_str()));
        return editor->runEvent(CString(message), map);
    }

    // Temporary directory of this test, ending in a slash.
    std::string folder;
    // Null until makeEditor has found the object in the tree.
    CSpectrumStaticEditor* editor = nullptr;
};

// Enabling a slot is not enough to make it active: with all three enabled but no data, each stays
// inactive with an empty info line. Data in slot 1 changes that slot and leaves slot 0 inactive,
// and removing the data reverses it.
TEST_F(SpectrumStaticEditorTest, SlotsFollowTheDataWhateverWroteIt)
{
    ASSERT_EQ(makeEditor(), "");
    set("senable", {1, 1, 1});
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(inactiveOf(slot), 1) << slot;
        EXPECT_EQ(infoOf(slot), "") << slot;
    }
    putImage(1, image(2, 12.5));
    EXPECT_EQ(inactiveOf(0), 1);
    EXPECT_EQ(inactiveOf(1), 0);
    // Type 2 picks the third name of the zero-based list "RT Avg,Max,Avg,RT Max", and the time is
    // shown with three decimals.
    EXPECT_EQ(infoOf(1), "Sample Rate: 48000, Blk Size: 8192, Type: Avg, Time: 12.500 s, Chn: L,R");
    // Undo of the data: all slots refresh.
    store("sdata")->items.erase(1);
    ASSERT_EQ(messageOf(store("sdata")->changed()), "");
    EXPECT_EQ(inactiveOf(1), 1);
    EXPECT_EQ(infoOf(1), "");
}

// Covers how the format and the name list are parsed. A repeated token is replaced at each place,
// and braces in a group name stay literal text.
TEST_F(SpectrumStaticEditorTest, InfoTokensAndAnalysisNames)
{
    ASSERT_EQ(makeEditor({{"info-format", "[grp]/[ant]/[ant] [chn]"}, {"analysis-types", "A,,B, C"}}), "");
    set("senable", {1, 1, 1});
    // Names from the spectrum's source are shown as they are.
    putImage(0, image(2, 1.0, "Side {ui.legend}", "M"));
    EXPECT_EQ(infoOf(0), "Side {ui.legend}/ C/ C M");
    const struct {
        int index;
        const char* name;
    } names[] = {{0, "A"}, {1, "B"}, {2, " C"}, {3, ""}, {-1, ""}, {4, ""}};
    // Empty list entries are skipped and blanks are kept: "A,,B, C" gives three names, with " C"
    // at index 2. An index below zero or past the end gives an empty name, not an error.
    for (const auto& row : names)
        EXPECT_STREQ(editor->analysisTypeName(row.index).chars8(), row.name) << row.index;
}

TEST_F(SpectrumStaticEditorTest, ProposedFileNamesAndNamesFromFiles)
{
    const struct {
        double seconds;
        const char* text;
    } times[] = {{0.0, "000"},    {0.001, "001"},   {4.0, "004"},  {4.2, "005"},
                 {999.5, "1000"}, {1200.0, "1200"}, {-3.0, "000"}, {1e300, "1000000000000"}};
    // Times are rounded up to whole seconds and padded to three digits, so 4.2 becomes "005" and
    // 999.5 grows to "1000". Negative times count as zero, and huge ones stop at a fixed ceiling
    // so that the text stays bounded.
    for (const auto& row : times)
        EXPECT_STREQ(CSpectrumStaticEditor::fileTimeText(row.seconds).chars8(), row.text) << row.seconds;

    ASSERT_EQ(makeEditor(), "");
    set("senable", {1, 1, 1});
    putImage(0, image(0, 4.2, "Main", "L,R"));
    CDataBlock block = image(0, 4.2);
    // The name is followed by channels, block size, type and time in parentheses, with the comma
    // in "L,R" turned into a blank.
    EXPECT_STREQ(editor->buildSlotFileName(0).chars8(), "Unnamed Spectrum (L R 8192 RT Avg-005)");
    store("sname")->texts[0] = "a/b:c?";
    // Each of '/', ':' and '?' becomes one blank. The last of them meets the blank before the
    // parenthesis, hence two in a row.
    EXPECT_STREQ(editor->buildSlotFileName(0).chars8(), "a b c  (L R 8192 RT Avg-005)");
    // Slot 1 holds no data, so there is nothing to propose.
    EXPECT_STREQ(editor->buildSlotFileName(1).chars8(), "");

    const struct {
        const char* file;
        const char* name;
    } files[] = {{"Unnamed Spectrum (L R 4096 RT Avg-005).csf", "Unnamed Spectrum"},
                 {"My.Take (x).csf", "My"},
                 {"(L R).csf", ""},
                 {"  Pad  .csf", "Pad"},
                 {"a (b) (c).csf", "a (b)"},
                 {"plain", "plain"}};
    // The reverse direction: the extension and the last parenthesised part are cut and the ends
    // trimmed. "a (b) (c).csf" keeps "a (b)", while "My.Take (x).csf" keeps only what stands
    // before its first dot.
    for (const auto& row : files)
        EXPECT_STREQ(CSpectrumStaticEditor::slotNameFromFile(CString(row.file)).chars8(), row.name) << row.file;
}

// Follows one snapshot through the events: taken into slot 2, saved to disk, loaded into slot 0,
// then reset there. Each step relies on the state left by the one before.
TEST_F(SpectrumStaticEditorTest, TakeLoadSaveAndReset)
{
    ASSERT_EQ(makeEditor(), "");
    // The snapshot is taken from the container's own live spectrum, so that needs channel lists,
    // delivered data and a computed curve before the event is sent.
    CSpectrum* own = box->ownEntry().spectrum;
    setList("audio-channel-list", {"A"}, own);
    setList("audio-channel-names", {"L"}, own);
    deliver("spec", item(0, 0, -1, 0.01, 4097));
    own->computeCurve();
    // A load needs the slot's view, which a shown slot has.
    set("senable", {1, 0, 0});
    ASSERT_EQ(messageOf(send("take-snapshot", {{"slot-index", "2"}})), "");
    // Slot 2 started disabled, so taking a snapshot must also switch it on.
    EXPECT_EQ(store("senable")->values[2], 1.0);
    EXPECT_EQ(inactiveOf(2), 0);
    // Searching backwards from position 0 tests for a prefix. Time and channels are left out of
    // the comparison.
    EXPECT_EQ(infoOf(2).rfind("Sample Rate: 48000, Blk Size: 8192, Type: RT Avg", 0), 0u) << infoOf(2);

    // Save under a name typed in the dialog, then load it into slot 0.
    ASSERT_EQ(
        messageOf(send("perform-spectrum-save", {{"slot-index", "2"}, {"path", folder}, {"filename", "Kick.csf"}})),
        "");
    // Saving also renames the slot after the chosen file, without its extension, and the load
    // below does the same for slot 0.
    EXPECT_EQ(store("sname")->texts[2], "Kick");
    ASSERT_EQ(
        messageOf(send("perform-spectrum-load", {{"slot-index", "0"}, {"path", folder}, {"filename", "Kick.csf"}})),
        "");
    EXPECT_EQ(store("sname")->texts[0], "Kick");
    EXPECT_EQ(store("sdata")->items[0].size(), store("sdata")->items[2].size());
    EXPECT_EQ(inactiveOf(0), 0);

    // Reset empties the data and keeps the rest.
    ASSERT_EQ(messageOf(send("reset-snapshot", {{"slot-index", "0"}})), "");
    // A reset slot has no entry at all in the store, as opposed to an entry with an empty block.
    EXPECT_EQ(store("sdata")->items.count(0), 0u);
    EXPECT_EQ(inactiveOf(0), 1);
    EXPECT_EQ(store("sname")->texts[0], "Kick");
    EXPECT_EQ(store("senable")->values[0], 1.0);
}

// Tries two kinds of bad file: one with a foreign header, and one with a proper frame around
// unusable contents. In both cases the event itself returns no error, so the refusal shows only in
// the unchanged data, name and write counters.
TEST_F(SpectrumStaticEditorTest, AFileThatIsNoSpectrumChangesNothing)
{
    ASSERT_EQ(makeEditor(), "");
    set("senable", {1, 1, 1});
    putImage(1, image(2, 1.0));
    const CDataBlock before = store("sdata")->items[1];
    {
        std::ofstream bank(folder + "Bank.cbf", std::ios::binary);
        bank << "abnkXXXXXXXXXXXXXXXXXXXXXXXX";
    }
    // Compared as a difference, since only writes made by the load matter here.
    const int writes = store("sdata")->dataWrites;
    EXPECT_EQ(
        messageOf(send("perform-spectrum-load", {{"slot-index", "1"}, {"path", folder}, {"filename", "Bank.cbf"}})),
        "");
    EXPECT_EQ(store("sdata")->dataWrites, writes);
    EXPECT_EQ(store("sdata")->items[1].size(), before.size());
    EXPECT_EQ(store("sname")->texts[1], "Unnamed Spectrum");
    EXPECT_EQ(store("sname")->valueWrites, 0);

    // A well-framed block whose image is no spectrum is refused as well.
    const CDataBlock broken(reinterpret_cast<const uint8_t*>("not a spectrum"), 14);
    // The file is written by the regular writer, so its frame is valid and the refusal has to come
    // from reading the image inside. The length 14 leaves out the string's terminator.
    ASSERT_EQ(messageOf(CSpectrumFile::write(CString((folder + "Broken.csf").c_str()), broken)), "");
    EXPECT_EQ(
        messageOf(send("perform-spectrum-load", {{"slot-index", "1"}, {"path", folder}, {"filename", "Broken.csf"}})),
        "");
    EXPECT_EQ(store("sdata")->dataWrites, writes);
    EXPECT_EQ(store("sname")->valueWrites, 0);
}

// Name and data must change together: when the editor has no parameter to write the data through,
// a good file must not rename the slot either.
TEST_F(SpectrumStaticEditorTest, ALoadWithoutTheDataParameterKeepsTheName)
{
    ASSERT_EQ(makeEditor({}, false), "");
    set("senable", {1, 1, 1});
    putImage(0, image(2, 1.0));
    // The container reads the store by itself, so slot 0 can still produce a valid file although
    // the editor has no data parameter. The load that follows therefore cannot fail because of the
    // file.
    ASSERT_EQ(messageOf(box->getStaticSpectrum(0)->saveStaticFile(CString((folder + "Kept.csf").c_str()))), "");
    const int writes = store("sdata")->dataWrites;
    EXPECT_EQ(
        messageOf(send("perform-spectrum-load", {{"slot-index", "1"}, {"path", folder}, {"filename", "Kept.csf"}})),
        "");
    EXPECT_EQ(store("sdata")->dataWrites, writes);
    EXPECT_EQ(store("sname")->valueWrites, 0);
    EXPECT_EQ(store("sname")->texts[1], "Unnamed Spectrum");
}

} // namespace
} // namespace zul::spectrum_test
