#include "UI/Params/Lists/UIListsTestSupport.h"

#include "Core/CStringList.h"

namespace zul::uilists_test {

namespace {

using Strings = std::vector<std::string>;

CStringList listOf(const Strings& items)
{
    CStringList list;
    for (const std::string& item : items)
        list.add(CString(item.c_str()));
    return list;
}

} // namespace

TEST_F(UIListsTest, paragraphsGiveOneItemEach)
{
    struct Case {
        const char* list;
        Strings texts;
    };
    const Case cases[] = {
        {"empty", {}},
        {"low-high", {"Low", "High"}},
        {"breaks", {"A[BR]B"}},
        // Nested paragraphs follow their parent; loose pieces join the next
        // paragraph or stand last; other children are skipped whole.
        {"nested", {"pre-P", "Q", "tail"}},
        {"empty-entry", {"---"}},
    };
    for (const Case& c : cases) {
        CValueList* list = valueList(c.list);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(strings(list->texts()), c.texts) << c.list;
        EXPECT_EQ(strings(list->values()), c.texts) << c.list;
    }
    EXPECT_EQ(valueList("empty-entry")->manualCount(), 1);
    EXPECT_EQ(valueList("low-high")->manualCount(), 0);
    // The paragraph held by its pieces has no "content" of its own.
    EXPECT_TRUE(log->contains("attr not found: content (string) // ui.breaks.")) << testing::PrintToString(log->lines);
}

TEST_F(UIListsTest, everyListIsReadyOnceAndAnnouncesOnlyRealChanges)
{
    // The empty list's first rebuild stores nothing: no change event.
    EXPECT_EQ(probe->eventsOf("ui.empty"), Strings({"value-list-ready"}));
    EXPECT_EQ(probe->eventsOf("ui.low-high"), Strings({"values-changed", "value-list-ready"}));
    CValueList* list = valueList("low-high");
    probe->events.clear();
    EXPECT_EQ(list->runEvent(CString("update-values")), nullptr);
    EXPECT_TRUE(probe->events.empty());
    // Replacing the items wholesale always tells, also with the same items.
    EXPECT_EQ(list->setItems(listOf({"Low", "High"})), nullptr);
    EXPECT_EQ(list->setItems(listOf({"a;1"})), nullptr);
    EXPECT_EQ(probe->eventsOf("ui.low-high"), Strings({"values-changed", "values-changed"}));
    EXPECT_EQ(strings(list->values()), Strings({"a;1"}));
    // The rebuild brings the paragraphs back.
    EXPECT_EQ(list->runEvent(CString("update-values")), nullptr);
    EXPECT_EQ(strings(list->texts()), Strings({"Low", "High"}));
    EXPECT_EQ(probe->eventsOf("ui.low-high").size(), 3u);
}

TEST_F(UIListsTest, capacityCutsCollectedItemsButNeverTheLeadingOnes)
{
    CValueList* list = valueList("capacity");
    EXPECT_EQ(strings(list->texts()), Strings({"---", "one", "two"}));
    EXPECT_EQ(list->manualCount(), 1);
    probe->events.clear();
    EXPECT_EQ(list->setAttrString(CString("max-capacity"), CString("2"), true), nullptr);
    EXPECT_TRUE(probe->events.empty());
    for (const char* uncapped : {"0", "-3"}) {
        EXPECT_EQ(list->setAttrString(CString("max-capacity"), CString(uncapped), true), nullptr);
        EXPECT_EQ(strings(list->texts()), Strings({"---", "one", "two", "three", "four"})) << uncapped;
    }
    EXPECT_EQ(list->setAttrString(CString("max-capacity"), CString("1"), true), nullptr);
    EXPECT_EQ(strings(list->texts()), Strings({"---", "one"}));
}

TEST_F(UIListsTest, itemsSplitAtTheLastSeparator)
{
    CValueList* list = valueList("separated");
    EXPECT_EQ(strings(list->texts()), Strings({"Left", "Right", "a;b", "plain"}));
    EXPECT_EQ(strings(list->values()), Strings({"Left;1", "Right;2", "a;b;3", "plain"}));
    // setItems does not split: a rebuild of the same strings differs in
    // its texts and tells.
    EXPECT_EQ(list->setItems(listOf({"Left;1", "Right;2", "a;b;3", "plain"})), nullptr);
    EXPECT_EQ(strings(list->texts()), strings(list->values()));
    probe->events.clear();
    EXPECT_EQ(list->runEvent(CString("update-values")), nullptr);
    EXPECT_EQ(probe->eventsOf("ui.separated"), Strings({"values-changed"}));
    EXPECT_EQ(strings(list->texts()), Strings({"Left", "Right", "a;b", "plain"}));
    EXPECT_EQ(strings(valueList("wide-separator")->texts()), Strings({"Left", "Right"}));
    EXPECT_EQ(lastOccurrence(CString("a::b::c"), CString("::")), 4);
    EXPECT_EQ(lastOccurrence(CString(":"), CString("::")), -1);
    EXPECT_EQ(lastOccurrence(CString("a;b").toWide(), CString(";")), 1);
}

TEST_F(UIListsTest, manualItemsOfAPlainListAreListedOnce)
{
    // The paragraphs lead the list as manual items; the plain list's own
    // collection must not add them a second time.
    CValueList* list = valueList("manual");
    EXPECT_EQ(strings(list->texts()), Strings({"---", "X", "Y"}));
    EXPECT_EQ(list->manualCount(), 3);
}

} // namespace zul::uilists_test
