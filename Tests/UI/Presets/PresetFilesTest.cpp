/*
 * Checks loading and saving of bank and preset files through the preset manager, from the event of
 * a finished file dialog to the bytes on disk. Tests select a bank and a preset, send the event
 * with a file name, then compare the shared banks, the messages sent or the file written. Shared
 * data is written at once, whereas session and factory data is first requested and written when
 * the answer arrives. Refusals do not come back as errors of the event; they run error events,
 * which recorders collect. After a change the notifications must be pumped before rows are
 * selected again.
 */
#include "UI/Presets/PresetFiles.h"
#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Core/CAttrMap.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryWriteBuffer.h"
#include "UI/Presets/PresetManagerTestSupport.h"

#include <fstream>

namespace zul::presets_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Binary mode keeps the bytes as they are; a text stream may translate line ends on some platforms
// and damage the fixture.
void writeBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Serves presets and banks alike and gives the plain record without file packing, so the result
// can be compared with the inflated content of a written file.
template <class T> Bytes recordOf(const T& record)
{
    CMemoryWriteBuffer buffer;
    EXPECT_EQ(firstLine(record.write(buffer)), "");
    CDataBlock block;
    EXPECT_EQ(firstLine(buffer.moveTo(block, false)), "");
    return Bytes(block.data(), block.data() + block.size());
}

} // namespace

// A full manager with the five error events bound to recorders, over a
// store of two shared banks loaded from the tool's "Loaded" bank file.
class PresetFiles : public PresetManagerTest {
protected:
    void SetUp() override
    {
        PresetManagerTest::SetUp();
        // Each recorder is named after its event directly under "ui", because the commands below
        // address it as "/ui." plus the event name.
        for (const char* event :
             {"error-bank-load", "error-bank-save", "error-preset-load", "error-preset-save", "error-preset-type"})
            recorders[event] = built<CCommandRecorder>(ui, "test:command-recorder", event);
        ManagerSetup setup;
        setup.attrs = {{"filename-prefix", "Tavel_"}};
        manager = makeManager(setup);
        ASSERT_NE(manager, nullptr);
        for (const auto& [event, recorder] : recorders) {
            CObject* command = nullptr;
            // Ties one error event of the manager to the "record" command of its recorder, so that
            // a shown error leaves a countable record.
            ASSERT_EQ(
                firstLine(buildCodeNode(
                    *manager,
                    codeNode("ui:view-command", "view-command-error",
                             {{"on-event", event}, {"run-event", "record"}, {"run-event-target", "/ui." + event}}),
                    &command)),
                "");
        }
        sendRegistryStates(*manager);
        banks = banksOf(*manager);
        presets = presetsOf(*manager);
        writeBytes(tempFile("Loaded.cbf"), fixture("TwoPresets.cbf"));
        writeBytes(tempFile("Warm.cpf"), fixture("Warm.cpf"));
        // Building the manager and feeding it states may already have sent messages; the tests
        // count only their own.
        clearSent();
    }

    // "event" for each error event run since the last call.
    Strings errors()
    {
        // The names come in the alphabetical order of the map and not in the order in which the
        // errors ran. An event that ran twice appears twice, and the records are emptied for the
        // next call.
        Strings shown;
        for (auto& [event, recorder] : recorders) {
            for (size_t i = 0; i < recorder->records.size(); ++i)
                shown.push_back(event);
            recorder->records.clear();
        }
        return shown;
    }

    // Sends the event that follows a finished dialog, without opening one. A refused file still
    // returns success here and is seen only through errors().
    CError* perform(const char* event, const std::string& fileName)
    {
        CAttrMap attrs = chosen(fileName);
        return manager->sendEvent(CString(event), attrs, false);
    }

    void select(int32_t bank, int32_t preset)
    {
        // The bank goes first, since the preset row refers to the presets of the selected bank. A
        // row of -1 selects nothing.
        ASSERT_EQ(firstLine(banks->userSelects(bank)), "");
        ASSERT_EQ(firstLine(presets->userSelects(preset)), "");
    }

    std::map<std::string, CCommandRecorder*> recorders;
    CPresetManager* manager = nullptr;
    CTestPresetList* banks = nullptr;
    CTestPresetList* presets = nullptr;
};

