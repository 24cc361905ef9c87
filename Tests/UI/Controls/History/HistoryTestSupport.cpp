/*
 * Describes the undo history view as code nodes, builds it under the root view and works it as a
 * user would. historyNode puts together the view and its children, makeHistory builds the result,
 * click sends the mouse events, and the remaining helpers read the state back from the children.
 * The suite set-up registers the counter's tag, which has to happen before a test builds a
 * counter.
 */
#include "HistoryTestSupport.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"

namespace zul::history_test {

void CValuesCounter::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    // listenTo passes this same handler name, so the two strings have to change together.
    ZUL_MESSAGE_HANDLER(info, CValuesCounter, "on-values-changed", onValuesChanged);
}

CError* CValuesCounter::onValuesChanged()
{
    ++changes;
    return nullptr;
}

void CValuesCounter::listenTo(const CObject& source)
{
    listenObject(source.fullName(), CString("values-changed"), CString("on-values-changed"));
}

CodeNode historyButton(const char* name, const char* clickMessage)
{
    std::vector<CodeNode> commands;
    // The command sits on the release, so a press alone runs nothing. With an empty message, as
    // for button-select, the button gets no command.
    if (*clickMessage)
        commands.push_back(
            codeNode("ui:view-command", "click",
                     {{"on-event", "mouse-release"}, {"run-event", clickMessage}, {"run-event-target", "^"}}));
    return codeNode("ui:button-base", name, {{"placement", "inline"}, {"width", "20"}, {"height", "20"}},
                    std::move(commands));
}

CodeNode historyNode(const char* name, const std::string& clientPath)
{
    // The order matters to tests that edit the node: one erases the child at index 1 as the redo
    // button and replaces the last one as the list.
    return codeNode("ui:history", name, {{"placement", "inline"}, {"interface-client", clientPath}},
                    {historyButton("button-undo", "undo-clicked"), historyButton("button-redo", "redo-clicked"),
                     historyButton("button-select"), codeNode("ui:value-list-manual", "history-list")});
}

void HistoryTest::SetUpTestSuite()
{
    ControlArrayTest::SetUpTestSuite();
    static const CCreatorRecord table[] = {
        ZUL_CREATOR("test:values-counter", CValuesCounter),
        ZUL_CREATOR_TABLE_END,
    };
    ASSERT_EQ(firstLine(CCreatorRegistry::registerTable(table)), "");
}

CHistory* HistoryTest::makeHistory(const CodeNode& description, std::string* error)
{
    CObject* made = nullptr;
    const std::string line = firstLine(buildCodeNode(*rootView, description, &made));
    // A caller that passes error checks the message itself; otherwise a failed build is recorded
    // as a test failure here.
    if (error)
        *error = line;
    else
        EXPECT_EQ(line, "");
    return line.empty() ? dynamic_cast<CHistory*>(made) : nullptr;
}

std::string HistoryTest::disabledFlags(CHistory& view)
{
    // The default -1 makes a flag that was never set differ from both "0" and "1".
    return std::to_string(view.undoButton->getAttrInt(CString("is-disabled"), -1)) + " " +
           std::to_string(view.redoButton->getAttrInt(CString("is-disabled"), -1));
}

std::vector<std::string> HistoryTest::listTexts(CHistory& view)
{
    std::vector<std::string> texts;
    for (int i = 0; i < view.historyList->texts().count(); ++i)
        texts.push_back(text(*view.historyList->texts()[i]));
    return texts;
}

int32_t HistoryTest::selectedItem(CHistory& view)
{
    // The default is -100 because -1 is a real value here: the view selects it when the history
    // has no position.
    return view.selectButton->getAttrInt(CString("selected-item"), -100);
}

void HistoryTest::click(CObject* button)
{
    CAttrMap press;
    EXPECT_EQ(firstLine(button->runEvent(CString("mouse-press"), press)), "");
    CAttrMap release;
    EXPECT_EQ(firstLine(button->runEvent(CString("mouse-release"), release)), "");
}

} // namespace zul::history_test
