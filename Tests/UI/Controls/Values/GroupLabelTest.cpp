// The group label: the routing labels of the selected group joined by ", ".
#include "ValueGestureSupport.h"

#include "Core/CStringList.h"
#include "LogLines.h"
#include "UI/Controls/Values/CGroupLabel.h"
#include "UI/Params/CValueList.h"

namespace zul::controls_test {

namespace {

class GroupLabels : public ValueControlsTest {
protected:
    CGroupLabel* make(const char* listPath = ".labels")
    {
        EXPECT_EQ(buildRoot({node("ui:group-label", "g", {{"audio-routing-labels", listPath}, {"is-read-only", "true"}},
                                  {node("ui:value-list-manual", "labels", {})})}),
                  "");
        return dynamic_cast<CGroupLabel*>(m_root->findObject(CString("ui.root.g")));
    }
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
    EXPECT_EQ(test::text(label->getAttrStringCopy(CString("title"))), "No active channels");
    const std::pair<std::vector<const char*>, const char*> cases[] = {
        {{"1", "2", "3"}, "1, 2, 3"},
        {{"L"}, "L"},
        {{}, "No active channels"},
        {{""}, "No active channels"},
        {{"", ""}, ", "},
        {{"L[SUP]s", "{*/ui x}"}, "L[SUP]s, {*/ui x}"},
    };
    for (const auto& [items, shown] : cases)
        EXPECT_EQ(shownFor(*label, items), shown);
}

TEST_F(GroupLabels, ThePathMustNameAValueList)
{
    EXPECT_EQ(buildRoot({node("ui:group-label", "g", {{"audio-routing-labels", "^"}})}),
              "Name attribute 'audio-routing-labels' refers to object '^' ('ui.root') of incompatible type.");
    EXPECT_EQ(buildRoot({node("ui:group-label", "g", {})}),
              "Object name attribute 'audio-routing-labels' cannot be empty.");
}

} // namespace zul::controls_test