TEST_F(PresetFiles, aLoadedBankLandsBelowTheSelectedSharedBankAndSavesBackAsTheSameBytes)
{
    // Row 0 is the session bank, row 1 the factory bank, and shared banks start at row 2. Loading
    // at row 1 puts the new bank at row 2; loading at row 2 puts it at row 3, and does so again
    // the second time.
    for (int32_t row : {1, 2, 2}) {
        select(row, -1);
        ASSERT_EQ(firstLine(perform("on-bank-load", "Loaded.cbf")), "");
        EXPECT_EQ(banks->selected, row < 2 ? 2 : row + 1);
        pumpNotifications();
    }
    // Factory selected: first; then below row 2 twice.
    ASSERT_EQ(manager->sharedBanks().count(), 3);
    EXPECT_EQ(presetNames(manager->sharedBanks().bank(2)), (Strings{"y0au:One", "y0au:Two"}));
    EXPECT_EQ(errors(), Strings{});

    // Row 3 is the shared bank with index 1, one of the three copies loaded above.
    select(3, -1);
    ASSERT_EQ(firstLine(perform("on-bank-save", "Saved.cbf")), "");
    const Bytes saved = inflatedFile(tempFile("Saved.cbf"), CAudioPresetBank::kFileId);
    // The inflated contents are compared, so the check covers the records and does not depend on
    // how the file was packed.
    EXPECT_EQ(saved, inflatedFileBytes(fixture("TwoPresets.cbf"), CAudioPresetBank::kFileId));
    EXPECT_FALSE(saved.empty());
}

TEST_F(PresetFiles, aPresetLoadsBelowTheSelectedPresetAndSavesAsThePresetRecord)
{
    select(1, -1);
    ASSERT_EQ(firstLine(perform("on-bank-load", "Loaded.cbf")), "");
    pumpNotifications();
    select(2, -1);
    ASSERT_EQ(firstLine(perform("on-preset-load", "Warm.cpf")), "");
    pumpNotifications();
    select(2, 1);
    ASSERT_EQ(firstLine(perform("on-preset-load", "Warm.cpf")), "");
    pumpNotifications();
    // With no preset selected, Warm goes to the front: Warm, One, Two. With position 1 selected,
    // the second Warm goes below One to position 2, which is also the row selected afterwards.
    EXPECT_EQ(presetNames(manager->sharedBanks().bank(0)), (Strings{"y0au:Warm", "y0au:One", "y0au:Warm", "y0au:Two"}));
    EXPECT_EQ(presets->selected, 2);

    ASSERT_EQ(firstLine(perform("on-preset-save", "Out.cpf")), "");
    const Bytes saved = inflatedFile(tempFile("Out.cpf"), CAudioPreset::kFileId);
    EXPECT_EQ(saved, inflatedFileBytes(fixture("Warm.cpf"), CAudioPreset::kFileId));
    // Nothing selected: nothing saved, even with a file chosen.
    select(2, -1);
    ASSERT_EQ(firstLine(perform("on-preset-save", "None.cpf")), "");
    EXPECT_FALSE(std::filesystem::exists(tempFile("None.cpf")));
    EXPECT_EQ(errors(), Strings{});
}

