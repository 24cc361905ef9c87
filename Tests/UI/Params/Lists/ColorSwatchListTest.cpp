/*
 * Checks the dynamic list that offers the colours of a swatch as button images. The fixture finds
 * a list by its name under "ui" in the tree built for the test. The tests then read it two ways,
 * as texts through fetch and as numbers through the lookups between position and value.
 */
#include "UI/Params/Lists/UIListsTestSupport.h"

#include "UI/Params/CDynListColorSwatch.h"

namespace zul::uilists_test {

namespace {

using Strings = std::vector<std::string>;

} // namespace

class ColorSwatchListTest : public UIListsTest {
protected:
    CDynListColorSwatch* swatchList(const char* name)
    {
        auto* list = dynamic_cast<CDynListColorSwatch*>(root->findObject(CString((std::string("ui.") + name).c_str())));
        EXPECT_NE(list, nullptr) << name;
        return list;
    }
};

TEST_F(ColorSwatchListTest, eachColourIsAButtonImageValuedByItsIndexForEveryListId)
{
    CDynListColorSwatch* list = swatchList("two-colour-list");
    const Strings expected{"[IMG=is.button#Color:C0]", "[IMG=is.button#Color:C1]"};
    EXPECT_EQ(fetch(*list, 0), expected);
    EXPECT_EQ(fetch(*list, 7), expected);
    // Ids 0 and 7 were both fetched, and each has its own cache entry although the items are the
    // same.
    EXPECT_EQ(list->cachedListCount(), 2);
    EXPECT_EQ(list->getItemValue(0, 1), 1);
    EXPECT_EQ(list->getItemValue(7, 0), 0);
    EXPECT_EQ(list->getChildListId(-1, 3), 0);
    EXPECT_EQ(list->getMarkedItem(0), -1);
}

TEST_F(ColorSwatchListTest, aSwatchWithGapsGivesPositionsAndValuesThatDiffer)
{
    CDynListColorSwatch* list = swatchList("gap-list");
    EXPECT_EQ(fetch(*list),
              Strings({"[IMG=is.button#Color:C0]", "[IMG=is.button#Color:C2]", "[IMG=is.button#Color:C5]"}));
    // Colours 0, 2 and 5 stand at positions 0, 1 and 2, so value 5 is found at position 2 and
    // position 1 reads as 2.
    EXPECT_EQ(list->findItemByValue(0, 5), 2);
    EXPECT_EQ(list->getItemValue(0, 1), 2);
}

TEST_F(ColorSwatchListTest, noColoursOrNoSwatchGiveNoItems)
{
    EXPECT_EQ(fetch(*swatchList("empty-colour-list")), Strings());
    CDynListColorSwatch* list = swatchList("not-a-swatch-list");
    EXPECT_EQ(fetch(*list), Strings());
    EXPECT_EQ(list->getItemValue(0, 0), -1);
    EXPECT_EQ(list->findItemByValue(0, 0), -1);
    EXPECT_TRUE(log->contains("ui.not-a-swatch-list"));
}

} // namespace zul::uilists_test
