#include "ButtonsTestSupport.h"

#include "Core/CCreatorRegistry.h"
#include "UI/Controls/Buttons/CButton.h"

#include <cstdint>

namespace zul::buttons_test {

namespace {

// Tag test:toggle-button: a button that counts the pop-up toggles its
// press asks for instead of opening a window.
class CToggleButton : public CButton {
public:
    CError* onPopupToggle(CAttrMap&) override
    {
        ++toggles;
        return nullptr;
    }
    int toggles = 0;
};

// A button over the list "ui.items" (unless told otherwise) that records
// the index of every choice it reports.
class ItemListTest : public ControlsViewTest {
protected:
    void SetUp() override
    {
        ControlsViewTest::SetUp();
        static const CCreatorRecord table[] = {
            {"test:toggle-button", &createObjectOf<CToggleButton>, &CButton::registerMembers},
            ZUL_CREATOR_TABLE_END,
        };
        static bool registered = false;
        if (!registered) {
            registered = true;
            ASSERT_EQ(linesOf(CCreatorRegistry::registerTable(table)), std::vector<std::string>{});
        }
        list = dynamic_cast<CTestItemList*>(views_test::addObject(*m_ui, "test:item-list", "items"));
        ASSERT_NE(list, nullptr);
    }
    CButton* buildButton(std::vector<std::string> items, Attrs more = {{"item-list", "ui.items"}})
    {
        EXPECT_EQ(linesOf(list->setItems(std::move(items))), std::vector<std::string>{});
        Attrs attrs{{"placement", "overlay"}, {"width", "40"}, {"height", "20"}, {"title", "x"}};
        attrs.insert(attrs.end(), more.begin(), more.end());
        CodeNode choices = node("ui:view-command", "choice",
                                {{"on-event", "popup-result"},
                                 {"run-event", "record"},
                                 {"run-event-target", "/ui.recorder"},
                                 {"run-event-forward-params", "index"}});
        EXPECT_EQ(buildRoot({node("test:toggle-button", "button", attrs, {choices})}), "");
        return dynamic_cast<CButton*>(view("ui.root.button"));
    }
    // A new window with a button whose item at selected is chosen, over
    // the list of items or over none.
    CButton* freshButton(std::vector<std::string> items, bool withList, int selected)
    {
        TearDown();
        SetUp();
        Attrs attrs{{"selected-item", std::to_string(selected)}};
        if (withList)
            attrs.push_back({"item-list", "ui.items"});
        return buildButton(std::move(items), attrs);
    }
    // The indices reported since the last call.
    std::vector<std::string> choices()
    {
        std::vector<std::string> seen;
        for (const auto& event : recorder->events)
            seen.push_back(event.count("index") ? event.at("index") : "?");
        clearRecorded();
        return seen;
    }
    static std::string run(CButton* button, const char* message)
    {
        CAttrMap attrs;
        attrs.findOrInsert("popup-tag")->setFromCString(CString("no-such-popup"));
        std::vector<std::string> lines = linesOf(button->runEvent(CString(message), attrs));
        return lines.empty() ? "" : lines[0];
    }
    static std::string xbutton(CButton* button, int which)
    {
        std::vector<std::string> lines = linesOf(mouse(*button, "mouse-xbutton-release", {{"xbutton", which}}));
        return lines.empty() ? "" : lines[0];
    }
    static int intAttr(CObject* object, const char* name) { return object->getAttrInt(CString(name), -99); }

    CTestItemList* list = nullptr;
};

using Items = std::vector<std::string>;

} // namespace

// Fewer than two items mark the list empty, the value undefined and the
// button disabled; "---" and "?" mark the value undefined whatever the list
// holds; a button without a list is never empty.
TEST_F(ItemListTest, TheFlagsFollowTheItemCountAndTheTitle)
{
    struct Row {
        Items items;
        const char* title;
        bool withList;
        int empty, undefined;
    } rows[] = {
        {{"a"}, "x", true, 1, 1},      {{"a", "b"}, "x", true, 0, 0}, {{"a", "b"}, "---", true, 0, 1},
        {{"a", "b"}, "?", true, 0, 1}, {{}, "x", true, 1, 1},         {{"a", "b", "c"}, "x", true, 0, 0},
        {{}, "x", false, 0, 0},        {{}, "?", false, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.items.size()) + " " + row.title + (row.withList ? "" : " no list"));
        TearDown();
        SetUp();
        CButton* button = buildButton(row.items, row.withList ? Attrs{{"item-list", "ui.items"}} : Attrs{});
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->setAttrString(CString("title"), CString(row.title), true), nullptr);
        EXPECT_EQ(intAttr(button, "is-item-list-empty"), row.empty);
        EXPECT_EQ(intAttr(button, "is-value-undefined"), row.undefined);
        EXPECT_EQ(button->isDisabled(), row.empty == 1);
    }
}