TEST_F(PresetFiles, foreignUnreadableOrMistypedFilesAreRefusedAndChangeNothing)
{
    CAudioPreset foreign;
    // The name starts with a different four-character prefix from the presets that load
    // successfully.
    foreign.setName(CString("zzzz:Other"));
    // Both temporary records live until the whole expression has been evaluated, so the bytes are
    // valid while the file is written.
    ASSERT_EQ(firstLine(writeRecordFile(CString(tempFile("Foreign.cpf").generic_string().c_str()),
                                        CDataBlock(recordOf(foreign).data(), int(recordOf(foreign).size())),
                                        CAudioPreset::kFileId)),
              "");
    CAudioPresetBank mixed;
    mixed.setName(CString("Mixed"));
    mixed.addPreset(CString("y0au:Fine"));
    // One preset without the expected prefix is enough to have the whole bank refused, although
    // the other one is fine.
    mixed.addPreset(CString("Untitled"));
    ASSERT_EQ(firstLine(writeRecordFile(CString(tempFile("Mixed.cbf").generic_string().c_str()),
                                        CDataBlock(recordOf(mixed).data(), int(recordOf(mixed).size())),
                                        CAudioPresetBank::kFileId)),
              "");
    Bytes truncated = fixture("TwoPresets.cbf");
    // The first half is kept, so the file starts like a good one and ends too early.
    truncated.resize(truncated.size() / 2);
    writeBytes(tempFile("Half.cbf"), truncated);
    struct Case {
        const char* event;
        const char* file;
        const char* error;
    };
    // The cases cover a preset file given as a bank and the reverse, a wrong prefix, a cut file
    // and a file that does not exist. Each must run exactly the one error event named beside it.
    const Case cases[] = {
        {"on-bank-load", "Warm.cpf", "error-bank-load"},
        {"on-bank-load", "Mixed.cbf", "error-bank-load"},
        {"on-bank-load", "Half.cbf", "error-bank-load"},
        {"on-bank-load", "Missing.cbf", "error-bank-load"},
        {"on-preset-load", "Loaded.cbf", "error-preset-load"},
        {"on-preset-load", "Foreign.cpf", "error-preset-load"},
        // An embedded resource of that name is no file of the user's.
        {"on-preset-load", "../Embedded-only.cpf", "error-preset-load"},
    };
    select(2, -1);
    for (const Case& c : cases) {
        ASSERT_EQ(firstLine(perform(c.event, c.file)), "");
        EXPECT_EQ(errors(), Strings{c.error}) << c.event << " " << c.file;
    }
    // No refused bank has been added, not even in part.
    EXPECT_EQ(manager->sharedBanks().count(), 0);
    CAudioPreset resource;
    // The preset's own loadFile finds the embedded resource under this name, while readPresetFile
    // must refuse the very same name. This shows that the refusal is not due to a resource that
    // cannot be read.
    ASSERT_EQ(firstLine(resource.loadFile(CString("Embedded-only.cpf"))), "");
    EXPECT_NE(firstLine(readPresetFile(CString("Embedded-only.cpf"), resource)), "");
    // A cancelled dialog raises nothing; an empty name is ignored.
    ASSERT_EQ(firstLine(perform("on-bank-load", "")), "");
    EXPECT_EQ(errors(), Strings{});
}

TEST_F(PresetFiles, thePresetOfTheSessionBankIsActivatedAndARefusalIsShown)
{
    select(0, 1);
    ASSERT_EQ(firstLine(perform("on-preset-load", "Warm.cpf")), "");
    // In the session bank a loaded preset is not inserted into a list but sent to the audio side
    // for activation.
    EXPECT_EQ(sentTypes(), (std::vector<int32_t>{kMsgActivatePreset}));
    EXPECT_EQ(errors(), Strings{});
    // The connector now rejects what is sent, which the manager has to show as a preset type
    // error.
    connector->onSend = [](interface_test::CTestClientConnector&, CDataBlock&) { return false; };
    ASSERT_EQ(firstLine(perform("on-preset-load", "Warm.cpf")), "");
    EXPECT_EQ(errors(), Strings{"error-preset-type"});
    // Taken off again, so that the last part of the test can fail only because of the factory
    // bank.
    connector->onSend = nullptr;
    // The factory bank takes no preset.
    clearSent();
    select(1, 0);
    ASSERT_EQ(firstLine(perform("on-preset-load", "Warm.cpf")), "");
    EXPECT_EQ(sentTypes(), std::vector<int32_t>{});
}

