#include "UI/Params/Base/EditorOnInstance.h"
#include "UI/Params/Base/UIParamsTestSupport.h"
#include "UI/Params/CDynListAudioExportSlots.h"

namespace zul::uiparams_test {

namespace {

constexpr char kSlotParam[] = "plugin.modMain.modTavelEQ.spec-export-slot";

// Two instances in one process, each with its editor; on each editor a
// bridge to the instance's export-slot parameter and an export-slot list
// whose UI parameter follows it.
class ExportSlotsAcrossInstances : public UIParamsTest {
protected:
    void SetUp() override
    {
        UIParamsTest::SetUp();
        ASSERT_EQ(exporter.open(), "");
        ASSERT_EQ(importer.open(), "");
    }

    void TearDown() override
    {
        exporter.close();
        importer.close();
        UIParamsTest::TearDown();
    }

    CDynListAudioExportSlots* slotList(EditorOnInstance& side, bool isImport, CUIParam** slotParam)
    {
        EXPECT_EQ(build(side.ui, "ui:param-bridge", "slot-bridge",
                        {{"interface-client", "ui.interface-client"}, {"param", kSlotParam}}),
                  "");
        CObject* made = nullptr;
        EXPECT_EQ(firstLine(side.ui->addChild(made, CString("ui:dynlist-audio-export-slots"), CString("slots"), false)),
                  "");
        auto* list = dynamic_cast<CDynListAudioExportSlots*>(made);
        list->setAttrString(CString("is-import"), CString(isImport ? "1" : "0"), false);
        EXPECT_EQ(firstLine(list->init()), "");
        EXPECT_EQ(firstLine(list->createChilds()), "");
        EXPECT_EQ(build(list, "ui:ui-param", "ui-param-export-slot", {{"bridge", "ui.slot-bridge"}}, &made), "");
        *slotParam = dynamic_cast<CUIParam*>(made);
        EXPECT_EQ(firstLine(list->initChilds()), "");
        list->setState(CObject::kComplete);
        return list;
    }

    std::vector<std::string> texts(CDynList& list, bool shortTexts)
    {
        CStringList items;
        EXPECT_EQ(firstLine(list.requestListItems(0, items, shortTexts)), "");
        std::vector<std::string> shown;
        for (int i = 0; i < items.count(); ++i)
            shown.push_back(text(*items[i]) + (list.isItemNotAvailable(0, i) ? "*" : ""));
        return shown;
    }

    EditorOnInstance exporter;
    EditorOnInstance importer;
};

} // namespace

// The exporting instance picks slot 3 through its editor; the other
// instance's import list, at its exchange's next tick, offers the slot under the exporter's instance
// and group names, and the exporter's own export list shows it taken.
TEST_F(ExportSlotsAcrossInstances, aSlotExportedByOneInstanceIsOfferedToTheOther)
{
    CUIParam* exportParam = nullptr;
    CUIParam* importParam = nullptr;
    CDynListAudioExportSlots* exportList = slotList(exporter, false, &exportParam);
    CDynListAudioExportSlots* importList = slotList(importer, true, &importParam);
    ASSERT_TRUE(exportList->isReady());
    ASSERT_TRUE(importList->isReady());
    EXPECT_EQ(exportParam->getMaxValue(0), 48.0);
    EXPECT_EQ(texts(*importList, false), (std::vector<std::string>{"---"}));
    ASSERT_EQ(texts(*exportList, false).size(), 49u);

    exporter.setText("plugin.modMain.instance-name", "Kick");
    exporter.setText("plugin.modMain.io-params.group-names", "Main");
    CUIParamValue slot;
    slot[0] = 3.0;
    exportParam->setValue(0, slot, -1);
    EXPECT_EQ(exportParam->getValue(0, -1)[0], 3.0);
    // The importer hears of the new names at its next request for data.
    ASSERT_EQ(firstLine(importer.exchange->runEvent(CString("on-timer"))), "");

    EXPECT_EQ(text(importer.exchange->getExportSlotName(2)), "3: Kick (Main)");
    EXPECT_EQ(texts(*importList, false), (std::vector<std::string>{"---", "3: Kick (Main)"}));
    EXPECT_EQ(importList->getItemValue(0, 1), 3);
    const std::vector<std::string> exported = texts(*exportList, false);
    ASSERT_EQ(exported.size(), 49u);
    EXPECT_EQ(exported[3], "3: Kick (Main)*");
    EXPECT_EQ(texts(*exportList, true)[3], "3");
}

} // namespace zul::uiparams_test
