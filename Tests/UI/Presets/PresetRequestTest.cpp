/*
 * Exercises the manager's preset requests, which run in two halves: an event such as "preset-add"
 * leaves a request pending, and a later onPresetData with that request's id completes it. The
 * fixture builds a manager with a known bank of two presets by answering two such requests itself.
 * The tests then vary what happens between request and answer: a changed selection, a deleted
 * preset, an answer from inside the send, or a closed manager. Ids and pending counts are shared
 * state, so a test has to answer requests in the order they were made. Changes reach the lists
 * once pumpNotifications has run.
 */
#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Core/CAttrMap.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryReader.h"
#include "UI/Presets/PresetManagerTestSupport.h"

namespace zul::presets_test {

namespace {

// The entry is exactly one byte long, the only size entryValue accepts when it reads the value
// back.
void fillOneByteGain(CAudioPreset& preset, const char* name, uint8_t value)
{
    preset.setName(CString(name));
    const uint8_t bytes[] = {value};
    preset.setEntry(CString("gain"), CDataBlock(bytes, 1));
}

// Gives -1 for a null preset, a missing entry or an entry that is not one byte long. A stored byte
// reads as 0 to 255, so -1 cannot be mistaken for a value.
int entryValue(const CAudioPreset* preset)
{
    const CDataBlock* entry = preset ? preset->entry(CString("gain")) : nullptr;
    return entry && entry->size() == 1 ? entry->data()[0] : -1;
}

} // namespace

// A manager whose first shared bank holds y0au:P0 and y0au:P1.
class PresetRequests : public PresetManagerTest {
protected:
    // Goes through the same events a user would cause, so every step depends on the one before:
    // registry states, then the bank, then its selection, then the presets. Returns null if no
    // manager could be made, which callers must check.
    CPresetManager* makeWithBank(ManagerSetup setup = ManagerSetup())
    {
        CPresetManager* made = makeManager(setup);
        if (!made)
            return nullptr;
        sendRegistryStates(*made);
        EXPECT_EQ(firstLine(made->runEvent(CString("bank-add"))), "");
        pumpNotifications();
        CAudioPreset first;
        fillOneByteGain(first, "y0au:P0", 0);
        CAudioPreset second;
        fillOneByteGain(second, "y0au:P1", 1);
        // Two fixed rows come before the shared banks, so row 2 is shared bank 0. In the form
        // without a bank list there is nothing to select.
        if (made->bankList()) {
            EXPECT_EQ(firstLine(banksOf(*made)->userSelects(2)), "");
        }
        // Each answer must follow its own request, because nextId is advanced once per request.
        // The first answer carries gain 0 and the second gain 1, which lets tests tell the presets
        // apart by content as well as by name.
        for (CAudioPreset* answer : {&first, &second}) {
            const int32_t before = made->pendingRequestCount();
            EXPECT_EQ(firstLine(made->runEvent(CString("preset-add"))), "");
            EXPECT_EQ(made->pendingRequestCount(), before + 1);
            made->onPresetData(nextId++, *answer);
            pumpNotifications();
        }
        // The names inside the answers are not kept: both presets arrive as "y0au:Preset", so the
        // renames below are needed.
        EXPECT_EQ(presetNames(made->sharedBanks().bank(0)), (Strings{"y0au:Preset", "y0au:Preset"}));
        // Name them as the user would.
        for (int32_t j : {0, 1}) {
            // The user types only "P0"; the stored name keeps its prefix and becomes "y0au:P0".
            EXPECT_EQ(firstLine(presetsOf(*made)->userSelects(j)), "");
            EXPECT_EQ(firstLine(presetsOf(*made)->userRenames("P" + std::to_string(j))), "");
            pumpNotifications();
        }
        // Drops the messages and name edits caused by the setup, so that a test sees only its own.
        clearSent();
        presetsOf(*made)->edits.clear();
        return made;
    }