// Session and factory banks and presets come from the audio side first; the
// file is written when the answer arrives, and a failed write keeps the
// file it was to replace.
TEST_F(PresetFiles, sessionAndFactoryDataIsAskedForAndWrittenWhenTheAnswerComes)
{
    select(1, -1);
    ASSERT_EQ(firstLine(perform("on-bank-save", "Factory.cbf")), "");
    EXPECT_EQ(sentTypes(), (std::vector<int32_t>{kMsgRequestBank}));
    CAudioPresetBank factory;
    ASSERT_EQ(firstLine(factory.loadFile(CString("TwoPresets.cbf"))), "");
    // The answers are numbered 0, 1 and 2, in the order in which this test asks for data. The test
    // plays the audio side and hands the bank over itself.
    manager->onBankData(0, factory);
    EXPECT_EQ(inflatedFile(tempFile("Factory.cbf"), CAudioPresetBank::kFileId), recordOf(factory));
    EXPECT_EQ(manager->pendingRequestCount(), 0);

    select(0, 2);
    clearSent();
    ASSERT_EQ(firstLine(perform("on-preset-save", "Session.cpf")), "");
    EXPECT_EQ(sentTypes(), (std::vector<int32_t>{kMsgRequestPreset}));
    CAudioPreset current;
    current.setName(CString("y0au:C"));
    manager->onPresetData(1, current);
    EXPECT_EQ(inflatedFile(tempFile("Session.cpf"), CAudioPreset::kFileId), recordOf(current));

    // A target that cannot be replaced stays as it was, and so does every
    // other file of the folder.
    std::filesystem::create_directories(tempFile("Folder.cpf"));
    // The target is a folder with something in it, so it can neither be opened as a file nor be
    // replaced by one.
    writeBytes(tempFile("Folder.cpf") / "inside", Bytes{1});
    // Counting the entries before and after reveals a temporary file that a failed write would
    // leave behind.
    const auto filesBefore = std::distance(std::filesystem::directory_iterator(tempFile("")), {});
    ASSERT_EQ(firstLine(perform("on-preset-save", "Folder.cpf")), "");
    manager->onPresetData(2, current);
    EXPECT_EQ(errors(), Strings{"error-preset-save"});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tempFile("")), {}), filesBefore);
    EXPECT_TRUE(std::filesystem::is_directory(tempFile("Folder.cpf")));
}

TEST(PresetFileNames, rowTextsBecomePlainFileNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Tavel_Session Bank", "Tavel_Session Bank"},
        {"a/b\\c:d", "a_b_c_d"},
        {"why?*<>|\"", "why______"},
    };
    // Each character that is not allowed becomes an underscore of its own: the six behind "why"
    // give six underscores and are not merged into one.
    for (const auto& [row, name] : cases)
        EXPECT_EQ(text(sanitisedFileName(CString(row))), name);
}

} // namespace zul::presets_test

namespace zul::presets_test {

// File names beyond ASCII reach the file system as UTF-16 and come back.
TEST_F(PresetFiles, aBankRoundTripsThroughAFileWhoseNameIsNotAscii)
{
    select(1, -1);
    ASSERT_EQ(firstLine(perform("on-bank-load", "Loaded.cbf")), "");
    pumpNotifications();
    select(2, -1);
    // The helper fills in the event's attributes with an empty name, and only "filename" is then
    // replaced by the one beyond ASCII.
    CAttrMap attrs = chosen("");
    CString name;
    // The bytes C3 A4 are U+00E4 and E2 98 83 are U+2603 in UTF-8, the same two characters that
    // the search below expects in UTF-16.
    name.assignUtf8("B\xC3\xA4nk \xE2\x98\x83.cbf");
    attrs.findOrInsert("filename")->setFromCString(name);
    ASSERT_EQ(firstLine(manager->sendEvent(CString("on-bank-save"), attrs, false)), "");
    EXPECT_EQ(errors(), Strings{});
    ASSERT_EQ(firstLine(manager->sendEvent(CString("on-bank-load"), attrs, false)), "");
    EXPECT_EQ(errors(), Strings{});
    pumpNotifications();
    // The saved bank was still selected at row 2, so the loaded copy lands below it as the shared
    // bank with index 1.
    ASSERT_EQ(manager->sharedBanks().count(), 2);
    EXPECT_EQ(presetNames(manager->sharedBanks().bank(1)), (Strings{"y0au:One", "y0au:Two"}));
    bool found = false;
    // Saving and loading could agree on a wrongly converted name, so the folder itself is searched
    // for the right one.
    for (const auto& entry : std::filesystem::directory_iterator(tempFile("")))
        found = found || entry.path().filename().u16string() == u"B\u00e4nk \u2603.cbf";
    EXPECT_TRUE(found);
}

} // namespace zul::presets_test
