/*
 * Checks what a preset pop-up list shows and what choosing an item does, on three set-ups.
 * PresetListTest feeds registry states and shared banks straight into the list and reads the
 * messages it sends. PresetListStoreTest lets the list read its banks from a store item and counts
 * its update events. The InstanceLoop tests send a choice to a running instance and read the
 * result there. The helpers build banks, raise the choice and fetch item texts; messages left from
 * building a list have to be cleared before a choice is judged.
 */
#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Params/CAudioParamStorage.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Core/CAttrMap.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Platform/CWindowSystem.h"
#include "UI/Params/Base/InstanceLoop.h"
#include "UI/Params/CDynListPresets.h"

#include <algorithm>

namespace zul::uiparams_test {

namespace {

using Strings = std::vector<std::string>;

// Turns plain strings into the list type that onRegistryState takes. The names go in unchanged,
// registry prefix and markup included, so the list under test has to deal with both.
CStringList presetNameList(const Strings& names)
{
    CStringList list;
    for (const std::string& name : names)
        list.add(CString(name.c_str()));
    return list;
}

// Makes a bank whose presets are numbered from 0: bankOf("Mine", 3) holds "y0au:Shared 0" to
// "y0au:Shared 2". The raw pointer is handed on to adoptSharedBank or appendBank, and no test
// deletes it.
CAudioPresetBank* bankOf(const char* name, int presets)
{
    auto* bank = new CAudioPresetBank;
    bank->setName(CString(name));
    for (int i = 0; i < presets; ++i)
        bank->addPreset(CString(("y0au:Shared " + std::to_string(i)).c_str()));
    return bank;
}

// Raises the event a pop-up sends for a chosen item. Both attributes travel as text, so a test can
// pass something that is no number; a null pointer leaves the attribute out altogether, which is a
// different case from an empty one.
CError* choose(CObject& list, const char* listId, const char* index)
{
    CAttrMap attrs;
    if (listId)
        attrs.findOrInsert("list-id")->setFromCString(CString(listId));
    if (index)
        attrs.findOrInsert("index")->setFromCString(CString(index));
    return list.runEvent(CString("activate-preset"), attrs);
}

// Reads one list's items as plain strings. The error check doesn't stop the test, so after a
// failure the texts gathered so far are still returned and compared. An unknown list id is no
// error here: it comes back as one item with a message.
Strings fetched(CDynList& list, int32_t listId)
{
    CStringList out;
    EXPECT_EQ(firstLine(list.requestListItems(listId, out, false)), "");
    Strings texts;
    for (int i = 0; i < out.count(); ++i)
        texts.push_back(text(*out[i]));
    return texts;
}

// A routing preset whose "sidechain" entry maps element 1 to 0: it needs a
// side-chain input.
void addSidechainPreset(CAudioPresetBank& bank, const char* name)
{
    // Inserting at presetCount() appends. The assertion below returns from this helper only, so a
    // test goes on even when it fails.
    CAudioPreset* preset = bank.insertPreset(bank.presetCount(), CString(name));
    ASSERT_NE(preset, nullptr);
    CAudioParamStorage storage;
    storage.reset({1, 0, 1});
    // Two elements, both mapped to 0. The change holds only a pointer to this array, so the array
    // has to live until applyChange has run, and count has to match its length.
    const double map[] = {0, 0};
    CAudioParamValueChange change;
    change.count = 2;
    change.replace = true;
    change.elementSize = 1;
    change.revision = 1;
    change.values = map;
    storage.applyChange(change);
    CMemoryWriteBuffer buffer;
    CDataBlock entry;
    // The entry's bytes are the parameter's name followed by its saved values, in that order;
    // moveTo then hands the finished bytes to the entry.
    EXPECT_EQ(firstLine(buffer.writeString(CString("io.sidechain"))), "");
    EXPECT_EQ(firstLine(storage.save(buffer, -1)), "");
    EXPECT_EQ(firstLine(buffer.moveTo(entry, false)), "");
    preset->setEntry(CString("sidechain"), entry);
}

// Stores the banks, in the given order, under a name in the global store, the one that lists with
// "is-global-data" set to "true" read. An empty vector is a valid input and writes a list of no
// banks.
void writeBanks(const char* item, const std::vector<CAudioPresetBank*>& banks)
{
    CSharedBankList list;
    for (CAudioPresetBank* bank : banks)
        list.appendBank(bank);
    ASSERT_EQ(firstLine(list.writeTo(CSharedBankList::storeOf(true), CString(item), nullptr)), "");
}

} // namespace

// A preset list over the scripted client: five session presets (the third
// current), two factory presets and two shared banks of three and two.
class PresetListTest : public UIParamsTest {
protected:
    // The flag of onRegistryState tells the factory bank (true) from the session bank (false).
    // Session index 2 makes "C" the current preset, and -1 means no current one. The shared banks
    // are adopted after that and get list ids 3 and 4 in this order, so swapping the two calls
    // would change the ids the tests expect. Returns null if the list can't be built.
    CDynListPresets* makeList(const char* name, bool showBanks, const char* registry = "plugin.param-registry")
    {
        auto* list = built<CDynListPresets>(ui, "ui:dynlist-presets", name,
                                            {{"interface-client", "ui.interface-client"},
                                             {"param-registry", registry},
                                             {"is-show-banks", showBanks ? "true" : "false"}});
        if (!list)
            return nullptr;
        list->onRegistryState(
            false, CString("y0au"),
            presetNameList({"y0au:A", "y0au:B", "y0au:C", "y0au:D", "y0au:[N/A]Odd [IMG=is.button#HR:x]"}), 2);
        list->onRegistryState(true, CString("y0au"), presetNameList({"y0au:F0", "y0au:F1"}), -1);
        list->adoptSharedBank(bankOf("Mine", 3));
        list->adoptSharedBank(bankOf("[B]Theirs", 2));
        // Drops whatever building and feeding the list has sent, so that the next sentChoice tells
        // only of the choice.
        clearSent();
        return list;
    }