// The list's own update reaches the flags.
TEST_F(ItemListTest, AListThatGrowsEnablesItsButton)
{
    CButton* button = buildButton({"a"});
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isDisabled());
    ASSERT_EQ(linesOf(list->setItems({"a", "b"})), std::vector<std::string>{});
    EXPECT_FALSE(button->isDisabled());
    EXPECT_EQ(intAttr(button, "is-item-list-empty"), 0);
}

// One or two items cycle on the release and the press opens nothing; more
// (or no list to count) open the pop-up on the press and the release sends
// nothing. An empty list has nothing to choose and sends nothing.
TEST_F(ItemListTest, ReleasesCycleShortListsAndPressesOpenLongOnes)
{
    struct Row {
        Items items;
        bool withList;
        int selected;
        bool opens;
        std::vector<std::string> released;
    } rows[] = {
        {{"a", "b"}, true, 1, false, {"0"}},
        {{"a", "b"}, true, 0, false, {"1"}},
        {{"a"}, true, 0, false, {"0"}},
        {{"a", "b", "c"}, true, 0, true, {}},
        {{}, true, 0, false, {}},
        {{}, false, 0, true, {}},
        {{"a", "b"}, true, INT32_MAX, false, {"0"}},
        // A selection outside the list cycles from the first item.
        {{"a", "b"}, true, -5, false, {"0"}},
        {{"a", "b"}, true, INT32_MIN, false, {"0"}},
        {{"a", "b"}, true, 2, false, {"0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.items.size()) + (row.withList ? "" : " no list") + " selected " +
                     std::to_string(row.selected));
        CButton* button = freshButton(row.items, row.withList, row.selected);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(run(button, "popup-toggle-check-press"), "");
        EXPECT_EQ(dynamic_cast<CToggleButton*>(button)->toggles, row.opens ? 1 : 0);
        EXPECT_EQ(run(button, "popup-toggle-check-release"), "");
        EXPECT_EQ(choices(), row.released);
    }
}

// The extra mouse buttons step forward (1) and back (2), wrapping around
// the list; other buttons do nothing. No step ever sends an index outside
// the list: not on an empty list, not from a selection outside it, and not
// below 0 without one.
TEST_F(ItemListTest, ExtraButtonsStepThroughTheItemsAndWrap)
{
    struct Row {
        Items items;
        bool withList;
        int selected;
        int xbutton;
        std::vector<std::string> sent;
    } rows[] = {
        {{"a", "b", "c"}, true, 0, 1, {"1"}},
        {{"a", "b", "c"}, true, 2, 1, {"0"}},
        {{"a", "b", "c"}, true, 0, 2, {"2"}},
        {{"a", "b", "c"}, true, 1, 2, {"0"}},
        {{"a", "b", "c"}, true, 1, 3, {}},
        {{}, true, 0, 1, {}},
        {{}, true, 0, 2, {}},
        {{}, false, 0, 1, {"1"}},
        {{}, false, 0, 2, {}},
        {{}, false, 4, 2, {"3"}},
        // The ends of the integers step without overflowing.
        {{"a", "b", "c"}, true, INT32_MAX, 1, {"0"}},
        {{"a", "b", "c"}, true, INT32_MIN, 2, {"2"}},
        {{}, false, INT32_MAX, 1, {}},
        {{}, false, INT32_MIN, 2, {}},
        {{}, false, INT32_MAX, 2, {"2147483646"}},
        // From a selection outside the list forward is the first item, back
        // the last.
        {{"a", "b"}, true, -5, 1, {"0"}},
        {{"a", "b"}, true, -5, 2, {"1"}},
        {{"a", "b"}, true, INT32_MIN, 1, {"0"}},
        {{"a", "b", "c"}, true, 7, 2, {"2"}},
        {{"a", "b", "c"}, true, -1, 1, {"0"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.items.size()) + (row.withList ? "" : " no list") + " selected " +
                     std::to_string(row.selected) + " xbutton " + std::to_string(row.xbutton));
        CButton* button = freshButton(row.items, row.withList, row.selected);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(xbutton(button, row.xbutton), "");
        EXPECT_EQ(choices(), row.sent);
    }
}

} // namespace zul::buttons_test
