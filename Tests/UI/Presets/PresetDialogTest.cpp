// The file dialogs as the manager asks for them, through the native build's
// scripted dialogs.

#ifndef _WIN32

#include "Core/CLocalData.h"
#include "Platform/CWindowSystem.h"
#include "Platform/Posix/CStandInFileDialogs.h"
#include "UI/CFileDialog.h"
#include "UI/Presets/PresetManagerTestSupport.h"

namespace zul::presets_test {

namespace {

// Widens byte by byte, which is right for ASCII only: a UTF-8 sequence of two bytes would become
// two separate characters. Texts passed here must be plain ASCII.
std::u16string u16(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

} // namespace

class PresetDialogs : public PresetManagerTest {
protected:
    void SetUp() override
    {
        PresetManagerTest::SetUp();
        // The dialog class is set up once per process, while this function runs for every test.
        static bool registered = false;
        if (!registered) {
            ASSERT_EQ(firstLine(CFileDialog::instance().init(CString("Test Preset Dialogs "))), "");
            registered = true;
        }
        // Drops recorded runs and waiting answers, so that no test sees the dialogs of another.
        CStandInFileDialogs::instance().reset();
    }
    void TearDown() override
    {
        CStandInFileDialogs::instance().reset();
        PresetManagerTest::TearDown();
    }

    // Runs the message, answers its dialog with names and lets the result
    // event arrive; the dialog's request.
    FileDialogSpec run(CPresetManager& manager, const char* message, std::vector<std::u16string> names)
    {
        // Taken before the message is run, so that the loop below can tell a new dialog from
        // earlier ones of the same test.
        const size_t before = CStandInFileDialogs::instance().runs().size();
        // The answer is queued before the message, since the dialog may run as soon as messages
        // are pumped. An empty list of names stands for a cancelled dialog.
        CStandInFileDialogs::instance().answerNext(std::move(names));
        EXPECT_EQ(firstLine(manager.runEvent(CString(message))), "");
        // Waits until the dialog has run and no dialog is pending. The message must really open a
        // dialog, because nothing else ends this loop.
        while (CStandInFileDialogs::instance().runs().size() == before || CFileDialog::instance().pendingCount() > 0)
            CWindowSystem::pumpMessages();
        CWindowSystem::pumpMessages();
        return CStandInFileDialogs::instance().runs().back();
    }
};

TEST_F(PresetDialogs, theSaveDialogProposesThePrefixedRowAndTheResultWritesTheFile)
{
    ManagerSetup setup;
    setup.attrs = {{"filename-prefix", "Tavel_"}};
    CPresetManager* manager = makeManager(setup);
    ASSERT_NE(manager, nullptr);
    sendRegistryStates(*manager);
    ASSERT_EQ(firstLine(banksOf(*manager)->userSelects(0)), "");
    FileDialogSpec asked = run(*manager, "bank-save", {});
    EXPECT_EQ(asked.mode, FileDialogSpec::kSave);
    // The proposal is the prefix followed by the text of the selected row, here "Tavel_" and
    // "Session Bank".
    EXPECT_EQ(asked.fileName, u"Tavel_Session Bank");
    EXPECT_NE(asked.filterText.find(u"Compressed bank files"), std::u16string::npos);
    EXPECT_NE(asked.filterText.find(u"*.cbf"), std::u16string::npos);
    EXPECT_EQ(manager->pendingRequestCount(), 0) << "a cancelled dialog asks nothing";

    ASSERT_EQ(firstLine(manager->runEvent(CString("bank-add"))), "");
    pumpNotifications();
    // The new name holds two characters that cannot stand in a file name; the row keeps them, but
    // the proposal below turns "a/b:c" into "a_b_c".
    ASSERT_EQ(firstLine(banksOf(*manager)->userRenames("a/b:c")), "");
    pumpNotifications();
    const std::string target = tempFile("Chosen.cbf").generic_string();
    asked = run(*manager, "bank-save", {u16(target)});
    EXPECT_EQ(asked.fileName, u"Tavel_a_b_c");
    EXPECT_FALSE(inflatedFile(tempFile("Chosen.cbf"), CAudioPresetBank::kFileId).empty());
    CDataBlock folder;
    // Confirming the dialog has left an entry for banks in the local store.
    CLocalData::instance().readItem(CString("defpath-bank"), folder, 0x74616461, true);
    EXPECT_GT(folder.size(), 0);

    asked = run(*manager, "preset-load", {});
    EXPECT_EQ(asked.mode, FileDialogSpec::kOpen);
    // Opening proposes no name, whatever row is selected.
    EXPECT_EQ(asked.fileName, u"");
    EXPECT_NE(asked.filterText.find(u"Compressed preset files"), std::u16string::npos);
}

} // namespace zul::presets_test

#endif
