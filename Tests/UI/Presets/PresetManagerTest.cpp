#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Core/CAttrMap.h"
#include "UI/Presets/PresetManagerTestSupport.h"

namespace zul::presets_test {

namespace {

// Stores the given value followed by 2 and 3 under "gain", so 7 is read back by entryOf as {7, 2,
// 3}.
void fillThreeByteGain(CAudioPreset& preset, const char* name, uint8_t value)
{
    preset.setName(CString(name));
    const uint8_t bytes[] = {value, 2, 3};
    preset.setEntry(CString("gain"), CDataBlock(bytes, 3));
}

// A null preset and a missing "gain" entry both give an empty vector, so a failed lookup shows up
// as a mismatch instead of a crash.
std::vector<uint8_t> entryOf(const CAudioPreset* preset)
{
    const CDataBlock* entry = preset ? preset->entry(CString("gain")) : nullptr;
    return entry ? std::vector<uint8_t>(entry->data(), entry->data() + entry->size()) : std::vector<uint8_t>();
}

} // namespace

// A full manager of the first editor with two shared banks in its store:
// "Mine" (y0au:P0, y0au:P1, y0au:P2) and "Yours" (empty).
class PresetManagerCommands : public PresetManagerTest {
protected:
    void SetUp() override
    {
        // The store is filled before the manager is made, so it starts with both shared banks. The
        // list pointers can be fetched only once the manager exists, and the final clearSent keeps
        // start-up traffic out of each test's message checks.
        PresetManagerTest::SetUp();
        resetStore();
        manager = makeManager(ManagerSetup());
        ASSERT_NE(manager, nullptr);
        sendRegistryStates(*manager);
        banks = banksOf(*manager);
        presets = presetsOf(*manager);
        clearSent();
    }

    // Mine (y0au:P0, y0au:P1, y0au:P2) and Yours (empty).
    void resetStore()
    {
        // Builds the two banks in a separate list and writes its serialised form over the test's
        // item. Pumping at the end lets a manager that already exists take up the new content,
        // which the table test relies on between its cases.
        CSharedBankList list;
        CAudioPresetBank* mine = list.insertBank(0, CString("Mine"));
        for (const char* name : {"y0au:P0", "y0au:P1", "y0au:P2"})
            mine->addPreset(CString(name));
        list.insertBank(1, CString("Yours"));
        CDataBlock content;
        ASSERT_EQ(firstLine(list.serialise(content)), "");
        storeItem(item(), std::vector<uint8_t>(content.data(), content.data() + content.size()));
        pumpNotifications();
    }

    // The types of the client messages sent since the last call.
    std::vector<int32_t> sentNow()
    {
        std::vector<int32_t> types = sentTypes();
        clearSent();
        return types;
    }

    // The bank must be chosen first, because the preset list shows the rows of the selected bank.
    // A row of -1 means nothing is selected.
    void select(int32_t bank, int32_t preset)
    {
        ASSERT_EQ(firstLine(banks->userSelects(bank)), "");
        ASSERT_EQ(firstLine(presets->userSelects(preset)), "");
    }