    // "type index" of the one preset message sent, "" for none.
    std::string sentChoice()
    {
        // Collects by message type, not by time of sending. Two messages would be joined with " |
        // " and so fail a comparison with a single one.
        std::string choice;
        for (int32_t type : {kMsgSelectPreset, kMsgActivateFactoryPreset, kMsgActivatePreset}) {
            for (const Bytes& message : sentOfType(type)) {
                choice += choice.empty() ? "" : " | ";
                choice += std::to_string(type);
                // The two types that choose by index end with that index, so it is compared too.
                // For kMsgActivatePreset only the type is recorded: a match proves that a preset
                // was sent, not which one.
                if (type != kMsgActivatePreset)
                    choice += " " + std::to_string(interface_test::lastWord(message));
            }
        }
        // Clearing here keeps the cases of a loop apart; without it, a case that expects "" would
        // see the message of the one before.
        clearSent();
        return choice;
    }
};

TEST_F(PresetListTest, aChoiceIsRoutedByListIdAndIndicesOutsideTheBanksSendNothing)
{
    CDynListPresets* banks = makeList("banks", true);
    CDynListPresets* flat = makeList("flat", false);
    ASSERT_NE(banks, nullptr);
    ASSERT_NE(flat, nullptr);
    // An id of -1 means not registered. Such a list sends nothing at all, and the cases that
    // expect "" would then pass for the wrong reason.
    ASSERT_NE(banks->registryId(), -1);
    struct Case {
        CDynListPresets* list;
        const char* listId;
        const char* index;
        std::string sent;
    };
    const std::string select = std::to_string(kMsgSelectPreset) + " ";
    const std::string factory = std::to_string(kMsgActivateFactoryPreset) + " ";
    const std::string shared = std::to_string(kMsgActivatePreset);
    // List 1 is the session bank, 2 the factory bank, and from 3 on the shared bank at id - 3. So
    // "4" with "1" is the last preset of "[B]Theirs", and "4" with "2" is one past its end. List 0
    // holds bank names, which can't be activated. The flat list ignores the id and looks in
    // "Mine": id "7" with index 2 is sent, index 3 is past its three presets.
    const Case cases[] = {
        {banks, "1", "4", select + "4"}, {banks, "1", "5", ""},
        {banks, "1", "-1", ""},          {banks, "2", "0", factory + "0"},
        {banks, "2", "2", ""},           {banks, "4", "1", shared},
        {banks, "4", "2", ""},           {banks, "3", "2", shared},
        {banks, "0", "0", ""},           {banks, "9", "0", ""},
        {banks, nullptr, nullptr, ""},   {banks, "x", "0", ""},
        {flat, "7", "2", shared},        {flat, "1", "3", ""},
    };
    for (const Case& c : cases) {
        // Bad ids and indices are no errors: the event has to succeed in all these cases, and only
        // the sent messages tell them apart.
        EXPECT_EQ(firstLine(choose(*c.list, c.listId, c.index)), "");
        EXPECT_EQ(sentChoice(), c.sent) << text(c.list->nameBase()) << " " << (c.listId ? c.listId : "-") << " "
                                        << (c.index ? c.index : "-");
    }
}

TEST_F(PresetListTest, aListNotRegisteredSendsNothingAndShowsNoRegistryBanks)
{
    // An empty registry path leaves the list without an id, although makeList still hands it the
    // same names and banks.
    CDynListPresets* list = makeList("unregistered", true, "");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->registryId(), -1);
    // Factory preset 0 is among the names handed over, so it is the missing registration that
    // stops this choice.
    EXPECT_EQ(firstLine(choose(*list, "2", "0")), "");
    EXPECT_EQ(sentChoice(), "");
    // The session names don't show, yet the bank list below still has its two fixed titles and the
    // shared banks, which need no registry.
    EXPECT_EQ(fetched(*list, 1), Strings());
    EXPECT_EQ(fetched(*list, 0), Strings({"Session Bank", "Factory ROM", "Mine", "(B)Theirs"}));
}

