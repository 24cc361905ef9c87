#include "UI/Params/Base/UIParamsTestSupport.h"

#include "UI/Params/Base/EditorOnInstance.h"
#include "UI/Params/CDynListAudioExportSlots.h"
#include "UI/Params/CVizExchange.h"

namespace zul::uiparams_test {

namespace {

// "text" per item, "text=value" where the value differs from the position,
// "*" after an item marked not available.
std::vector<std::string> shown(CDynList& list, const CStringList& texts, int32_t listId = 0)
{
    std::vector<std::string> items;
    for (int32_t i = 0; i < texts.count(); ++i) {
        std::string item = text(*texts[i]);
        const int32_t value = list.getItemValue(listId, i);
        if (value != i)
            item += "=" + std::to_string(value);
        if (list.isItemNotAvailable(listId, i))
            item += "*";
        items.push_back(item);
    }
    return items;
}

// The editor's exchange at "ui.viz-exchange" over the scripted connector,
// a bridge "ui.slot-bridge" for the slot parameter, and export-slot lists
// whose child UI parameter follows that bridge.
class ExportSlotList : public UIParamsTest {
protected:
    void SetUp() override
    {
        UIParamsTest::SetUp();
        ASSERT_EQ(addVizTimerTemplate(*ui), "");
        exchange = built<CVizExchange>(
            ui, "ui:viz-exchange", "viz-exchange",
            {{"interface-client", "ui.interface-client"}, {"viz-fps", "30"}, {"timer-tag", "viz-timer"}});
        bridge = makeBridge("slot-bridge", "plugin.test.slot");
        ASSERT_NE(exchange, nullptr);
        ASSERT_NE(bridge, nullptr);
    }

    CDynListAudioExportSlots* makeList(const char* name, bool isImport, const char* paramName = "ui-param-export-slot")
    {
        CObject* made = nullptr;
        EXPECT_EQ(firstLine(ui->addChild(made, CString("ui:dynlist-audio-export-slots"), CString(name), false)), "");
        auto* list = dynamic_cast<CDynListAudioExportSlots*>(made);
        list->setAttrString(CString("is-import"), CString(isImport ? "1" : "0"), false);
        EXPECT_EQ(firstLine(list->init()), "");
        EXPECT_EQ(firstLine(list->createChilds()), "");
        EXPECT_EQ(build(list, "ui:ui-param", paramName, {{"bridge", "ui.slot-bridge"}}, &made), "");
        param = dynamic_cast<CUIParam*>(made);
        initError = firstLine(list->initChilds());
        list->setState(CObject::kComplete);
        probe->listenObject(list->fullName(), CString("dynamic-list-updated"), CString("on-param-change"));
        return list;
    }

    void define(double min, double max)
    {
        ParamDesc desc;
        desc.converters = {"shared::audio.paramcvt.real"};
        desc.min = min;
        desc.max = max;
        desc.defaults = {0.0};
        sendInfo(bridge->listenerId(), desc);
    }

    std::vector<std::string> items(CDynList& list, bool shortTexts = false, int32_t listId = 0)
    {
        CStringList texts;
        EXPECT_EQ(firstLine(list.requestListItems(listId, texts, shortTexts)), "");
        return shown(list, texts, listId);
    }