    CPresetManager* manager = nullptr;
    CTestPresetList* banks = nullptr;
    CTestPresetList* presets = nullptr;
};

// The lists show names without the "y0au:" prefix, so the stored "y0au:P0" appears as "P0". The
// marker stands on C because sendRegistryStates passes 2 as the current session preset, and the
// factory bank has no marker because it passes -1.
TEST_F(PresetManagerCommands, theListsShowTheBanksTheSessionMarkerAndTheEmptyPlaceholder)
{
    EXPECT_EQ(banks->shown(), (Strings{"Session Bank", "Factory ROM", "Mine", "Yours"}));
    select(0, -1);
    EXPECT_EQ(presets->shown(), (Strings{"A", "B", "[IMG=is.listoutline#Arrow:Action] C", "D", "E"}));
    select(1, -1);
    EXPECT_EQ(presets->shown(), (Strings{"F0", "F1"}));
    select(2, -1);
    EXPECT_EQ(presets->shown(), (Strings{"P0", "P1", "P2"}));
    select(3, -1);
    EXPECT_EQ(presets->shown(), (Strings{"<no items>"}));
}

TEST_F(PresetManagerCommands, buttonStatesFollowTheSelectedBankAndPreset)
{
    struct Case {
        int32_t bank;
        int32_t preset;
        // Enabled: bank add delete load save, preset add delete replace load
        // save activate set-default.
        std::string enabled;
    };
    // Four bank digits, a space, then seven preset digits. For session preset 1, "1011 0001111"
    // means that bank delete is off, as are preset add, delete and replace, while load, save,
    // activate and set-default are on. The last case asks for row 0 of the empty bank and expects
    // the same buttons as no selection in a shared bank.
    const Case cases[] = {
        {0, -1, "1011 0000000"}, {0, 1, "1011 0001111"}, {1, 0, "1011 0000111"},
        {2, -1, "1111 1000000"}, {2, 2, "1111 1111111"}, {3, 0, "1111 1000000"},
    };
    const char* bankButtons[] = {"add", "delete", "load", "save"};
    const char* presetButtons[] = {"add", "delete", "replace", "load", "save", "activate", "set-default"};
    for (const Case& c : cases) {
        select(c.bank, c.preset);
        std::string enabled;
        for (const char* name : bankButtons)
            enabled += button(*manager, "bank-buttons", name)->isDisabled() ? "0" : "1";
        enabled += " ";
        for (const char* name : presetButtons)
            enabled += button(*manager, "preset-buttons", name)->isDisabled() ? "0" : "1";
        EXPECT_EQ(enabled, c.enabled) << c.bank << " " << c.preset;
    }
}

// Each message as the client call it sends or the store edit it makes,
// seen after the notification has come back.
TEST_F(PresetManagerCommands, eachMessageIsAClientCallOrAStoreEdit)
{
    // The sent messages are compared before the pump and both name lists after it. The last field
    // holds the names in shared bank 0, whichever bank that is by then: once "Mine" is deleted,
    // "Yours" moves to index 0, and the expected list is empty.
    struct Case {
        int32_t bank;
        int32_t preset;
        const char* message;
        std::vector<int32_t> sent;
        Strings banksAfter;
        Strings mineAfter;
    };
    const Strings allBanks = {"Session Bank", "Factory ROM", "Mine", "Yours"};
    const Strings mine = {"y0au:P0", "y0au:P1", "y0au:P2"};
    // Adding or replacing a preset only sends a request here. No answer is delivered through
    // onPresetData, so "Mine" is expected to stay as it was. A row with an empty message list and
    // unchanged names is a command that must do nothing, such as activating with no bank selected.
    const Case cases[] = {
        {0, 1, "preset-activate", {kMsgSelectPreset}, allBanks, mine},
        {1, 1, "preset-activate", {kMsgActivateFactoryPreset}, allBanks, mine},
        {2, 1, "preset-activate", {kMsgActivatePreset}, allBanks, mine},
        {-1, 1, "preset-activate", {}, allBanks, mine},
        {0, 1, "preset-set-default", {kMsgRequestPreset}, allBanks, mine},
        {1, 0, "preset-set-default", {kMsgRequestPreset}, allBanks, mine},
        {2, 0, "preset-add", {kMsgRequestPreset}, allBanks, mine},
        {0, 0, "preset-add", {}, allBanks, mine},
        {2, 0, "preset-replace", {kMsgRequestPreset}, allBanks, mine},
        {1, 0, "preset-replace", {}, allBanks, mine},
        {2, 1, "preset-delete", {}, allBanks, {"y0au:P0", "y0au:P2"}},
        {0, 1, "preset-delete", {}, allBanks, mine},
        {2, -1, "bank-delete", {}, {"Session Bank", "Factory ROM", "Yours"}, {}},
        {1, -1, "bank-delete", {}, allBanks, mine},
        {2, -1, "bank-add", {}, {"Session Bank", "Factory ROM", "Mine", "Yours", "Bank"}, mine},
    };
    for (const Case& c : cases) {
        // Each case starts from the same two banks, since an earlier delete or add has changed the
        // store. Messages caused by the reset and the selection are dropped before the event runs.
        resetStore();
        select(c.bank, c.preset);
        clearSent();
        ASSERT_EQ(firstLine(manager->runEvent(CString(c.message))), "");
        EXPECT_EQ(sentNow(), c.sent) << c.message << " " << c.bank;
        pumpNotifications();
        EXPECT_EQ(banks->rows, c.banksAfter) << c.message << " " << c.bank;
        EXPECT_EQ(presetNames(manager->sharedBanks().bank(0)), c.mineAfter) << c.message << " " << c.bank;
    }
}

TEST_F(PresetManagerCommands, renamesGoThroughTheAudioSideOrTheStoreAndBuiltInBanksRefuse)
{
    // A session preset is renamed by a message to the client, whereas shared presets and banks
    // change in the store and are checked after the pump.
    select(0, 3);
    ASSERT_EQ(firstLine(presets->userRenames("Dee")), "");
    EXPECT_EQ(sentNow(), (std::vector<int32_t>{kMsgRenamePreset}));
    select(2, 1);
    // The typed text contains a colon of its own, yet it is kept whole behind the registry prefix:
    // "New: name" is stored as "y0au:New: name".
    ASSERT_EQ(firstLine(presets->userRenames("New: name")), "");
    ASSERT_EQ(firstLine(banks->userRenames("Renamed")), "");
    pumpNotifications();
    EXPECT_EQ(presetNames(manager->sharedBanks().bank(0)), (Strings{"y0au:P0", "y0au:New: name", "y0au:P2"}));
    EXPECT_EQ(text(manager->sharedBanks().bank(0)->name()), "Renamed");
    // The rename questions: only shared banks, never factory presets.
    for (int32_t bank : {0, 1, 2}) {
        select(bank, 0);
        banks->edits.clear();
        presets->edits.clear();
        ASSERT_EQ(firstLine(banks->editSelectedRow(true)), "");
        ASSERT_EQ(firstLine(presets->editSelectedRow(true)), "");
        EXPECT_EQ(banks->edits, bank == 2 ? Strings{"edit 2"} : Strings{}) << bank;
        EXPECT_EQ(presets->edits, bank == 1 ? Strings{} : Strings{"edit 0"}) << bank;
    }
}

TEST_F(PresetManagerCommands, anAddedBankOrPresetIsSelectedAndTheRenameQuestionFollows)
{
    // With the factory bank selected, an inserted bank lands at row 2, the first shared position,
    // and pushes "Mine" to row 3. The new row is selected at once, but its rename edit starts only
    // after the pump.
    select(1, -1);
    CAttrMap insert;
    insert.findOrInsert("is-insert")->setFromCString(CString("true"));
    ASSERT_EQ(firstLine(manager->runEvent(CString("bank-add"), insert)), "");
    EXPECT_EQ(banks->selected, 2);
    EXPECT_EQ(banks->edits, Strings{});
    pumpNotifications();
    EXPECT_EQ(banks->rows, (Strings{"Session Bank", "Factory ROM", "Bank", "Mine", "Yours"}));
    EXPECT_EQ(banks->edits, Strings{"edit 2"});

    // Stored below the preset selected when it was asked for, named by the
    // default title whatever the audio side called it; renaming follows.
    select(3, 1);
    ASSERT_EQ(firstLine(manager->runEvent(CString("preset-add"), insert)), "");
    ASSERT_EQ(sentNow(), (std::vector<int32_t>{kMsgRequestPreset}));
    // The selection is cleared before the answer arrives, which proves that the position was
    // remembered from the request. The new preset takes index 1, and "y0au:P1" moves to index 2.
    ASSERT_EQ(firstLine(presets->userSelects(-1)), "");
    CAudioPreset answer;
    fillThreeByteGain(answer, "y0au:Current", 7);
    manager->onPresetData(0, answer);
    EXPECT_EQ(presetNames(manager->sharedBanks().bank(1)), (Strings{"y0au:P0", "y0au:Preset", "y0au:P1", "y0au:P2"}));
    EXPECT_EQ(entryOf(manager->sharedBanks().bank(1)->preset(1)), (std::vector<uint8_t>{7, 2, 3}));
    EXPECT_EQ(presets->selected, 1);
    // Clearing the record here means that the "edit 1" checked below can only have come from the
    // pump.
    presets->edits.clear();
    pumpNotifications();
    EXPECT_EQ(presets->edits, Strings{"edit 1"});
    EXPECT_EQ(manager->pendingRequestCount(), 0);
    // An answer already handled is ignored.
    manager->onPresetData(0, answer);
    EXPECT_EQ(manager->sharedBanks().bank(1)->presetCount(), 4);
}

} // namespace zul::presets_test
