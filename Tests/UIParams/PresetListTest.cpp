/*
 * Drives preset lists through their activate-preset event and checks which message goes out, what
 * each list shows and which row is marked. The PresetListTest cases feed a list its session,
 * factory and shared banks by hand in makeList and read choices back as recorded messages. With
 * banks shown, list id 0 names the banks, 1 is the session bank, 2 the factory bank, and the
 * shared banks follow from 3. The last test runs against an instance instead, whose registry
 * supplies the names and takes the choice.
 */
#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Core/CAttrMap.h"
#include "UI/Params/CDynListPresets.h"
#include "UIParams/InstanceLoop.h"

namespace zul::uiparams_test {

namespace {

using Strings = std::vector<std::string>;

CStringList presetNameList(const Strings& names)
{
    CStringList list;
    for (const std::string& name : names)
        list.add(CString(name.c_str()));
    return list;
}

// Banks of different names get the same preset names, Shared 0 upwards, so the tests tell two
// shared banks apart by their length.
CAudioPresetBank* bankOf(const char* name, int presets)
{
    auto* bank = new CAudioPresetBank;
    bank->setName(CString(name));
    for (int i = 0; i < presets; ++i)
        bank->addPreset(CString(("y0au:Shared " + std::to_string(i)).c_str()));
    return bank;
}

// A null listId or index leaves that attribute out of the event, which is how the case table makes
// a choice with nothing given.
CError* choose(CObject& list, const char* listId, const char* index)
{
    CAttrMap attrs;
    if (listId)
        attrs.findOrInsert("list-id")->setFromCString(CString(listId));
    if (index)
        attrs.findOrInsert("index")->setFromCString(CString(index));
    return list.runEvent(CString("activate-preset"), attrs);
}

// Expects no error even for an unknown id, since the list answers that with a row of text.
Strings fetched(CDynList& list, int32_t listId)
{
    CStringList out;
    EXPECT_EQ(firstLine(list.requestListItems(listId, out, false)), "");
    Strings texts;
    for (int i = 0; i < out.count(); ++i)
        texts.push_back(text(*out[i]));
    return texts;
}

} // namespace

// A preset list over the scripted client: five session presets (the third
// current), two factory presets and two shared banks of three and two.
class PresetListTest : public UIParamsTest {
protected:
    CDynListPresets* makeList(const char* name, bool showBanks, const char* registry = "plugin.param-registry")
    {
        auto* list = built<CDynListPresets>(ui, "ui:dynlist-presets", name,
                                            {{"interface-client", "ui.interface-client"},
                                             {"param-registry", registry},
                                             {"is-show-banks", showBanks ? "true" : "false"}});
        if (!list)
            return nullptr;
        list->onRegistryState(false, CString("y0au"),
                              presetNameList({"y0au:A", "y0au:B", "y0au:C", "y0au:D", "y0au:[N/A]Odd [IMG=is.button#HR:x]"}),
                              2);
        list->onRegistryState(true, CString("y0au"), presetNameList({"y0au:F0", "y0au:F1"}), -1);
        // The order of adoption fixes the ids: Mine becomes list 3 and Theirs list 4.
        list->adoptSharedBank(bankOf("Mine", 3));
        list->adoptSharedBank(bankOf("[B]Theirs", 2));
        // Drops whatever building the list sent, so that the next sentChoice sees the choice
        // alone.
        clearSent();
        return list;
    }

