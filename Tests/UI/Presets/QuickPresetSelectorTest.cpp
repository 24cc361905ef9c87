/*
 * Tests the quick preset selector, a pop-up that offers the presets of the first bank in each of
 * two stores, main and user, with a separator before the user's. Tests write the stores through
 * writeQuickStore, build a selector with makeSelector, then read its items or choose one and look
 * at the messages sent. A second object, the mode-name bridge, feeds the title and decides which
 * group a chosen preset is sent for. Writes made after the selector exists reach it only when
 * pumpNotifications runs.
 */
#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Core/CCreatorRegistry.h"
#include "PresetManagerTestSupport.h"
#include "UI/Params/Base/TestBridges.h"
#include "UI/Presets/CQuickPresetSelector.h"

#include <cstring>

namespace zul::presets_test {
namespace {

// The mode-name bridge of a selector's title parameter: a text the test
// sets, single-group or not.
class CModeNameBridge : public uiparams_test::CListBridge {
public:
    // Decides the group of a sent preset: -1, the whole preset, when true, and the parameter's
    // current group when false.
    bool isSingleGroup() override { return singleGroup; }
    bool singleGroup = true;
};

// The bank is allocated here and returned as a bare pointer; writeQuickStore hands it on to a
// list.
CAudioPresetBank* quickBankOf(const std::vector<const char*>& names)
{
    auto* bank = new CAudioPresetBank;
    for (const char* name : names)
        bank->addPreset(CString(name));
    return bank;
}

// Writes to the global store, matching the "is-global-data" attribute makeSelector sets. An empty
// vector still writes an item, one that holds no banks. A failed ASSERT leaves only this helper,
// not the calling test.
void writeQuickStore(const std::string& item, const std::vector<CAudioPresetBank*>& banks)
{
    CSharedBankList list;
    for (CAudioPresetBank* bank : banks)
        list.appendBank(bank);
    ASSERT_EQ(firstLine(list.writeTo(CSharedBankList::storeOf(true), CString(item.c_str()), nullptr)), "");
}

class QuickPresetSelectorTest : public PresetManagerTest {
protected:
    // This hides the base class's static function of the same name, so the base setup has to be
    // called explicitly. The table is static and therefore outlives the call that registers it.
    static void SetUpTestSuite()
    {
        PresetManagerTest::SetUpTestSuite();
        static const CCreatorRecord table[] = {
            ZUL_CREATOR("test:mode-name-bridge", CModeNameBridge),
            ZUL_CREATOR_TABLE_END,
        };
        ASSERT_EQ(firstLine(CCreatorRegistry::registerTable(table)), "");
    }
    void SetUp() override
    {
        PresetManagerTest::SetUp();
        // The two suffixes keep the main and the user item apart within the same store.
        mainItem = std::string(item()) + "-main";
        userItem = std::string(item()) + "-user";
    }
    // Builds the bridge first, since the title child refers to it by path, and reuses it while
    // modeName is set. Returns null if the build failed or made another type, so callers must
    // check.
    CQuickPresetSelector* makeSelector(bool withTitle = true,
                                       std::vector<std::pair<std::string, std::string>> extra = {})
    {
        if (withTitle && !modeName) {
            modeName = built<CModeNameBridge>(ui, "test:mode-name-bridge", "modename-bridge");
            modeName->values = {0};
            modeName->texts = {"Lead 1"};
        }
        std::vector<std::pair<std::string, std::string>> attrs = {
            {"placement", "overlay"},
            {"width", "80"},
            {"height", "20"},
            {"interface-client", "ui.interface-client"},
            {"param-registry", "plugin.param-registry-spectrum"},
            {"is-global-data", "true"},
            {"store-name", mainItem},
            {"store-name-user", userItem},
            {"forced-title-filter", "Off*"},
        };
        // The extra attributes come after the defaults, and a repeated key must win there: the
        // title test passes "Default*" to replace the "Off*" filter above.
        attrs.insert(attrs.end(), extra.begin(), extra.end());
        std::vector<CodeNode> children;
        if (withTitle)
            children.push_back(
                codeNode("ui:ui-param", "ui-param-title", {{"bridge", "ui.modename-bridge"}, {"element", "0"}}));
        CObject* made = nullptr;
        EXPECT_EQ(
            firstLine(buildCodeNode(*rootView1, codeNode("ui:quick-preset-selector", "quick", attrs, children), &made)),
            "");
        return dynamic_cast<CQuickPresetSelector*>(made);
    }
    static Strings itemsOf(CQuickPresetSelector& selector)
    {
        CStringList out;
        EXPECT_EQ(firstLine(selector.requestListItems(0, out, false)), "");
        Strings texts;
        for (int i = 0; i < out.count(); ++i)
            texts.push_back(text(*out[i]));
        return texts;
    }
    // Chooses item i of the pop-up as the pop-up list reports it: the
    // result's selected-list and selected-index.
    std::string choose(CQuickPresetSelector& selector, int32_t item)
    {
        // Mimics the pop-up's round trip: the selector first describes the item, then gets those
        // same attributes back with the item's index added. The result reads, for example,
        // "preset-list-user 0".
        CAttrMap attrs;
        EXPECT_EQ(firstLine(selector.getListAttributes(0, item, attrs)), "");
        const std::string chosen = text(attrs.textAt("selected-list")) + " " + text(attrs.textAt("selected-index"));
        attrs.findOrInsert("index")->setInt(item);
        // Clearing just before the result means sentPresets afterwards shows this choice alone.
        clearSent();
        EXPECT_EQ(firstLine(selector.onPopupResult(attrs)), "");
        return chosen;
    }
    // The group of each preset sent: the word after type and listener id.
    Strings sentPresets()
    {
        Strings sent;
        for (const Bytes& message : sentOfType(kMsgActivatePreset)) {
            // The group is copied from bytes 8 to 11, so a message needs at least 12 bytes. A
            // shorter one is still listed, as "0", which keeps the number of messages right.
            int32_t group = 0;
            if (message.size() >= 12)
                std::memcpy(&group, message.data() + 8, 4);
            sent.push_back(std::to_string(group));
        }
        return sent;
    }
    std::string title(CQuickPresetSelector& selector) const
    {
        return text(selector.getAttrStringCopy(CString("title")));
    }