TEST_F(PresetListTest, listsAreNumberedByBankAndNamesFromFilesAreNoMarkup)
{
    CDynListPresets* list = makeList("banks", true);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(fetched(*list, 0), Strings({"Session Bank", "Factory ROM", "Mine", "(B)Theirs"}));
    // The registry prefix is cut off and square brackets turn into round ones, so a name can't
    // bring in an image or a disabled mark. The next check confirms it: "[N/A]" in a name doesn't
    // make the item unavailable.
    EXPECT_EQ(fetched(*list, 1), Strings({"A", "B", "C", "D", "(N/A)Odd (IMG=is.button#HR:x)"}));
    EXPECT_FALSE(list->isItemNotAvailable(1, 4));
    EXPECT_EQ(fetched(*list, 2), Strings({"F0", "F1"}));
    EXPECT_EQ(fetched(*list, 4), Strings({"Shared 0", "Shared 1"}));
    // With two shared banks the last valid id is 4. A wrong id gives one item with a message, and
    // that item counts as not available, so it can't look like a preset.
    EXPECT_EQ(fetched(*list, 6), Strings({"Invalid list identifier 6"}));
    EXPECT_TRUE(list->isItemNotAvailable(6, 0));
    // Parent -1 asks for the root, which is list 0 whatever the index. Below it, item n opens list
    // n + 1, so item 3 ("(B)Theirs") opens list 4. Preset lists are leaves and give -1.
    EXPECT_EQ(list->getChildListId(-1, 9), 0);
    EXPECT_EQ(list->getChildListId(0, 3), 4);
    EXPECT_EQ(list->getChildListId(4, 0), -1);
    CDynListPresets* flat = makeList("flat", false);
    // Without banks there is no second level: list 0 is itself the preset list of the first shared
    // bank, and its items open nothing.
    EXPECT_EQ(flat->getChildListId(0, 3), -1);
    EXPECT_EQ(fetched(*flat, 0), Strings({"Shared 0", "Shared 1", "Shared 2"}));
    EXPECT_EQ(fetched(*flat, 1), Strings());
}

