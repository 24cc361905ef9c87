// Text views as the lists of pop-ups: the choice delivered as
// "popup-result" or written as an index, the cascading sub-list with its
// attributes (one open at a time), resting on an item, the cancel click,
// where "text" comes from, the single-value view, missing targets and a
// forwarding cycle.
#include "TextViewInputSupport.h"

#include "UI/Params/CValueList.h"

#ifndef _WIN32

namespace zul::test {
namespace {

// Tag test:cascade-list: list 0 holds "items" (';' separated); the items
// whose index is in "parents" open list 10 + index; every item has the
// attribute "kind" = "k<index>".
class CCascadeList : public CDynListObject {
public:
    bool opens(int32_t position)
    {
        CStringList parents;
        getAttrStringCopy(CString("parents")).split(parents, ';', true);
        for (const CString* parentText : parents)
            if (parentText->toInt(-1) == position)
                return true;
        return false;
    }
    int32_t getChildListId(int32_t listId, int32_t position) override
    {
        return listId == 0 && opens(position) ? 10 + position : CDynList::getChildListId(listId, position);
    }
    CError* getListItems(int32_t listId, CStringList& out) override
    {
        if (listId != 0)
            return nullptr;
        CStringList items;
        getAttrStringCopy(CString("items")).split(items, ';', true);
        for (int i = 0; i < items.count(); ++i) {
            out.add(*items[i]);
            recordItem(listId, i, i);
        }
        return nullptr;
    }
    CError* getListAttributes(int32_t, int32_t position, CAttrMap& out) override
    {
        out.findOrInsert("kind")->setFromCString(CString(("k" + std::to_string(position)).c_str()));
        out.findOrInsert("index")->setInt(99);
        return nullptr;
    }
};

class TextViewPopupList : public TextViewInputTest {
protected:
    void SetUp() override
    {
        static bool registered = false;
        if (!registered) {
            registered = true;
            static const CCreatorRecord creators[] = {ZUL_CREATOR("test:cascade-list", CCascadeList),
                                                      ZUL_CREATOR_TABLE_END};
            EXPECT_EQ(CCreatorRegistry::registerTable(creators), nullptr);
        }
        TextViewInputTest::SetUp();
        m_receiver = dynamic_cast<CResultProbe*>(addObject(*m_ui, "test:result-probe", "receiver"));
        m_target = addObject(*m_ui, "core:object", "target");
        ASSERT_EQ(firstLine(m_target->setAttrString(CString("opener"), CString("ui.receiver"), true)), "");
    }
    // A list view delivering to ui.target (and through its "opener" to
    // ui.receiver) with the paragraphs given.
    CProbeTextView* buildList(Attrs extra, std::vector<std::string> texts = {"zero", "one", "two"})
    {
        Attrs attrs{{"is-read-only", "1"},
                    {"is-paragraph-selectable", "1"},
                    {"is-paragraph-hoverable", "1"},
                    {"result-target", "ui.target"},
                    {"result-target-redirect-attr", "opener"}};
        for (const auto& entry : extra) {
            auto same = std::find_if(attrs.begin(), attrs.end(), [&](auto& a) { return a.first == entry.first; });
            if (same != attrs.end())
                same->second = entry.second;
            else
                attrs.push_back(entry);
        }
        return dynamic_cast<CProbeTextView*>(buildView(attrs, texts, "test:probe-textview"));
    }
    // A list over the cascade list with items a..e, c and e opening lists.
    CProbeTextView* buildCascade(Attrs extra = {})
    {
        CObject* list = addObject(*m_ui, "test:cascade-list", "cascade");
        EXPECT_EQ(firstLine(list->setAttrString(CString("items"), CString("a;b;c;d;e"), true)), "");
        EXPECT_EQ(firstLine(list->setAttrString(CString("parents"), CString("2;4"), true)), "");
        extra.push_back({"text-source", "ui.cascade"});
        return buildList(extra, {});
    }
    CResultProbe* m_receiver = nullptr;
    CObject* m_target = nullptr;
};

TEST_F(TextViewPopupList, PlainParagraphsDeliverIndexAndText)
{
    CProbeTextView* view = buildList({});
    ASSERT_EQ(click(*view, paragraphY(*view, 2)), "");
    EXPECT_EQ(m_receiver->results, std::vector<std::string>{"index=2 list-id=-1 text=two"});
    EXPECT_TRUE(view->toggles.empty());
}

TEST_F(TextViewPopupList, AnIndexAttributeIsWrittenAndNothingSent)
{
    CProbeTextView* view = buildList({{"result-target-index-attr", "chosen"}, {"result-target-redirect-attr", ""}});
    ASSERT_EQ(click(*view, paragraphY(*view, 2)), "");
    EXPECT_EQ(m_target->getAttrInt(CString("chosen"), -1), 2);
    EXPECT_TRUE(m_receiver->results.empty());
}

// The item's list attributes come first; list-id, index and text replace
// equally named ones.
TEST_F(TextViewPopupList, DynamicItemsCarryTheirListAttributes)
{
    CProbeTextView* view = buildCascade();
    ASSERT_EQ(click(*view, paragraphY(*view, 1)), "");
    EXPECT_EQ(m_receiver->results, std::vector<std::string>{"index=1 kind=k1 list-id=0 text=b"});
}

// An item with a child list opens it to the right of the item and delivers
// nothing; the next choice closes it first; a plain item then delivers.
TEST_F(TextViewPopupList, SubListsOpenOneAtATime)
{
    CProbeTextView* view = buildCascade();
    ASSERT_EQ(click(*view, paragraphY(*view, 2)), "");
    ASSERT_EQ(click(*view, paragraphY(*view, 4)), "");
    ASSERT_EQ(click(*view, paragraphY(*view, 0)), "");
    const std::string common = "is-popup-window=0 is-same-width=0 original-opener={original-opener} "
                               "popup-dynamic-list-parent-id=0 popup-dynamic-list-parent-item=";
    const std::string rest = " popup-inner-border=LR6 popup-result-target-redirect-attr=original-opener "
                             "popup-tag=ui:window-app-popup-list popup-text-alignment=left shift-x=-5 shift-y=";
    auto open = [&](int index, const char* top) {
        return "open " + common + std::to_string(index) + rest + top + " window-alignment=right";
    };
    ASSERT_EQ(view->wrapper->getParagraph(2).top, 32);
    EXPECT_EQ(view->toggles, (std::vector<std::string>{open(2, "32.0000"), "close sub-list-1", open(4, "64.0000"),
                                                       "close sub-list-2"}));
    EXPECT_EQ(m_receiver->results, std::vector<std::string>{"index=0 kind=k0 list-id=0 text=a"});
}

// The sub-list's place is the item's top in unscaled pixels.
TEST_F(TextViewPopupList, ShiftYIsTheItemTopOverTheUIScale)
{
    CProbeTextView* view = buildCascade();
    view->area->store().setUIScale(2);
    ASSERT_EQ(click(*view, paragraphY(*view, 4)), "");
    ASSERT_EQ(view->toggles.size(), 1u);
    ASSERT_EQ(view->wrapper->getParagraph(4).top, 64);
    EXPECT_NE(view->toggles[0].find("shift-y=32.0000 "), std::string::npos) << view->toggles[0];
}

// Resting on an item chooses it and opens its sub-list; nothing is
// delivered.
TEST_F(TextViewPopupList, AutoClickOpensTheSubListOnly)
{
    CProbeTextView* view = buildCascade();
    ASSERT_EQ(send(*view, "auto-click", {{"x", "5"}, {"y", number(paragraphY(*view, 2))}}), "");
    ASSERT_EQ(view->toggles.size(), 1u);
    EXPECT_EQ(view->toggles[0].rfind("open ", 0), 0u);
    ASSERT_EQ(send(*view, "auto-click", {{"x", "5"}, {"y", number(paragraphY(*view, 1))}}), "");
    EXPECT_EQ(view->toggles.back(), "close sub-list-1");
    EXPECT_TRUE(m_receiver->results.empty());
}

TEST_F(TextViewPopupList, TheCancelClick)
{
    CProbeTextView* view = buildCascade({{"is-selected-paragraph-click-cancels", "1"}});
    auto closes = [&]() { return std::count(renderer().messages.begin(), renderer().messages.end(), "close-window"); };
    ASSERT_EQ(click(*view, paragraphY(*view, 1)), "");
    EXPECT_EQ(closes(), 0);
    ASSERT_EQ(click(*view, paragraphY(*view, 1)), "");
    EXPECT_EQ(closes(), 1);
    ASSERT_EQ(click(*view, paragraphY(*view, 2)), "");
    ASSERT_EQ(click(*view, paragraphY(*view, 2)), "");
    EXPECT_EQ(closes(), 1) << "an item with a child list does not cancel";
}

// "text" is the source's item while the index lies in its items, else the
// paragraph's text.
TEST_F(TextViewPopupList, TextFromTheSourceItemsThenTheParagraphs)
{
    CProbeTextView* view = buildCascade();
    view->textSourceItems.clear();
    view->textSourceItems.add(CString("A"));
    ASSERT_EQ(click(*view, paragraphY(*view, 0)), "");
    ASSERT_EQ(click(*view, paragraphY(*view, 3)), "");
    EXPECT_EQ(m_receiver->results,
              (std::vector<std::string>{"index=0 kind=k0 list-id=0 text=A", "index=3 kind=k3 list-id=0 text=d"}));
}

// A single-value view shows one item in paragraph 0: the choice is that
// item, its index and text.
TEST_F(TextViewPopupList, ASingleValueViewReportsTheShownItem)
{
    auto* values = dynamic_cast<CValueList*>(addObject(*m_ui, "ui:value-list-manual", "values"));
    CStringList items;
    for (const char* item : {"low", "mid", "high"})
        items.add(CString(item));
    ASSERT_EQ(firstLine(values->setItems(items)), "");
    CProbeTextView* view = buildList(
        {{"text-source", "ui.values"}, {"text-source-single-value", "2"}, {"result-target-index-attr", "chosen"}}, {});
    ASSERT_EQ(paragraphs(*view), std::vector<std::string>{"high"});
    ASSERT_EQ(click(*view, paragraphY(*view, 0)), "");
    EXPECT_EQ(m_receiver->results, std::vector<std::string>{"index=2 list-id=-1 text=high"});
    EXPECT_EQ(m_target->getAttrInt(CString("chosen"), -1), 2);
}

// A result target or receiver named but missing drops the choice with a
// log line.
TEST_F(TextViewPopupList, MissingTargetsAreLogged)
{
    CProbeTextView* view = buildList({{"result-target", "ui.nowhere"}});
    ASSERT_EQ(click(*view, paragraphY(*view, 1)), "");
    EXPECT_TRUE(log->contains("Result target not found: 'ui.nowhere'; the choice is dropped // ui.root.text"));
    TearDown();
    SetUp();
    ASSERT_EQ(firstLine(m_target->setAttrString(CString("opener"), CString("ui.gone"), true)), "");
    view = buildList({});
    ASSERT_EQ(click(*view, paragraphY(*view, 1)), "");
    EXPECT_TRUE(log->contains("Result receiver not found: 'ui.gone'; the choice is dropped // ui.root.text"));
    EXPECT_TRUE(m_receiver->results.empty());
}

// Text views that forward results to each other stop at the second round.
TEST_F(TextViewPopupList, AForwardingCycleOfTextViewsStops)
{
    CProbeTextView* view = buildList({});
    CObject* root = m_root->findObject(CString("ui.root"));
    ASSERT_EQ(buildCodeNode(*root, textNode("ui:textview", "a", {{"popup-result-target", "ui.root.b"}})), nullptr);
    ASSERT_EQ(buildCodeNode(*root, textNode("ui:textview", "b", {{"popup-result-target", "ui.root.a"}})), nullptr);
    ASSERT_EQ(firstLine(m_target->setAttrString(CString("opener"), CString("ui.root.a"), true)), "");
    ASSERT_EQ(click(*view, paragraphY(*view, 1)), "");
    EXPECT_TRUE(log->contains("Infinite loop caused by popup-result-target // ui.root.a"));
}

} // namespace
} // namespace zul::test

#endif