    std::string mainItem;
    std::string userItem;
    // Set by makeSelector. Whoever destroys the bridge must set this back to null, or the next
    // makeSelector would use the destroyed one.
    CModeNameBridge* modeName = nullptr;
};

} // namespace

// Checks which items appear and how an item's position maps to a list and an index. With two main
// presets the separator is item 2 and reports -1, and "Mine" at item 3 becomes index 3 - 2 - 1 = 0
// of the user's list. Without user presets there is no separator; without main presets it comes
// first.
TEST_F(QuickPresetSelectorTest, TheListOffersTheFirstBanksOfBothStores)
{
    struct Case {
        std::vector<const char*> main, user;
        Strings items;
        // Per item: "selected-list selected-index".
        Strings choices;
    };
    const Case cases[] = {
        {{"A:One", "A:Two"}, {}, {"One", "Two"}, {"preset-list 0", "preset-list 1"}},
        {{"A:One", "A:Two"},
         {"B:Mine"},
         {"One", "Two", CQuickPresetSelector::kSeparatorItem, "Mine"},
         {"preset-list 0", "preset-list 1", "preset-list-user -1", "preset-list-user 0"}},
        {{},
         {"B:Mine", "Plain"},
         {CQuickPresetSelector::kSeparatorItem, "Mine", "Plain"},
         {"preset-list-user -1", "preset-list-user 0", "preset-list-user 1"}},
    };
    for (const Case& c : cases) {
        // The main store always has a second bank, whose preset must never show up among the
        // items.
        writeQuickStore(mainItem, {quickBankOf(c.main), quickBankOf({"A:Second bank"})});
        writeQuickStore(userItem, c.user.empty() ? std::vector<CAudioPresetBank*>{} : std::vector{quickBankOf(c.user)});
        CQuickPresetSelector* selector = makeSelector();
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(itemsOf(*selector), c.items);
        for (size_t i = 0; i < c.choices.size(); ++i)
            EXPECT_EQ(choose(*selector, int32_t(i)), c.choices[i]) << i;
        // The selector goes first because its title refers to the bridge. Nulling modeName makes
        // the next round build a new bridge.
        selector->destroyTree();
        modeName->destroyTree();
        modeName = nullptr;
    }
}

TEST_F(QuickPresetSelectorTest, AChoiceSendsThatPresetOfTheFirstBankAndTheSeparatorNothing)
{
    writeQuickStore(mainItem, {quickBankOf({"A:One", "A:Two"})});
    writeQuickStore(userItem, {quickBankOf({"B:Mine"})});
    CQuickPresetSelector* selector = makeSelector();
    ASSERT_NE(selector, nullptr);
    // The selector has to be registered before choices are made, or an empty result below would
    // prove nothing.
    ASSERT_NE(selector->registryId(), -1);
    // The items are One, Two, the separator and Mine, so 1 chooses "Two", 2 the separator and 3
    // "Mine".
    choose(*selector, 1);
    EXPECT_EQ(sentPresets(), Strings{"-1"}) << "single-group: the whole preset";
    choose(*selector, 2);
    EXPECT_EQ(sentPresets(), Strings{});
    modeName->singleGroup = false;
    choose(*selector, 3);
    EXPECT_EQ(sentPresets(), Strings{"0"}) << "else the parameter's current group";
    // A result that is no number, and one past the bank, send nothing.
    CAttrMap attrs;
    attrs.findOrInsert("selected-list")->setFromCString(CString("preset-list"));
    attrs.findOrInsert("selected-index")->setFromCString(CString("two"));
    clearSent();
    EXPECT_EQ(firstLine(selector->onPopupResult(attrs)), "");
    // The bank has two presets, with indices 0 and 1, so 2 is the first index past its end.
    // Nothing is cleared between the two results, so the check below covers both.
    attrs.findOrInsert("selected-index")->setInt(2);
    EXPECT_EQ(firstLine(selector->onPopupResult(attrs)), "");
    EXPECT_EQ(sentPresets(), Strings{});
    // The extra mouse buttons step nothing.
    EXPECT_EQ(firstLine(selector->stepSelectedItem(1)), "");
    EXPECT_EQ(sentPresets(), Strings{});
}

// Listing attributes still works without the title parameter; only the result fails, and it sends
// nothing. The forced title is shown, as there is no mode name to take its place.
TEST_F(QuickPresetSelectorTest, WithoutATitleParameterAResultIsAnError)
{
    writeQuickStore(mainItem, {quickBankOf({"A:One"})});
    CQuickPresetSelector* selector = makeSelector(false, {{"forced-title", "Presets"}});
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(title(*selector), "Presets");
    CAttrMap attrs;
    EXPECT_EQ(selector->getListAttributes(0, 0, attrs), nullptr);
    clearSent();
    EXPECT_EQ(firstLine(selector->onPopupResult(attrs)), "No 'title' parameter.");
    EXPECT_EQ(sentPresets(), Strings{});
}

// The filter is matched against the mode name: "Default*" covers "Default" itself and "Defaults
// 2", but not "default", since case counts. A match shows the forced title instead. In other names
// square brackets become round ones, so they cannot act as markup, while braces stay as they are.
TEST_F(QuickPresetSelectorTest, TheTitleIsTheModeNameUnlessTheFilterMatches)
{
    CQuickPresetSelector* selector =
        makeSelector(true, {{"forced-title", "Presets"}, {"forced-title-filter", "Default*"}});
    ASSERT_NE(selector, nullptr);
    const std::pair<const char*, const char*> cases[] = {
        {"Default", "Presets"},
        {"Lead 1", "Lead 1"},
        {"Defaults 2", "Presets"},
        {"default", "default"},
        // A name from a preset shows as written: no reference, no markup.
        {"{ui.interface-client name} [IMG=is.button#HR:Action]",
         "{ui.interface-client name} (IMG=is.button#HR:Action)"},
    };
    for (const auto& [modeText, shown] : cases) {
        modeName->texts = {modeText};
        // Setting texts alone tells nobody; changed() makes the selector take up the new name.
        ASSERT_EQ(firstLine(modeName->changed()), "");
        EXPECT_EQ(title(*selector), shown) << modeText;
    }
    // An empty filter matches only an empty text.
    ASSERT_EQ(firstLine(selector->setAttrString(CString("forced-title-filter"), CString(), true)), "");
    // The mode name is still the last one of the loop, which is not empty, so the forced title
    // stays hidden.
    EXPECT_EQ(title(*selector), "{ui.interface-client name} (IMG=is.button#HR:Action)");
}

TEST_F(QuickPresetSelectorTest, AWriteOfEitherStoreRereadsBothAndADamagedItemChangesNothing)
{
    writeQuickStore(mainItem, {quickBankOf({"A:One", "A:Two"})});
    CQuickPresetSelector* selector = makeSelector();
    ASSERT_NE(selector, nullptr);
    writeQuickStore(userItem, {quickBankOf({"B:Mine"})});
    pumpNotifications();
    EXPECT_EQ(itemsOf(*selector), (Strings{"One", "Two", CQuickPresetSelector::kSeparatorItem, "Mine"}));
    // A truncated main item: banks and titles stay, so title 1 still sends
    // preset 1 of the bank held.
    std::vector<uint8_t> damaged{1, 0, 0, 0, 9, 0, 0, 0};
    // The eight bytes announce one bank with a name of 9 bytes and then end, so reading the item
    // must fail.
    storeItem(mainItem.c_str(), damaged, true);
    pumpNotifications();
    EXPECT_EQ(itemsOf(*selector), (Strings{"One", "Two", CQuickPresetSelector::kSeparatorItem, "Mine"}));
    choose(*selector, 1);
    EXPECT_EQ(sentPresets(), Strings{"-1"});
    // A store emptied of banks offers nothing of it any more.
    writeQuickStore(mainItem, {});
    pumpNotifications();
    // The user's bank survives the emptying of the main store, and the separator stays in front of
    // it.
    EXPECT_EQ(itemsOf(*selector), (Strings{CQuickPresetSelector::kSeparatorItem, "Mine"}));
}

} // namespace zul::presets_test