// Lists that read their shared banks from a global store item, as the
// routing preset list does.
class PresetListStoreTest : public PresetListTest {
protected:
    // Builds a list that reads its banks from the global store item, for an instance described as
    // mid/side without a side-chain. Write the item first if the list is to have it from the
    // start.
    CDynListPresets* makeStoreList(const char* name, const char* item, bool checkRouting)
    {
        auto* list = built<CDynListPresets>(ui, "ui:dynlist-presets", name,
                                            {{"interface-client", "ui.interface-client"},
                                             {"param-registry", "plugin.param-registry-io"},
                                             {"store-name", item},
                                             {"is-global-data", "true"},
                                             {"is-show-banks", "false"},
                                             {"is-check-routing-compatibility", checkRouting ? "true" : "false"},
                                             {"is-mid-side", "true"},
                                             {"is-sidechain", "false"}});
        if (list) {
            // One probe serves all lists of a test, so updates() is a sum over them. It starts
            // listening once the list is built, and so doesn't count events raised during the
            // build.
            if (!probe)
                probe = built<CParamChangeProbe>(ui, "test:param-change-probe", "probe");
            probe->listenObject(list->fullName(), CString("dynamic-list-updated"), CString("on-param-change"));
        }
        return list;
    }
    // Number of "dynamic-list-updated" events seen so far; 0 as long as no list has been made.
    size_t updates() const { return probe ? probe->events.size() : 0; }
    CParamChangeProbe* probe = nullptr;
};

TEST_F(PresetListStoreTest, theRoutingCheckMarksWhatTheInstanceCannotUse)
{
    auto* bank = new CAudioPresetBank;
    bank->addPreset(CString("y0io:Plain"));
    // The list is told there is no side-chain, so this preset is the one that fails the routing
    // check. Its name also carries braces and a bracketed image tag, to show how names from a
    // store item are treated.
    addSidechainPreset(*bank, "y0io:Keyed {ui.palette name} [IMG=is.button#HR:Action]");
    writeBanks("routing-marks", {bank});
    CDynListPresets* checked = makeStoreList("checked", "routing-marks", true);
    CDynListPresets* unchecked = makeStoreList("unchecked", "routing-marks", false);
    ASSERT_NE(checked, nullptr);
    ASSERT_NE(unchecked, nullptr);
    // The "(n/a) " in front comes from the check; the round brackets further on come from the
    // name's own square ones. Braces are left as they are. With the check off, the same item has
    // no mark and counts as available.
    EXPECT_EQ(fetched(*checked, 0), Strings({"Plain", "(n/a) Keyed {ui.palette name} (IMG=is.button#HR:Action)"}));
    EXPECT_FALSE(checked->isItemNotAvailable(0, 0));
    EXPECT_TRUE(checked->isItemNotAvailable(0, 1));
    EXPECT_EQ(fetched(*unchecked, 0), Strings({"Plain", "Keyed {ui.palette name} (IMG=is.button#HR:Action)"}));
    EXPECT_FALSE(unchecked->isItemNotAvailable(0, 1));
    // Without banks every other list is empty, and a chosen preset is the
    // first bank's whatever the list id.
    EXPECT_EQ(fetched(*checked, 1), Strings());
    clearSent();
    EXPECT_EQ(firstLine(choose(*checked, "0", "1")), "");
    // Item 1 is the one marked as not available, and choosing it still sends the preset: the mark
    // changes how the item is shown, not what the event does.
    EXPECT_EQ(sentOfType(kMsgActivatePreset).size(), 1u);
}

