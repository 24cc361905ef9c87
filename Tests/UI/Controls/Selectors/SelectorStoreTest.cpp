#include "SelectorsTestSupport.h"

#include "Core/CLocalData.h"
#include "Support/AppDataFolder.h"
#include "UI/Controls/Selectors/CSelectorScale.h"

#include <memory>

namespace zul::selectors_test {

namespace {

using Texts = std::vector<std::string>;

// A local-data item "<item>" behind the shared attribute "ui.root.store"
// (attribute "stored", default "none"), in a temporary application-data
// folder.
class SelectorStoreTest : public SelectorTest {
protected:
    void SetUp() override
    {
        m_folder = std::make_unique<test::AppDataFolder>("zul-selectors-");
        SelectorTest::SetUp();
    }
    void TearDown() override
    {
        SelectorTest::TearDown();
        m_folder.reset();
    }
    static CodeNode store(const char* name, const char* item)
    {
        return node("core:shared-attribute", name,
                    {{"is-global", "false"}, {"attribute", "stored"}, {"data-name", item}, {"def-value", "none"}});
    }
    // The selector "sel" of tag with titles, showing through showAttr what
    // the store holds.
    CSelector* buildStored(const char* tag, const char* showAttr, Texts texts, Attrs more = {})
    {
        more.emplace_back("shared-attribute", "^store");
        more.emplace_back(showAttr, "{*/ui.root.store stored}");
        buildWith({store("store", "test-item"), selectorNode(tag, "sel", more)});
        CSelector* sel = selector("sel");
        EXPECT_NE(sel, nullptr);
        if (sel && !texts.empty()) {
            EXPECT_EQ(linesOf(setTitles(texts)), Texts{});
        }
        return sel;
    }
    static std::string stored()
    {
        return textOf(CLocalData::instance().readStringItem(CString("test-item"), CString("absent")));
    }
    // Marks the item without telling the selectors (nothing is pumped), so
    // that a later write shows.
    static void mark()
    {
        ASSERT_TRUE(CLocalData::instance().writeStringItem(CString("test-item"), CString("mark"), nullptr));
    }

private:
    std::unique_ptr<test::AppDataFolder> m_folder;
};

} // namespace

// The shared-attribute selector stores index + increment and shows value -
// increment; a click on the active button stores nothing.
TEST_F(SelectorStoreTest, TheSharedAttributeSelectorStoresTheIndexPlusItsIncrement)
{
    struct Row {
        const char* incr;
        const char* value;
        int shown;
        int clicked;
        std::string stores;
    } rows[] = {
        {"-1", "-1", 0, 1, "0"},   {"-1", "2", 3, 0, "-1"}, {"-1", "7", -1, 3, "2"},
        {"-1", "abc", 1, 0, "-1"}, {"0", "0", 0, 1, "1"},   {"0", "-2147483648", -1, 2, "2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.incr) + " " + row.value);
        TearDown();
        SetUp();
        CSelector* sel = buildStored("ui:selector-shared-attr", "value", {"1X", "2X", "4X", "8X"},
                                     {{"value-incr", row.incr}, {"separator-char", ""}});
        ASSERT_EQ(sel->setAttrString(CString("value"), CString(row.value), true), nullptr);
        EXPECT_EQ(sel->activeButton, row.shown);
        clickButton(*sel, row.clicked);
        EXPECT_EQ(stored(), row.stores);
        mark();
        clickButton(*sel, row.clicked);
        EXPECT_EQ(stored(), "mark") << "the active button again stores nothing";
    }
}

// Percentages of titles; long digit strings saturate instead of
// overflowing.
TEST_F(SelectorStoreTest, TitlesReadAsPercentages)
{
    struct Row {
        const char* title;
        double percentage;
    } rows[] = {
        {"80%", 80}, {"125%", 125}, {"12,5%", 12.5}, {"12.5", 12.5}, {"-5%", -5}, {"1.2.5%", 0},
        {"x%", 0},   {"", 0},       {"%", 0},        {"5-%", 0},     {"1%2", 12}, {"%1%0%0%", 100},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CSelectorScale::percentageOf(CString(row.title)), row.percentage) << row.title;
    EXPECT_GT(CSelectorScale::percentageOf(CString("99999999999999999999999999999%")), 1e18);
    EXPECT_EQ(CSelectorScale::percentageOf(CString("1.00000000000000000000000000001%")), 1.0);
}

// The scale selector shows the button nearest to "scale" and stores the
// clicked percentage as a factor with four decimals; a factor the start-up
// would refuse is not stored.
TEST_F(SelectorStoreTest, TheScaleSelectorStoresTheFactorOfTheClickedPercentage)
{
    struct Show {
        const char* scale;
        int shown;
    } shows[] = {{"1.1", 1}, {"1.125", 1}, {"0", 0}, {"1.25", 2}, {"2000", -1}, {"-5000", -1}};
    CSelector* sel = buildStored("ui:selector-scale", "scale", {"80%", "100%", "125%"}, {{"separator-char", ""}});
    for (const Show& show : shows) {
        ASSERT_EQ(sel->setAttrString(CString("scale"), CString(show.scale), true), nullptr);
        EXPECT_EQ(sel->activeButton, show.shown) << show.scale;
    }
    struct Click {
        int button;
        std::string stores;
    } clicks[] = {{2, "1.2500"}, {0, "0.8000"}, {1, "1.0000"}};
    for (const Click& click : clicks) {
        clickButton(*sel, click.button);
        EXPECT_EQ(stored(), click.stores);
    }
    struct Title {
        Texts titles;
        std::string stores;
    } titles[] = {{{"12,5%", "x%"}, "0.1250"}, {{"x%", "12,5%"}, "mark"}, {{"900%", "x%"}, "mark"}};
    for (const Title& title : titles) {
        ASSERT_EQ(linesOf(setTitles(title.titles)), Texts{});
        ASSERT_EQ(sel->setAttrInt(CString("active-button"), 1, true), nullptr);
        mark();
        clickButton(*sel, 0);
        EXPECT_EQ(stored(), title.stores) << title.titles[0];
    }
}

// An absent "scale" shows the smallest percentage; an empty row none.
TEST_F(SelectorStoreTest, WithoutAScaleTheSmallestPercentageIsShown)
{
    buildWith({selectorNode("ui:selector-scale", "sel", {{"separator-char", ""}}),
               selectorNode("ui:selector-scale", "empty", {{"button-title-list", ""}})});
    CSelector* sel = selector("sel");
    ASSERT_EQ(linesOf(setTitles({"100%", "80%", "125%"})), Texts{});
    ASSERT_EQ(linesOf(sel->runEvent(CString("rebuild-buttons"))), Texts{});
    CAttrValue none;
    ASSERT_EQ(dynamic_cast<CSelectorScale*>(sel)->attrScale(none), nullptr);
    EXPECT_EQ(sel->activeButton, 1);
    EXPECT_EQ(selector("empty")->getAttrInt(CString("active-button"), 0), -1);
}

// A click stores through the application data; a second editor's selector
// over the same item follows once the notification is delivered, and one
// built later starts with the choice.
TEST_F(SelectorStoreTest, AChoiceReachesEveryEditorThroughTheApplicationData)
{
    const Attrs shown{{"separator-char", ""},
                      {"shared-attribute", "^store"},
                      {"scale", "{*/ui.root.store stored}"},
                      {"button-title-list", "/ui.scales"}};
    ASSERT_NE(views_test::addObject(*m_ui, "ui:value-list-manual", "scales"), nullptr);
    buildWith({store("store", "ui-scale-test"), selectorNode("ui:selector-scale", "sel", shown)});
    auto* scales = dynamic_cast<CValueList*>(m_ui->findObject(CString("ui.scales")));
    CStringList items;
    for (const char* title : {"80%", "100%", "125%"})
        items.add(CString(title));
    ASSERT_EQ(linesOf(scales->setItems(items)), Texts{});
    ASSERT_EQ(
        buildUnder("ui", node("ui:view", "editor2", {{"is-root-view", "true"}},
                              {store("store", "ui-scale-test"), selectorNode("ui:selector-scale", "sel", shown)})),
        "");
    auto* first = selector("sel");
    auto* second = dynamic_cast<CSelector*>(view("ui.editor2.sel"));
    ASSERT_TRUE(first && second);
    // Nothing stored yet: "none" is no number, so 80% shows.
    EXPECT_EQ(second->activeButton, 0);
    clickButton(*first, 2);
    EXPECT_EQ(textOf(CLocalData::instance().readStringItem(CString("ui-scale-test"), CString())), "1.2500");
    pump();
    EXPECT_EQ(second->activeButton, 2);
    EXPECT_EQ(first->activeButton, 2);
    ASSERT_EQ(
        buildUnder("ui", node("ui:view", "editor3", {{"is-root-view", "true"}},
                              {store("store", "ui-scale-test"), selectorNode("ui:selector-scale", "sel", shown)})),
        "");
    EXPECT_EQ(dynamic_cast<CSelector*>(view("ui.editor3.sel"))->activeButton, 2);
}

} // namespace zul::selectors_test
