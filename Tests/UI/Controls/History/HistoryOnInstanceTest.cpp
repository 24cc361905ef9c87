// The undo history view on a real instance: the history comes from the
// instance's own undo, and the view's buttons and picks move it.
#include "HistoryTestSupport.h"

#include "UI/Params/Base/EditorOnInstance.h"

namespace zul::history_test {
namespace {

class HistoryOnInstance : public HistoryTest {
protected:
    void SetUp() override
    {
        HistoryTest::SetUp();
        ASSERT_EQ(instance.open(), "");
        buildWindow(instance.ui);
        ASSERT_EQ(uiparams_test::build(instance.ui, "ui:param-bridge", "gain-bridge",
                                       {{"interface-client", "ui.interface-client"},
                                        {"param", "plugin.modMain.modTavelEQ.eq-params.gain"}}),
                  "");
        CObject* holder = nullptr;
        ASSERT_EQ(uiparams_test::build(instance.ui, "test:param-owner", "gain-holder", {}, &holder), "");
        gain = uiparams_test::built<CUIParam>(holder, "ui:ui-param", "ui-param", {{"bridge", "ui.gain-bridge"}});
        ASSERT_NE(gain, nullptr);
        counter = uiparams_test::built<CValuesCounter>(instance.ui, "test:values-counter", "counter");
        ASSERT_NE(counter, nullptr);
    }
    void TearDown() override
    {
        instance.close();
        HistoryTest::TearDown();
    }
    // One undo step: the gain written in a change of its own.
    void change(double value)
    {
        CUIParamValue written;
        written[0] = value;
        gain->beginChange(false, -1, nullptr);
        gain->setValue(0, written, -1);
        gain->endChange();
        pump();
    }
    double gainValue() { return gain->getValue(0, -1)[0]; }
    void pick(CHistory& view, int32_t row)
    {
        CAttrMap result;
        result.findOrInsert("index")->setInt(row);
        ASSERT_EQ(firstLine(view.runEvent(CString("popup-result"), result)), "");
        pump();
    }

    uiparams_test::EditorOnInstance instance;
    CUIParam* gain = nullptr;
    CValuesCounter* counter = nullptr;
};

// Two changes, then the undo button: the first change is what the
// instance holds. A jump of two steps refreshes the list once; undo at the
// start and redo at the end change nothing anywhere.
TEST_F(HistoryOnInstance, theUndoButtonRestoresTheParameter)
{
    CHistory* view = makeHistory(historyNode("history", "ui.interface-client"));
    ASSERT_NE(view, nullptr);
    counter->listenTo(*view->historyList);
    const double original = gainValue();
    change(original + 3.0);
    change(original + 6.0);
    ASSERT_EQ(listTexts(*view).size(), 3u);
    EXPECT_EQ(listTexts(*view)[0], "Undo history start");
    EXPECT_EQ(selectedItem(*view), 2);
    EXPECT_EQ(disabledFlags(*view), "0 1");

    click(view->undoButton);
    pump();
    EXPECT_EQ(gainValue(), original + 3.0);
    EXPECT_EQ(selectedItem(*view), 1);
    EXPECT_EQ(disabledFlags(*view), "0 0");

    click(view->redoButton);
    pump();
    EXPECT_EQ(gainValue(), original + 6.0);
    EXPECT_EQ(selectedItem(*view), 2);

    const int before = counter->changes;
    pick(*view, 0);
    EXPECT_EQ(gainValue(), original);
    EXPECT_EQ(selectedItem(*view), 0);
    EXPECT_EQ(counter->changes, before + 1) << "a jump of two steps is one refresh";
    EXPECT_EQ(disabledFlags(*view), "1 0");

    ASSERT_EQ(firstLine(view->runEvent(CString("undo-clicked"))), "");
    pump();
    pick(*view, 0);
    EXPECT_EQ(counter->changes, before + 1) << "nothing below the start, and the current row sends nothing back";
    EXPECT_EQ(gainValue(), original);
    pick(*view, 2);
    ASSERT_EQ(firstLine(view->runEvent(CString("redo-clicked"))), "");
    pump();
    EXPECT_EQ(counter->changes, before + 2);
    EXPECT_EQ(gainValue(), original + 6.0);
    EXPECT_EQ(listTexts(*view).size(), 3u);
}

} // namespace
} // namespace zul::history_test
