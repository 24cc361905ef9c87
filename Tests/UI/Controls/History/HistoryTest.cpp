// The undo history view over the scripted client: the list and the two
// buttons follow each history, clicks and picks become position requests
// (message 4), and without a client nothing is sent.
#include "HistoryTestSupport.h"

namespace zul::history_test {
namespace {

using uiparams_test::Message;

// Message 30 as the audio side sends it: the position, then the texts.
Message historyMessage(int32_t position, const std::vector<std::string>& texts)
{
    Message message(30);
    message.i32(position).i32(static_cast<int32_t>(texts.size()));
    for (const std::string& entry : texts)
        message.str(entry);
    return message;
}

const std::vector<std::string> kThreeSteps = {"Undo history start", "Gain change", "Freq change", "Gain reset"};

// Each history the client receives refills the list, selects the position
// and decides which of the buttons can be pressed.
TEST_F(HistoryTest, theButtonsFollowThePosition)
{
    CHistory* view = makeHistory(historyNode("history", "ui.interface-client"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(listTexts(*view), std::vector<std::string>{}) << "no history has arrived";
    EXPECT_EQ(disabledFlags(*view), "1 1");
    struct Case {
        const char* what;
        int32_t position;
        std::vector<std::string> texts;
        const char* disabled; // undo redo
    };
    const Case cases[] = {
        {"only the start entry", 0, {"Undo history start"}, "1 1"},
        {"nothing applied", 0, kThreeSteps, "1 0"},
        {"in between", 2, kThreeSteps, "0 0"},
        {"the end", 3, kThreeSteps, "0 1"},
        {"no position", -1, kThreeSteps, "1 1"},
    };
    for (const Case& c : cases) {
        queue(historyMessage(c.position, c.texts));
        EXPECT_EQ(listTexts(*view), c.texts) << c.what;
        EXPECT_EQ(selectedItem(*view), c.position) << c.what;
        EXPECT_EQ(disabledFlags(*view), c.disabled) << c.what;
    }
    // The buttons' own disabled state follows the flags.
    EXPECT_TRUE(dynamic_cast<CView*>(view->undoButton)->isDisabled());
    queue(historyMessage(2, kThreeSteps));
    EXPECT_FALSE(dynamic_cast<CView*>(view->undoButton)->isDisabled());
}

// Undo and redo ask for one step from the selected row, a pick for the row
// picked; no bound is applied (the audio side ignores what is out of
// range), and a pop-up result without a row asks for nothing.
TEST_F(HistoryTest, movesAreRequestsForAPosition)
{
    CHistory* view = makeHistory(historyNode("history", "ui.interface-client"));
    ASSERT_NE(view, nullptr);
    queue(historyMessage(2, kThreeSteps));
    clearSent();
    click(view->undoButton);
    ASSERT_EQ(firstLine(view->runEvent(CString("redo-clicked"))), "");
    CAttrMap pick;
    pick.findOrInsert("index")->setInt(0);
    ASSERT_EQ(firstLine(view->runEvent(CString("popup-result"), pick)), "");
    CAttrMap empty;
    ASSERT_EQ(firstLine(view->runEvent(CString("popup-result"), empty)), "");
    CAttrMap unreadable;
    unreadable.findOrInsert("index")->setFromChars("row");
    ASSERT_EQ(firstLine(view->runEvent(CString("popup-result"), unreadable)), "");
    queue(historyMessage(0, kThreeSteps));
    click(view->undoButton);
    queue(historyMessage(3, kThreeSteps));
    ASSERT_EQ(firstLine(view->runEvent(CString("redo-clicked"))), "");
    const std::vector<uiparams_test::Bytes> expected = {
        Message(4).i32(1).data(),  Message(4).i32(3).data(), Message(4).i32(0).data(),
        Message(4).i32(-1).data(), Message(4).i32(4).data(),
    };
    EXPECT_EQ(sentOfType(4), expected);
    EXPECT_EQ(sentTypes(), std::vector<int32_t>(5, 4)) << "nothing else is sent";
}

// Without a client the view stays as it is, clicks send nothing, and the
// target says so in the log.
TEST_F(HistoryTest, withoutAClientNothingIsSent)
{
    CHistory* view = makeHistory(historyNode("history", "ui.no-client"));
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(log->contains("Target object not found by attribute: interface-client"));
    queue(historyMessage(2, kThreeSteps));
    EXPECT_EQ(listTexts(*view), std::vector<std::string>{});
    clearSent();
    click(view->undoButton);
    ASSERT_EQ(firstLine(view->runEvent(CString("redo-clicked"))), "");
    CAttrMap pick;
    pick.findOrInsert("index")->setInt(1);
    ASSERT_EQ(firstLine(view->runEvent(CString("popup-result"), pick)), "");
    EXPECT_EQ(sentTypes(), std::vector<int32_t>{});
}

// A missing child, or a list that is no value list, fails the set-up with
// the lookup's message.
TEST_F(HistoryTest, theChildrenAreRequired)
{
    CodeNode noRedo = historyNode("no-redo", "ui.interface-client");
    noRedo.children.erase(noRedo.children.begin() + 1);
    std::string error;
    EXPECT_EQ(makeHistory(noRedo, &error), nullptr);
    EXPECT_EQ(error, "Unable to find object '.button-redo' "
                     "('ui.root.no-redo.button-redo')");
    CodeNode viewList = historyNode("view-list", "ui.interface-client");
    viewList.children.back() = codeNode("ui:view", "history-list");
    EXPECT_EQ(makeHistory(viewList, &error), nullptr);
    EXPECT_EQ(error, "Incompatible type of object '.history-list' "
                     "('ui.root.view-list.history-list')");
}

} // namespace
} // namespace zul::history_test
