// The group label: the routing labels of the selected group joined by ", ".
#include "ValueGestureSupport.h"

#include "Core/CStringList.h"
#include "Support/LogLines.h"
#include "UI/Controls/Values/CGroupLabel.h"
#include "UI/Params/CValueList.h"

namespace zul::controls_test {

namespace {

// The arrows every auto-scrolling label finds among its children.
std::vector<CodeNode> arrowsAnd(std::vector<CodeNode> children)
{
    children.push_back(node("ui:view", "auto-scroll-arrow-left", {}));
    children.push_back(node("ui:view", "auto-scroll-arrow-right", {}));
    return children;
}

class GroupLabels : public ValueControlsTest {
protected:
    // The list path is resolved from the label, so the default ".labels" names the label's own
    // child. The result is null when no group label stands at "ui.root.g", so callers assert on it
    // before use.
    CGroupLabel* make(const char* listPath = ".labels")
    {
        EXPECT_EQ(buildRoot({node("ui:group-label", "g", {{"audio-routing-labels", listPath}, {"is-read-only", "true"}},
                                  arrowsAnd({node("ui:value-list-manual", "labels", {})}))}),
                  "");
        return dynamic_cast<CGroupLabel*>(m_root->findObject(CString("ui.root.g")));
    }
    // Replaces the whole list through the label's own pointer and reads the title straight back.
    // Nothing asks the label to refresh, so it has to follow changes of its list by itself.
    static std::string shownFor(CGroupLabel& label, const std::vector<const char*>& items)
    {
        CStringList list;
        for (const char* item : items)
            list.add(CString(item));
        EXPECT_EQ(label.valueList->setItems(list), nullptr);
        return test::text(label.getAttrStringCopy(CString("title")));
    }
};

} // namespace

TEST_F(GroupLabels, JoinsTheItemTextsOrSaysThereAreNone)
{
    CGroupLabel* label = make();
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->leftArrow, nullptr);
    EXPECT_NE(label->rightArrow, nullptr);
    EXPECT_EQ(test::text(label->getAttrStringCopy(CString("title"))), "No active channels");
    // The fallback depends on the joined text, not on the item count: one empty item joins to ""
    // and shows it, while two empty items join to ", " and do not. Text that looks like markup
    // comes through unchanged.
    const std::pair<std::vector<const char*>, const char*> cases[] = {
        {{"1", "2", "3"}, "1, 2, 3"}, {{"L"}, "L"},     {{}, "No active channels"},
        {{""}, "No active channels"}, {{"", ""}, ", "}, {{"L[SUP]s", "{*/ui x}"}, "L[SUP]s, {*/ui x}"},
    };
    // One label runs through the cases in order, so the empty list after "L" also proves that the
    // old text goes away.
    for (const auto& [items, shown] : cases)
        EXPECT_EQ(shownFor(*label, items), shown);
}

// The label is an auto-scrolling text view: without its arrows it does not
// start.
TEST_F(GroupLabels, NeedsItsArrows)
{
    EXPECT_EQ(buildRoot({node("ui:group-label", "g", {{"audio-routing-labels", ".labels"}},
                              {node("ui:value-list-manual", "labels", {})})}),
              "Unable to find object '.auto-scroll-arrow-left' ('ui.root.g.auto-scroll-arrow-left')");
}

TEST_F(GroupLabels, ThePathMustNameAValueList)
{
    // "^" resolves to the parent, which exists but is no value list. The arrows are supplied so
    // that their absence cannot be the error reported.
    EXPECT_EQ(buildRoot({node("ui:group-label", "g", {{"audio-routing-labels", "^"}}, arrowsAnd({}))}),
              "Name attribute 'audio-routing-labels' refers to object '^' ('ui.root') of incompatible type.");
    EXPECT_EQ(buildRoot({node("ui:group-label", "g", {}, arrowsAnd({}))}),
              "Object name attribute 'audio-routing-labels' cannot be empty.");
}

} // namespace zul::controls_test