    // The id the next request is expected to have. Every request a test makes and answers must
    // advance it, or later answers would carry the wrong id; after makeWithBank it stands at 2.
    int32_t nextId = 0;
};

// The target of a replace is the preset selected when it was asked for; a
// selection change before the answer does not move it.
TEST_F(PresetRequests, aReplaceOverwritesThePresetSelectedWhenItWasAsked)
{
    CPresetManager* manager = makeWithBank();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(firstLine(presetsOf(*manager)->userSelects(0)), "");
    ASSERT_EQ(firstLine(manager->runEvent(CString("preset-replace"))), "");
    // Row 0 was selected for the request and row 1 is selected now, so an answer applied to the
    // current selection would show up as 42 in P1.
    ASSERT_EQ(firstLine(presetsOf(*manager)->userSelects(1)), "");
    CAudioPreset answer;
    fillOneByteGain(answer, "y0au:Whatever", 42);
    manager->onPresetData(nextId++, answer);
    const CAudioPresetBank* bank = manager->sharedBanks().bank(0);
    // A replace takes over the entries but not the name: "y0au:Whatever" appears nowhere.
    EXPECT_EQ(presetNames(bank), (Strings{"y0au:P0", "y0au:P1"}));
    EXPECT_EQ(entryValue(bank->preset(0)), 42);
    EXPECT_EQ(entryValue(bank->preset(1)), 1);
    pumpNotifications();
    EXPECT_EQ(presetsOf(*manager)->edits, Strings{});

    // The preset deleted in between: P1 moves into its row, and the answer
    // changes nothing.
    EXPECT_EQ(presetsOf(*manager)->selected, 0);
    ASSERT_EQ(firstLine(manager->runEvent(CString("preset-replace"))), "");
    ASSERT_EQ(firstLine(manager->runEvent(CString("preset-delete"))), "");
    pumpNotifications();
    // The request was for P0, which is gone. P1 now sits in row 0, so a target remembered by row
    // would wrongly receive 42 here.
    manager->onPresetData(nextId++, answer);
    EXPECT_EQ(presetNames(manager->sharedBanks().bank(0)), (Strings{"y0au:P1"}));
    EXPECT_EQ(entryValue(manager->sharedBanks().bank(0)->preset(0)), 1);
}

// The connector answers while runEvent is still sending, so the request has to be on record before
// the message goes out; otherwise the answer would find nothing to complete.
TEST_F(PresetRequests, anAnswerDuringTheSendCompletesTheRequest)
{
    CPresetManager* manager = makeWithBank();
    ASSERT_NE(manager, nullptr);
    CAudioPreset answer;
    fillOneByteGain(answer, "y0au:Now", 5);
    const int32_t id = nextId++;
    // The lambda holds references to this test's locals, so it is removed again as soon as the
    // event has run.
    connector->onSend = [&](interface_test::CTestClientConnector&, CDataBlock&) {
        manager->onPresetData(id, answer);
        return true;
    };
    // With "is-insert" the new preset goes in at the selected row instead of the end: row 1 is
    // selected, so the order becomes P0, Preset, P1.
    CAttrMap insert;
    insert.findOrInsert("is-insert")->setFromCString(CString("true"));
    ASSERT_EQ(firstLine(presetsOf(*manager)->userSelects(1)), "");
    ASSERT_EQ(firstLine(manager->runEvent(CString("preset-add"), insert)), "");
    connector->onSend = nullptr;
    EXPECT_EQ(presetNames(manager->sharedBanks().bank(0)), (Strings{"y0au:P0", "y0au:Preset", "y0au:P1"}));
    EXPECT_EQ(manager->pendingRequestCount(), 0);
}

// The manager keeps its banks in the global store, yet the default preset must land in the local
// one. Both stores are read under the same item name, and the global one has to come back empty.
TEST_F(PresetRequests, theDefaultPresetGoesToTheStoreItsReadersRead)
{
    ManagerSetup global;
    global.attrs = {{"is-global-data", "true"}};
    CPresetManager* manager = makeWithBank(global);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(firstLine(presetsOf(*manager)->userSelects(1)), "");
    ASSERT_EQ(firstLine(manager->runEvent(CString("preset-set-default"))), "");
    CDataBlock local;
    CLocalData::instance().readItem(CString("default-preset"), local, CAudioPreset::kFileId, true);
    CAudioPreset stored;
    CMemoryReader reader(local.data(), local.size());
    ASSERT_EQ(firstLine(stored.read(reader)), "");
    EXPECT_EQ(text(stored.name()), "y0au:P1");
    CDataBlock globalItem;
    CGlobalData::instance().readItem(CString("default-preset"), globalItem, CAudioPreset::kFileId, true);
    EXPECT_EQ(globalItem.size(), 0);
}

// The single-bank form works on shared bank 0 only; its first preset
// creates that bank, unnamed, once the answer has come.
TEST_F(PresetRequests, withoutABankListTheFirstSharedBankIsTheOnlyOne)
{
    ManagerSetup single;
    single.bankList = false;
    CPresetManager* manager = makeManager(single);
    ASSERT_NE(manager, nullptr);
    sendRegistryStates(*manager);
    clearSent();
    EXPECT_EQ(presetsOf(*manager)->shown(), Strings{"<no items>"});
    ASSERT_EQ(firstLine(manager->runEvent(CString("preset-add"))), "");
    // Asking creates nothing yet; the bank appears only with the answer.
    EXPECT_EQ(manager->sharedBanks().count(), 0);
    CAudioPreset answer;
    fillOneByteGain(answer, "y0au:Any", 3);
    // This manager did not go through makeWithBank, so its first request has id 0.
    manager->onPresetData(0, answer);
    pumpNotifications();
    ASSERT_EQ(manager->sharedBanks().count(), 1);
    EXPECT_EQ(text(manager->sharedBanks().bank(0)->name()), "");
    EXPECT_EQ(presetsOf(*manager)->rows, Strings{"Preset"});
    // An added preset opens for naming at once, here in row 0.
    EXPECT_EQ(presetsOf(*manager)->edits, Strings{"edit 0"});
    ASSERT_EQ(firstLine(presetsOf(*manager)->userDoubleClicks()), "");
    EXPECT_EQ(sentTypes(), (std::vector<int32_t>{kMsgRequestPreset, kMsgActivatePreset}));
    ASSERT_EQ(firstLine(manager->runEvent(CString("preset-delete"))), "");
    pumpNotifications();
    EXPECT_EQ(presetsOf(*manager)->shown(), Strings{"<no items>"});
}

// Requests still open when the editor closes are dropped with it.
TEST_F(PresetRequests, anUnregisteredManagerAsksNothingAndAClosedOneForgetsItsRequests)
{
    ManagerSetup unregistered;
    unregistered.registry = "";
    CPresetManager* manager = makeManager(unregistered);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(firstLine(banksOf(*manager)->userSelects(0)), "");
    EXPECT_EQ(presetsOf(*manager)->shown(), Strings{"<no items>"});
    // Without a registry each of these events succeeds quietly and sends no message.
    for (const char* message : {"preset-add", "preset-replace", "preset-activate", "preset-set-default"})
        ASSERT_EQ(firstLine(manager->runEvent(CString(message))), "");
    EXPECT_EQ(sentTypes(), std::vector<int32_t>{});

    // The first manager asked for nothing, so nextId is still 0 when makeWithBank answers the
    // second one.
    CPresetManager* registered = makeWithBank();
    ASSERT_NE(registered, nullptr);
    ASSERT_EQ(firstLine(registered->runEvent(CString("preset-add"))), "");
    EXPECT_EQ(registered->pendingRequestCount(), 1);
    registered->deinit();
    EXPECT_EQ(registered->pendingRequestCount(), 0);
    EXPECT_EQ(registered->registryListenerId(), -1);
}

} // namespace zul::presets_test
