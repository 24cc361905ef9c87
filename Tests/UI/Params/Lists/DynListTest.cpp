/*
 * Checks how dynamic lists turn items into texts and values, cache them per list id and reach the
 * views bound to them. The tree tests bind a view or take a list from the root, fetch its texts
 * and then look up values by position and positions by value. Other tests change the source to see
 * that the cache empties and the view's handler runs. The last test needs no tree: it drives a
 * small list class directly through the same cache.
 */
#include "UI/Params/Lists/UIListsTestSupport.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "UI/Params/CDynListValueList.h"

namespace zul::uilists_test {

namespace {

using Strings = std::vector<std::string>;

} // namespace

TEST_F(UIListsTest, anAdapterShowsTextsAndReadsNumbersAfterTheSeparator)
{
    CListView* v = view("binds-value-list");
    ASSERT_EQ(v->bindList(), nullptr);
    CDynListObject* list = v->list.resolve();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(fetch(*list), Strings({"Left", "Right", "a;b", "plain"}));
    EXPECT_EQ(list->getItemValue(0, 0), 1);
    EXPECT_EQ(list->getItemValue(0, 2), 3);
    // Without the separator the value is the position.
    EXPECT_EQ(list->getItemValue(0, 3), 3);
    EXPECT_EQ(list->getItemValue(0, 4), -1);
    EXPECT_EQ(list->findItemByValue(0, 2), 1);
    EXPECT_EQ(list->findItemByValue(0, 9), -1);
    EXPECT_FALSE(list->isItemNotAvailable(0, 0));
    EXPECT_EQ(list->getChildListId(-1, 7), 0);
    EXPECT_EQ(list->getChildListId(0, 3), -1);
    EXPECT_EQ(list->getMarkedItem(0), -1);
}

TEST_F(UIListsTest, valueTextsParseAsIntegersElseThePositionCounts)
{
    auto* adapter = dynamic_cast<CDynListValueList*>(root->findObject(CString("ui.direct")));
    ASSERT_NE(adapter, nullptr);
    ASSERT_EQ(adapter->setAttrString(CString("value-list"), CString("ui.numbers"), true), nullptr);
    EXPECT_EQ(fetch(*adapter), Strings({"a", "b", "c", "d", "e", "Mute", "f"}));
    // Positions 4 and 5 expect their own index, which is the fallback for a value text that is no
    // integer. Position 6 expects 0, so that result can only come from a parsed value and not from
    // the fallback.
    const int32_t expected[] = {-5, 31, 16, 255, 4, 5, 0};
    for (int32_t position = 0; position < 7; ++position)
        EXPECT_EQ(adapter->getItemValue(0, position), expected[position]) << position;
    // A separator of two characters gives numbers too.
    ASSERT_EQ(adapter->setAttrString(CString("value-list"), CString("ui.wide-separator"), true), nullptr);
    EXPECT_EQ(fetch(*adapter), Strings({"Left", "Right"}));
    EXPECT_EQ(adapter->getItemValue(0, 0), 7);
    EXPECT_EQ(adapter->findItemByValue(0, 8), 1);
}

TEST_F(UIListsTest, lookupsProduceAListNeverFetchedAndUpdatesEmptyTheCache)
{
    CListView* v = view("binds-value-list");
    ASSERT_EQ(v->bindList(), nullptr);
    CDynListObject* list = v->list.resolve();
    ASSERT_NE(list, nullptr);
    // Binding may already have called the handler, so later calls are counted from here and not
    // from zero.
    const int updatesAfterBinding = v->updates;
    // Nothing has asked for id 7 yet, so it has no entry. The value lookup that follows has to
    // produce the whole list, which is why all four items are cached afterwards and not just
    // position 1.
    EXPECT_EQ(list->cacheEntry(7), nullptr);
    EXPECT_EQ(list->getItemValue(7, 1), 2);
    ASSERT_NE(list->cacheEntry(7), nullptr);
    EXPECT_EQ(list->cacheEntry(7)->count(), 4);
    CStringList items;
    items.add(CString("Solo;5"));
    ASSERT_EQ(valueList("separated")->setItems(items), nullptr);
    // Changing the source drops the entry of id 7 as well, and the bound view is told exactly
    // once.
    EXPECT_EQ(list->cachedListCount(), 0);
    EXPECT_EQ(v->updates, updatesAfterBinding + 1);
    // setItems keeps no separator split: the value string is the text.
    EXPECT_EQ(fetch(*list), Strings({"Solo"}));
    EXPECT_EQ(list->getItemValue(0, 0), 5);
}

TEST_F(UIListsTest, resolveListBindsEitherKindOfList)
{
    CListView* byValueList = view("binds-value-list");
    ASSERT_EQ(byValueList->bindList(), nullptr);
    CObject* adapter = byValueList->findChild(CString(CDynListValueList::kChildName));
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(byValueList->list.resolve(), adapter);
    EXPECT_GE(byValueList->updates, 1);

    CListView* byDynamicList = view("binds-dynamic-list");
    ASSERT_EQ(byDynamicList->bindList(), nullptr);
    // A list that is already dynamic is bound as it stands, so the view gets no adapter child,
    // unlike the view above.
    EXPECT_EQ(byDynamicList->childCount(), 0);
    CDynListObject* direct = byDynamicList->list.resolve();
    ASSERT_EQ(direct, root->findObject(CString("ui.direct")));
    const int before = byDynamicList->updates;
    // The notification comes straight from the list here, which shows that the view listens to the
    // list itself.
    ASSERT_EQ(direct->notifyListUpdated(), nullptr);
    EXPECT_EQ(byDynamicList->updates, before + 1);
}

TEST_F(UIListsTest, resolveListWithoutAListSucceedsButSaysSo)
{
    CListView* v = view("binds-nothing");
    ASSERT_EQ(v->bindList(false), nullptr);
    EXPECT_EQ(v->list.resolve(), nullptr);
    EXPECT_EQ(v->childCount(), 0);
    EXPECT_TRUE(log->contains("No list found for attribute 'item-list' ('ui.no-such-list') of ui.binds-nothing"))
        << testing::PrintToString(log->lines);
}

TEST_F(UIListsTest, resolveListFailsWhenTheAdapterCannotBeMade)
{
    CListView* v = view("binds-without-template");
    CError* error = v->bindList();
    ASSERT_NE(error, nullptr);
    CString line;
    CError::extractText(error, line, false);
    EXPECT_EQ(text(line), "Run-time template 'no-such-template' does not exist.\r\n");
    // The failure leaves nothing behind: the view has neither a bound list nor a half-made adapter
    // child.
    EXPECT_EQ(v->list.resolve(), nullptr);
    EXPECT_EQ(v->childCount(), 0);
}

namespace {

// A list whose items carry marks and whose texts shorten on request: what
// the export-slot and preset lists record beside their values.
class CMarkedList : public CDynListObject {
public:
    CError* getListItems(int32_t listId, CStringList& out) override
    {
        ++productions;
        for (int32_t position = 0; position < 3; ++position) {
            // Records the values 0, 10 and 20 for the three positions and marks only position 1.
            recordItem(listId, position, 10 * position, position == 1);
            out.add(CString(shortTexts() ? "s" : "long"));
        }
        return nullptr;
    }
    int productions = 0;
};

} // namespace

TEST(DynList, marksAndShortTextsTravelThroughTheCache)
{
    CMarkedList list;
    CStringList out;
    // An entry already in the output must vanish, since a request replaces the contents and does
    // not append to them.
    out.add(CString("stale"));
    ASSERT_EQ(list.requestListItems(0, out, true), nullptr);
    EXPECT_EQ(strings(out), std::vector<std::string>({"s", "s", "s"}));
    EXPECT_TRUE(list.isItemNotAvailable(0, 1));
    EXPECT_FALSE(list.isItemNotAvailable(0, 2));
    EXPECT_FALSE(list.isItemNotAvailable(0, 3));
    EXPECT_EQ(list.findItemByValue(0, 20), 2);
    // The lookups above were answered from the cache; producing again for any of them would raise
    // this count.
    EXPECT_EQ(list.productions, 1);
    // A consumer's fetch empties the list's entry before producing it.
    list.recordItem(0, 5, 99);
    ASSERT_EQ(list.requestListItems(0, out, false), nullptr);
    EXPECT_EQ(strings(out), std::vector<std::string>({"long", "long", "long"}));
    // The new production records positions 0 to 2 only, so the 99 recorded by hand at position 5
    // is gone and the lookup reports -1.
    EXPECT_EQ(list.getItemValue(0, 5), -1);
    CAttrMap attrs;
    attrs.findOrInsert("stale");
    ASSERT_EQ(list.getListAttributes(0, 1, attrs), nullptr);
    // This list has no attributes of its own, and asking for them still clears what the map held.
    EXPECT_TRUE(attrs.isEmpty());
}

} // namespace zul::uilists_test