TEST_F(PresetListStoreTest, theStoreItemIsReadWholeOrNotAtAll)
{
    // The item is there before the list is built, so its first read happens during the build. Only
    // the first bank shows, as this list has no bank level; "Second" must not turn up.
    writeBanks("routing-reads", {bankOf("", 2), bankOf("Second", 1)});
    CDynListPresets* list = makeStoreList("reads", "routing-reads", false);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(fetched(*list, 0), Strings({"Shared 0", "Shared 1"}));
    // Another editor writes the item: the list re-reads it on this thread.
    writeBanks("routing-reads", {bankOf("", 3)});
    // The re-read comes through the message queue, so the test pumps until the event arrives.
    // Checking the texts right after the write could still see the two old presets.
    ASSERT_TRUE(interface_test::pumpUntil([&] { return updates() == 1; }));
    EXPECT_EQ(fetched(*list, 0), Strings({"Shared 0", "Shared 1", "Shared 2"}));
    // A damaged item (a count the bytes cannot hold) changes nothing.
    CDataBlock damaged;
    CMemoryWriteBuffer buffer;
    // Announces five banks, followed by a single 0 and nothing else.
    ASSERT_EQ(firstLine(buffer.writeInt(5)), "");
    ASSERT_EQ(firstLine(buffer.writeInt(0)), "");
    ASSERT_EQ(firstLine(buffer.moveTo(damaged, false)), "");
    // Written past CSharedBankList::writeTo, which takes only real banks, but with the same type
    // tag, so that only the contents differ from a proper item.
    ASSERT_TRUE(CSharedBankList::storeOf(true).writeItem(CString("routing-reads"), damaged, nullptr,
                                                         CSharedBankList::kTypeTag));
    // Lets a re-read caused by the write run first. The direct read after it has to report an
    // error, and neither of them may change the three presets or raise an update.
    CWindowSystem::pumpMessages();
    EXPECT_EQ(firstLine(list->readSharedBanks(false)).empty(), false);
    EXPECT_EQ(fetched(*list, 0), Strings({"Shared 0", "Shared 1", "Shared 2"}));
    EXPECT_EQ(updates(), 1u);
    // A count of 0 empties the banks and tells the pop-ups.
    writeBanks("routing-reads", {});
    // Unlike the damaged item, an empty list is a valid state: it replaces the banks and raises
    // the second update. Index 0 then has nothing behind it, so the choice sends nothing.
    ASSERT_TRUE(interface_test::pumpUntil([&] { return updates() == 2; }));
    EXPECT_EQ(fetched(*list, 0), Strings());
    clearSent();
    EXPECT_EQ(firstLine(choose(*list, "0", "0")), "");
    EXPECT_EQ(sentChoice(), "");
    // An absent item leaves the banks and raises nothing.
    CDynListPresets* absent = makeStoreList("absent", "routing-absent", false);
    ASSERT_NE(absent, nullptr);
    // Gives the list something to lose: if reading an absent item cleared the banks, "Shared 0"
    // would be gone.
    absent->adoptSharedBank(bankOf("Kept", 1));
    EXPECT_EQ(firstLine(absent->readSharedBanks(true)), "");
    EXPECT_EQ(fetched(*absent, 0), Strings({"Shared 0"}));
    // The probe listens to this list as well, so an unchanged 2 covers both the adopted bank and
    // the read that found nothing.
    EXPECT_EQ(updates(), 2u);
}

TEST_F(PresetListTest, withoutSharedBanksTheBankListHoldsTheTwoInstanceBanks)
{
    // Built without makeList, so no registry state has arrived and the bank attribute has its
    // default. The two instance banks are listed even so, and the first invalid id falls to
    // whatever follows them, here 5.
    auto* list =
        built<CDynListPresets>(ui, "ui:dynlist-presets", "bare", {{"interface-client", "ui.interface-client"}});
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(fetched(*list, 0), Strings({"Session Bank", "Factory ROM"}));
    EXPECT_EQ(fetched(*list, 5), Strings({"Invalid list identifier 5"}));
    EXPECT_TRUE(list->isItemNotAvailable(5, 0));
    EXPECT_EQ(list->getMarkedItem(1), -1) << "no session state yet";
}