    // "type index" of the one preset message sent, "" for none.
    std::string sentChoice()
    {
        std::string choice;
        for (int32_t type : {kMsgSelectPreset, kMsgActivateFactoryPreset, kMsgActivatePreset}) {
            // Collects by type, not by time of sending. Two messages for one choice give a text
            // joined with a bar, which matches no expected value.
            for (const Bytes& message : sentOfType(type)) {
                choice += choice.empty() ? "" : " | ";
                choice += std::to_string(type);
                // A shared preset's message counts by its type alone; for the other two the last
                // word is compared as the preset's index.
                if (type != kMsgActivatePreset)
                    choice += " " + std::to_string(interface_test::lastWord(message));
            }
        }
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
    // A list without a registry id sends nothing for a factory choice, so the cases below need a
    // registered one.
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
    // Indices are tried at the edges of the banks: the session bank has five presets, so 4 is sent
    // and 5 is not; list 4 has two, so 1 is sent and 2 is not. The flat list accepts index 2 under
    // id 7, which no bank has, because it shows just the first shared bank; that holds three, so 3
    // sends nothing.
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
        // A choice that sends nothing is still no error to the caller.
        EXPECT_EQ(firstLine(choose(*c.list, c.listId, c.index)), "");
        EXPECT_EQ(sentChoice(), c.sent) << text(c.list->nameBase()) << " " << (c.listId ? c.listId : "-") << " "
                                        << (c.index ? c.index : "-");
    }
}

TEST_F(PresetListTest, aListNotRegisteredSendsNothingAndShowsNoRegistryBanks)
{
    CDynListPresets* list = makeList("unregistered", true, "");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->registryId(), -1);
    EXPECT_EQ(firstLine(choose(*list, "2", "0")), "");
    EXPECT_EQ(sentChoice(), "");
    // The five session names makeList handed over do not appear without a registry id, while list
    // 0 still names both registry banks.
    EXPECT_EQ(fetched(*list, 1), Strings());
    EXPECT_EQ(fetched(*list, 0), Strings({"Session Bank", "Factory ROM", "Mine", "(B)Theirs"}));
}

TEST_F(PresetListTest, listsAreNumberedByBankAndNamesFromFilesAreNoMarkup)
{
    CDynListPresets* list = makeList("banks", true);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(fetched(*list, 0), Strings({"Session Bank", "Factory ROM", "Mine", "(B)Theirs"}));
    // The y0au: prefix goes and square brackets become round ones, so [N/A] in a name stays plain
    // text and the row counts as available.
    EXPECT_EQ(fetched(*list, 1), Strings({"A", "B", "C", "D", "(N/A)Odd (IMG=is.button#HR:x)"}));
    EXPECT_FALSE(list->isItemNotAvailable(1, 4));
    EXPECT_EQ(fetched(*list, 2), Strings({"F0", "F1"}));
    EXPECT_EQ(fetched(*list, 4), Strings({"Shared 0", "Shared 1"}));
    // The four banks use ids 1 to 4, so 6 gives a single row of text, marked as not available.
    EXPECT_EQ(fetched(*list, 6), Strings({"Invalid list identifier 6"}));
    EXPECT_TRUE(list->isItemNotAvailable(6, 0));
    // Parent -1 leads to list 0 even for row 9. A bank's row opens the list numbered one higher,
    // so row 3 opens list 4, and a preset's row opens none.
    EXPECT_EQ(list->getChildListId(-1, 9), 0);
    EXPECT_EQ(list->getChildListId(0, 3), 4);
    EXPECT_EQ(list->getChildListId(4, 0), -1);
    CDynListPresets* flat = makeList("flat", false);
    EXPECT_EQ(flat->getChildListId(0, 3), -1);
    EXPECT_EQ(fetched(*flat, 0), Strings({"Shared 0", "Shared 1", "Shared 2"}));
    EXPECT_EQ(fetched(*flat, 1), Strings());
}

TEST_F(PresetListTest, onlyASessionStateMovesTheMark)
{
    CDynListPresets* list = makeList("banks", true);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getMarkedItem(1), 2);
    EXPECT_EQ(list->getMarkedItem(0), -1);
    EXPECT_EQ(list->getMarkedItem(2), -1);
    // This factory state names row 0 as current, yet the session's mark stays at 2.
    list->onRegistryState(true, CString("y0au"), presetNameList({"y0au:F0"}), 0);
    EXPECT_EQ(list->getMarkedItem(1), 2);
    list->onRegistryState(false, CString("y0au"), presetNameList({"y0au:A", "y0au:B"}), 1);
    EXPECT_EQ(list->getMarkedItem(1), 1);
    EXPECT_EQ(list->getMarkedItem(0), -1);
    CDynListPresets* flat = makeList("flat", false);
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
    // Guards the access to row 3 below.
    ASSERT_GT(list->factoryNames().count(), 3);
    EXPECT_EQ(fetched(*list, 2)[3], "Bass Guitar");
    ASSERT_EQ(firstLine(choose(*list, "2", "3")), "");
    // Read straight after the event, with no pumping between. The index must not be -1, as it
    // picks from sessionNames, which keeps the prefix the rows drop.
    ASSERT_GE(list->currentSessionPreset(), 0);
    EXPECT_EQ(text(*list->sessionNames()[list->currentSessionPreset()]), "y0au:Bass Guitar");
}

} // namespace zul::uiparams_test
