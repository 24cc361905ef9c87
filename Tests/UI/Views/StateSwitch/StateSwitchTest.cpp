#include "Platform/CWindowSystem.h"
#include "StateSwitchTestSupport.h"

#include <cmath>

namespace zul::stateswitch_test {

// Each text as the only condition of a switch whose default bridge is "b"
// (or none): the entry it gives, written back, or the error it raises (all
// seven of the grammar's, then the bridge look-up's two).
TEST_F(StateSwitchTest, TheIfGrammar)
{
    struct Row {
        const char* text;
        const char* defaultBridge;
        const char* parsed; // or the part of the error line
    };
    const Row rows[] = {
        {"a=1||b=2", "b", "a[0]=1|b[0]=2"},
        {"a=1|", "b", "a[0]=1"},
        {"a==1", "b", "a[0]=1"},
        {"a=1=2", "b", "Invalid 'if' attribute syntax."},
        {"=5", "b", "b[0]=5"},
        {"a=", "b", "Invalid integer value 'a'"},
        {"a=", "", "Default bridge name is not set."},
        {"a[2]!=3 4", "b", "a[2]!=3 4"},
        {"a![2]=3", "b", "a![2]=3"},
        {"a[x]=1", "b", "a[0]=1"},
        {"a[1]z=1", "b", "a[1]=1"},
        {"a=!1 !2", "b", "The '!' sign is only allowed before the list of values: '1 !2'"},
        {"a=0x10 #10 -3", "b", "a[0]=16 16 -3"},
        {"a!=!1&b=0X1f", "b", "a[0]!=1&b[0]=31"},
        {"||", "b", "The condition group list cannot be empty: '||'"},
        {"a=1|&&", "b", "The condition list cannot be empty: '&&'"},
        {"a=!", "b", "The value list cannot be empty: 'a=!'"},
        {"a=99999999999", "b", "Invalid integer value '99999999999'"},
        {"nothing=1", "b", "Unable to find object 'nothing'"},
        {"ui=1", "b", "Incompatible type of object 'ui'"},
    };
    for (const Row& row : rows) {
        std::string error = buildSwitch({{"bridge", row.defaultBridge}}, {{{"if", row.text}}});
        if (error.empty()) {
            ASSERT_EQ(m_switch->entries().count(), 1) << row.text;
            EXPECT_EQ(describe(*m_switch->entries()[0]), row.parsed) << row.text;
        } else {
            EXPECT_NE(error.find(row.parsed), std::string::npos) << row.text << ": " << error;
        }
        if (m_switch)
            m_switch->destroyTree();
    }
}

TEST_F(StateSwitchTest, ValuesRoundHalfAwayFromZeroAndSaturate)
{
    ASSERT_EQ(buildSwitch({}, {{{"if", "a=3"}}, {{"if", "a=-3"}}, {{"if", "a=-2"}}, {{"if", "a=2147483647"}}}), "");
    struct Row {
        double value;
        int holding; // index of the entry that holds
    };
    for (const Row& row : {Row{2.5, 0}, Row{-2.5, 1}, Row{-2.4, 2}, Row{1e300, 3}}) {
        m_a->change(0, row.value);
        for (int i = 0; i < m_switch->entries().count(); ++i)
            EXPECT_EQ(m_switch->checkExpression(*m_switch->entries()[i]), i == row.holding) << row.value << " " << i;
    }
    m_a->change(0, std::nan(""));
    EXPECT_FALSE(m_switch->checkExpression(*m_switch->entries()[0]));
}

// The parameters follow the switch's "element"; an offset adds to it.
TEST_F(StateSwitchTest, TheSwitchsElementAndTheOffsetPickTheValue)
{
    ASSERT_EQ(buildSwitch({{"element", "2"}}, {{{"if", "a[1]=7"}}, {{"if", "a=7"}}}), "");
    m_a->change(3, 7);
    EXPECT_TRUE(m_switch->checkExpression(*m_switch->entries()[0]));
    EXPECT_FALSE(m_switch->checkExpression(*m_switch->entries()[1]));
    ASSERT_EQ(m_switch->setAttrString(CString("element"), CString("3"), true), nullptr);
    EXPECT_FALSE(m_switch->checkExpression(*m_switch->entries()[0]));
    EXPECT_TRUE(m_switch->checkExpression(*m_switch->entries()[1]));
}

TEST_F(StateSwitchTest, HoldingEntriesApplyInOrderAndTheDefaultWhenNoneHolds)
{
    addPlain("panel");
    ASSERT_EQ(
        buildSwitch({{"bridge", "a"}}, {{{"state-target", "ui.panel"}, {"v", "default"}},
                                        {{"if", "1 2"}, {"state-target", "ui.panel"}, {"v", "first"}, {"w", "first"}},
                                        {{"if", "2"}, {"state-target", "ui.panel"}, {"v", "second"}},
                                        {{"if", "3"}, {"v", "nowhere"}}}),
        "");
    EXPECT_EQ(attr("ui.panel", "v"), "default");
    m_a->change(0, 1);
    EXPECT_EQ(attr("ui.panel", "v"), "first");
    m_a->change(0, 2);
    EXPECT_EQ(attr("ui.panel", "v"), "second");
    EXPECT_EQ(attr("ui.panel", "w"), "first");
    m_a->change(0, 3);
    EXPECT_EQ(attr("ui.panel", "v"), "second"); // nothing undone, nothing set
    m_a->change(0, 7);
    EXPECT_EQ(attr("ui.panel", "v"), "default");
}

// A bridge named by a path from the switch is the same bridge as by its full
// name: one parameter, and conditions on it are evaluated, not taken as
// holding for want of a parameter.
TEST_F(StateSwitchTest, RelativeBridgePathsShareTheParameterAndAreEvaluated)
{
    addPlain("panel");
    ASSERT_EQ(m_ui->findObject(CString("^.c")), nullptr);
    ASSERT_EQ(buildSwitch({}, {{{"if", "^.c=1"}, {"state-target", "ui.panel"}, {"v", "one"}},
                               {{"if", "ui.c=2"}, {"state-target", "ui.panel"}, {"v", "two"}}}),
              "");
    EXPECT_EQ(dynamicParams(), 1);
    EXPECT_EQ(textOf(m_switch->entries()[0]->groups[0]->conditions[0]->bridge), "ui.c");
    EXPECT_EQ(attr("ui.panel", "v"), "<none>");
    EXPECT_FALSE(logged("No UIParam"));
    m_c->change(0, 1);
    EXPECT_EQ(attr("ui.panel", "v"), "one");
}

class StateSwitchRebuildTest : public StateSwitchTest {
protected:
    void SetUp() override
    {
        StateSwitchTest::SetUp();
        addPlain("panel", {{"kind", "plain"}});
        addCodeTemplate(*m_ui, "panel-b", "core:object", CodeNode{"core:object", "", {{"kind", "b"}}, {}});
        addCodeTemplate(*m_ui, "panel-c", "core:object", CodeNode{"core:object", "", {{"kind", "c"}}, {}});
    }
    CObject* panel() const { return m_root->findObject(CString("ui.panel")); }
};

// Inside a parameter's notification the rebuild waits for the event bridge,
// then the new target gets the entry's attributes.
TEST_F(StateSwitchRebuildTest, ATargetIsRebuiltFromItsTemplateOutsideTheNotification)
{
    ASSERT_EQ(buildSwitch({{"target", "ui.panel"}, {"bridge", "a"}},
                          {{{"if", "1"}, {"state-tag", "panel-b"}, {"state-target", "ui.panel"}, {"seen", "yes"}}}),
              "");
    CObject* before = panel();
    m_a->change(0, 1);
    EXPECT_EQ(panel(), before);
    EXPECT_EQ(attr("ui.panel", "kind"), "plain");
    CWindowSystem::pumpMessages();
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(attr("ui.panel", "kind"), "b");
    EXPECT_EQ(attr("ui.panel", "seen"), "yes");
    EXPECT_EQ(m_switch->targets()[0], panel());
    EXPECT_EQ(textOf(m_switch->currentStateTag()), "panel-b");
}

// Two holding entries with different tags rebuild once, from the later tag,
// and not again while the same entries hold.
TEST_F(StateSwitchRebuildTest, TwoTagsRebuildOncePerApplication)
{
    ASSERT_EQ(buildSwitch({{"target", "ui.panel"}, {"bridge", "a"}},
                          {{{"if", "1"}, {"state-tag", "panel-b"}}, {{"if", "0 1"}, {"state-tag", "panel-c"}}}),
              "");
    EXPECT_EQ(attr("ui.panel", "kind"), "c");
    CObject* rebuilt = panel();
    m_a->change(0, 1);
    CWindowSystem::pumpMessages();
    EXPECT_EQ(panel(), rebuilt);
    EXPECT_EQ(textOf(m_switch->currentStateTag()), "panel-c");
}

TEST_F(StateSwitchRebuildTest, AMissingTemplateKeepsTheTargets)
{
    ASSERT_EQ(buildSwitch({{"target", "ui.panel"}, {"bridge", "a"}}, {{{"if", "1"}, {"state-tag", "panel-z"}}}), "");
    CObject* before = panel();
    m_a->change(0, 1);
    CWindowSystem::pumpMessages();
    EXPECT_EQ(panel(), before);
    EXPECT_EQ(m_switch->targets()[0], before);
    EXPECT_TRUE(m_switch->currentStateTag().isEmpty());
    EXPECT_TRUE(logged("Run-time template 'panel-z' does not exist."));
}

// Targets that nest, in one switch or in two, are each found again when
// they are rebuilt: an outer rebuild takes the inner target with it, and the
// inner one rebuilt later is the one the new outer target holds.
class StateSwitchNestedTargetsTest : public StateSwitchRebuildTest {
protected:
    void SetUp() override
    {
        StateSwitchRebuildTest::SetUp();
        ASSERT_EQ(buildCodeNode(*panel(), CodeNode{"core:object", "inner", {{"kind", "plain"}}, {}}), nullptr);
        // The new inner target is not the first object the rebuild makes, so
        // it does not take the old one's memory.
        addCodeTemplate(*m_ui, "outer-b", "core:object",
                        CodeNode{"core:object",
                                 "",
                                 {{"kind", "b"}},
                                 {CodeNode{"core:object", "first", {{"kind", "b"}}, {}},
                                  CodeNode{"core:object", "inner", {{"kind", "b"}}, {}}}});
    }
};

TEST_F(StateSwitchNestedTargetsTest, OneSwitchRebuildsTheOuterTargetThenTheNewInnerOne)
{
    ASSERT_EQ(buildSwitch({{"target", "ui.panel ui.panel.inner"}, {"bridge", "a"}},
                          {{{"if", "0"}, {"state-tag", "outer-b"}}}),
              "");
    EXPECT_EQ(attr("ui.panel", "kind"), "b");
    EXPECT_EQ(attr("ui.panel.inner", "kind"), "b");
    EXPECT_NE(m_root->findObject(CString("ui.panel.inner.inner")), nullptr) << "the new inner one was rebuilt";
    EXPECT_EQ(m_switch->targets()[1], m_root->findObject(CString("ui.panel.inner")));
    EXPECT_EQ(textOf(m_switch->currentStateTag()), "outer-b");
}

TEST_F(StateSwitchNestedTargetsTest, ASwitchWhoseTargetAnotherSwitchReplacedRebuildsTheNewOne)
{
    CodeNode inner{"ui:state-switch", "inner-sw", {{"target", "ui.panel.inner"}, {"bridge", "a"}}, {}};
    inner.children.push_back(CodeNode{"ui:state-data", "state", {{"if", "1"}, {"state-tag", "panel-c"}}, {}});
    ASSERT_EQ(buildCodeNode(*m_ui, inner), nullptr);
    ASSERT_EQ(buildSwitch({{"target", "ui.panel"}, {"bridge", "a"}}, {{{"if", "0"}, {"state-tag", "outer-b"}}}), "");
    ASSERT_EQ(attr("ui.panel.inner", "kind"), "b");
    m_a->change(0, 1);
    CWindowSystem::pumpMessages();
    EXPECT_EQ(attr("ui.panel.inner", "kind"), "c");
}

TEST_F(StateSwitchRebuildTest, ATargetHoldingTheSwitchIsRefused)
{
    CodeNode holder{"core:object", "holder", {}, {CodeNode{"ui:state-switch", "sw", {{"target", "ui.holder"}}, {}}}};
    holder.children[0].children.push_back(CodeNode{"ui:state-data", "state", {{"state-tag", "panel-b"}}, {}});
    CError* error = buildCodeNode(*m_ui, holder);
    ASSERT_NE(error, nullptr);
    EXPECT_NE(textOf(error->line(0)).find("holds the state switch"), std::string::npos);
    delete error;
    EXPECT_NE(m_root->findObject(CString("ui.holder.sw")), nullptr);
}

} // namespace zul::stateswitch_test