TEST_F(PresetListTest, onlyASessionStateMovesTheMark)
{
    CDynListPresets* list = makeList("banks", true);
    ASSERT_NE(list, nullptr);
    // The mark is the session's current index from makeList. Only list 1 has one; the bank list
    // and the factory list give -1.
    EXPECT_EQ(list->getMarkedItem(1), 2);
    EXPECT_EQ(list->getMarkedItem(0), -1);
    EXPECT_EQ(list->getMarkedItem(2), -1);
    // A factory state with a current index of its own (0) must not move the session's mark from 2.
    list->onRegistryState(true, CString("y0au"), presetNameList({"y0au:F0"}), 0);
    EXPECT_EQ(list->getMarkedItem(1), 2);
    list->onRegistryState(false, CString("y0au"), presetNameList({"y0au:A", "y0au:B"}), 1);
    EXPECT_EQ(list->getMarkedItem(1), 1);
    EXPECT_EQ(list->getMarkedItem(0), -1);
    CDynListPresets* flat = makeList("flat", false);
    // The flat list got the same session state, but its ids stand for no session bank, so nothing
    // is marked.
    EXPECT_EQ(flat->getMarkedItem(1), -1);
}

// The instance's master registry reports its banks; choosing the factory
// preset "Bass Guitar" makes it the instance's current preset.
TEST_F(InstanceLoop, aFactoryPresetChosenByListIdAndIndexActivatesOnTheInstance)
{
    auto* list = built<CDynListPresets>(
        editorUi, "ui:dynlist-presets", "presets",
        {{"interface-client", "ui.interface-client"}, {"param-registry", "plugin.param-registry"}});
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->registryId(), -1);
    if (list->factoryNames().count() == 0)
        GTEST_SKIP() << "built without the factory bank";
    // Index 3 is used below, so at least four factory presets are needed.
    ASSERT_GT(list->factoryNames().count(), 3);
    EXPECT_EQ(fetched(*list, 2)[3], "Bass Guitar");
    ASSERT_EQ(firstLine(choose(*list, "2", "3")), "");
    // Read straight after the choice without pumping messages: the instance's new state has to be
    // back by the time choose returns.
    ASSERT_GE(list->currentSessionPreset(), 0);
    // The stored session names keep the registry prefix that the fetched item texts leave out,
    // hence "y0au:Bass Guitar" here and "Bass Guitar" above.
    EXPECT_EQ(text(*list->sessionNames()[list->currentSessionPreset()]), "y0au:Bass Guitar");
}