    CVizExchange* exchange = nullptr;
    CParamBridgeAudio* bridge = nullptr;
    CUIParam* param = nullptr;
    std::string initError;
};

} // namespace

// Nothing is offered until the slot parameter is active; becoming active
// and inactive each tell the consumers once.
TEST_F(ExportSlotList, itemsComeOnlyWhileTheSlotParameterIsActive)
{
    CDynListAudioExportSlots* list = makeList("slots", false);
    EXPECT_EQ(initError, "");
    EXPECT_FALSE(list->isReady());
    EXPECT_TRUE(items(*list).empty());
    probe->events.clear();
    define(0, 2);
    EXPECT_TRUE(list->isReady());
    EXPECT_EQ(items(*list), (std::vector<std::string>{"---", "1", "2"}));
    const size_t announced = probe->events.size();
    EXPECT_GE(announced, 1u);
    ASSERT_EQ(firstLine(list->activateUIParam(param)), "");
    EXPECT_EQ(probe->events.size(), announced);
    ASSERT_EQ(firstLine(list->deactivateUIParam(param)), "");
    EXPECT_EQ(probe->events.size(), announced + 1);
    EXPECT_TRUE(items(*list).empty());
}

// The range's ends round half away from zero; the values past the slot
// table are not offered however wide the range.
TEST_F(ExportSlotList, theRangeGivesTheValues)
{
    CDynListAudioExportSlots* list = makeList("slots", false);
    struct Case {
        double min, max;
        std::vector<std::string> items;
    };
    const std::vector<Case> cases = {
        {0.4, 2.5, {"---", "1", "2", "3"}},
        {-0.5, 1.0, {"-1=-1", "---=0", "1=1"}},
        {3.0, 1.0, {}},
        {47.0, 1e9, {"47=47", "48=48"}},
    };
    for (const Case& c : cases) {
        define(c.min, c.max);
        std::vector<std::string> got = items(*list);
        EXPECT_EQ(got, c.items) << c.min << " " << c.max;
    }
}

// Export offers every slot, a named one marked as taken (its number when
// short texts are asked for, unmarked); import only the named slots, whose
// values then differ from their positions.
TEST_F(ExportSlotList, exportAndImportModesListTheSlotsDifferently)
{
    CDynListAudioExportSlots* exporting = makeList("export", false);
    CDynListAudioExportSlots* importing = makeList("import", true);
    define(0, 48);
    probe->events.clear();
    queue(Message(41).i32(2).i32(2).str("3: Kick (Main)").i32(5).str("6: Bass (1)"));
    EXPECT_EQ(probe->events.size(), 2u);
    std::vector<std::string> all = items(*exporting);
    ASSERT_EQ(all.size(), 49u);
    EXPECT_EQ(all[3], "3: Kick (Main)*");
    EXPECT_EQ(all[6], "6: Bass (1)*");
    EXPECT_EQ(all[4], "4");
    EXPECT_EQ(items(*exporting, true)[3], "3");
    EXPECT_EQ(items(*importing), (std::vector<std::string>{"---", "3: Kick (Main)=3", "6: Bass (1)=6"}));
    EXPECT_EQ(items(*importing, true, 7), (std::vector<std::string>{"---", "3: Kick (Main)=3", "6: Bass (1)=6"}));
    // The same table again still tells the consumers.
    queue(Message(41).i32(2).i32(2).str("3: Kick (Main)").i32(5).str("6: Bass (1)"));
    EXPECT_EQ(probe->events.size(), 4u);
}

// A second fetch without emptying the cache first (the short numbers after
// the names) clears the mark the names left.
TEST_F(ExportSlotList, aNumberClearsTheMarkOfAnEarlierFetch)
{
    CDynListAudioExportSlots* list = makeList("slots", false);
    define(0, 4);
    queue(Message(41).i32(1).i32(2).str("3: Kick (Main)"));
    CStringList texts;
    ASSERT_EQ(firstLine(list->requestListItems(0, texts, false)), "");
    EXPECT_TRUE(list->isItemNotAvailable(0, 3));
    texts.clear();
    list->setShortTexts(true);
    ASSERT_EQ(firstLine(list->getListItems(0, texts)), "");
    EXPECT_FALSE(list->isItemNotAvailable(0, 3));
}

// Without the exchange the slots have no names: export offers numbers,
// import only "---". Without its parameter the list does not start.
TEST_F(ExportSlotList, aMissingExchangeOrParameterIsHandled)
{
    exchange->destroyTree();
    CDynListAudioExportSlots* exporting = makeList("export", false);
    CDynListAudioExportSlots* importing = makeList("import", true);
    define(0, 2);
    EXPECT_EQ(items(*exporting), (std::vector<std::string>{"---", "1", "2"}));
    EXPECT_EQ(items(*importing), (std::vector<std::string>{"---"}));
    EXPECT_TRUE(log->contains("Target object not found: ui.viz-exchange"));
    makeList("unbound", false, "ui-param-slot");
    EXPECT_EQ(initError, "Required UI parameter 'ui-param-export-slot' is not attached.");
}

} // namespace zul::uiparams_test