// The default preset lists that ship embedded: a fresh machine reads them
// from the library, and each of their presets applies to its registry.
TEST_F(InstanceLoop, theEmbeddedDefaultListsActivateOnTheirRegistries)
{
    // One embedded list: which store it is in, its item name, the registry its presets belong to,
    // the prefix their names start with, and how many there are.
    struct Case {
        bool global;
        const char* item;
        const char* registry;
        const char* prefix;
        int32_t count;
    };
    const Case cases[] = {
        {false, "dynmode-presets", "plugin.param-registry-dynmode", "y0au1:", 3},
        {true, "routing-presets", "plugin.param-registry-io", "KSIO:", 9},
        {true, "spectrum-presets", "plugin.param-registry-spectrum", "KSSP:", 6},
        {true, "eqareas-presets", "plugin.param-registry-eqareas", "KSEA:", 5},
    };
    for (const Case& c : cases) {
        CSharedBankList list;
        bool changed = false;
        ASSERT_EQ(firstLine(list.readFrom(CSharedBankList::storeOf(c.global), CString(c.item), true, changed)), "")
            << c.item;
        // The read succeeds but leaves changed false when it brings in no list, which is a reason
        // to skip and not a failure.
        if (!changed)
            GTEST_SKIP() << "built without the default preset lists";
        ASSERT_EQ(list.count(), 1) << c.item;
        const CAudioPresetBank& bank = *list.bank(0);
        EXPECT_EQ(text(bank.name()), "") << c.item;
        EXPECT_EQ(bank.presetCount(), c.count) << c.item;
        auto* registry = dynamic_cast<CAudioParamRegistry*>(wrapper->root->findObject(CString(c.registry)));
        ASSERT_NE(registry, nullptr) << c.registry;
        for (int32_t i = 0; i < bank.presetCount(); ++i) {
            const CAudioPreset& preset = *bank.preset(i);
            // rfind with position 0 can only match at the very start, so this is a test for the
            // prefix without searching the whole name.
            EXPECT_EQ(text(preset.name()).rfind(c.prefix, 0), 0u) << text(preset.name());
            CMemoryWriteBuffer buffer;
            CDataBlock data;
            // Each preset goes through its written form, because activatePreset takes a reader
            // over bytes and not a preset object.
            ASSERT_EQ(firstLine(preset.write(buffer)), "");
            ASSERT_EQ(firstLine(buffer.moveTo(data, false)), "");
            CMemoryReader reader(data.data(), data.size());
            EXPECT_EQ(firstLine(registry->activatePreset(reader, false, -1)), "") << text(preset.name());
        }
    }
}

// The routing preset list of the editor over the embedded default routing
// presets: choosing one sets the instance's routing.
TEST_F(InstanceLoop, aRoutingPresetChosenFromTheListRoutesTheInstance)
{
    auto* list = built<CDynListPresets>(editorUi, "ui:dynlist-presets", "routing-presets",
                                        {{"interface-client", "ui.interface-client"},
                                         {"param-registry", "plugin.param-registry-io"},
                                         {"store-name", "routing-presets"},
                                         {"is-global-data", "true"},
                                         {"is-show-banks", "false"},
                                         {"is-check-routing-compatibility", "true"},
                                         {"is-mid-side", "true"},
                                         {"is-sidechain", "false"}});
    ASSERT_NE(list, nullptr);
    const Strings titles = fetched(*list, 0);
    if (titles.empty())
        GTEST_SKIP() << "built without the default preset lists";
    const auto swap = std::find(titles.begin(), titles.end(), "Swap Channels");
    ASSERT_NE(swap, titles.end());
    // The routing check is on, so this also shows that no default preset needs a side-chain or
    // anything else this instance lacks.
    for (size_t i = 0; i < titles.size(); ++i)
        EXPECT_FALSE(list->isItemNotAvailable(0, int32_t(i))) << titles[i];
    auto* collector = dynamic_cast<CAudioParamCollector*>(wrapper->root->findObject(CString("plugin.param-collector")));
    ASSERT_NE(collector, nullptr);
    CAudioParam* routing = collector->getParam(CString("plugin.modMain.io-params.in-routing"));
    ASSERT_NE(routing, nullptr);
    // Both values are read under one guard, so they belong to the same state of the parameter, and
    // they are copied out before the guard ends.
    auto inputs = [routing] {
        CAudioParamGuard guard(*routing, nullptr);
        return std::vector<double>{routing->current().value(0, 0), routing->current().value(0, 1)};
    };
    // Values are 1-based channels: {1, 2} sends each input to its own channel, and after the
    // preset {2, 1} they are crossed.
    EXPECT_EQ(inputs(), (std::vector<double>{1, 2}));
    // The item's place in the fetched titles is the index the event expects, so the test doesn't
    // depend on where the preset stands in the list.
    ASSERT_EQ(firstLine(choose(*list, "0", std::to_string(swap - titles.begin()).c_str())), "");
    EXPECT_EQ(inputs(), (std::vector<double>{2, 1}));
}

} // namespace zul::uiparams_test
