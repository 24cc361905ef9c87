#include "ButtonsTestSupport.h"

#include "UI/Controls/Buttons/CButtonAB.h"
#include "UI/Params/CUIParam.h"

namespace zul::buttons_test {

namespace {

// The A/B pair of the editor: the A/B button with its labels and its
// parameter (bound to its own attributes), and the copy button "copy"
// beside it, under the plug-in control "ui.plugin-control".
class ButtonABTest : public ControlsViewTest {
protected:
    void SetUp() override
    {
        ControlsViewTest::SetUp();
        control =
            dynamic_cast<CTestPluginControl*>(views_test::addObject(*m_ui, "test:plugin-control", "plugin-control"));
        ASSERT_NE(control, nullptr);
    }
    static CodeNode abNode(bool withParam = true)
    {
        std::vector<CodeNode> children{
            node("ui:view", "labels", {{"placement", "overlay"}},
                 {node("ui:view", "a", {{"placement", "overlay"}}), node("ui:view", "b", {{"placement", "overlay"}})})};
        if (withParam)
            children.push_back(node("ui:ui-param", "ui-param-ab-state",
                                    {{"is-simple-attr", "1"},
                                     {"simple-min-value", "0"},
                                     {"simple-max-value", "1"},
                                     {"shared-attribute-value", "0"}}));
        return node("ui:button-ab", "ab",
                    {{"placement", "overlay"},
                     {"width", "30"},
                     {"height", "20"},
                     {"is-picture", "1"},
                     {"image-set", "shared::nine"},
                     {"copy-button-path", "^copy"}},
                    children);
    }
    static CodeNode copyNode() { return node("ui:button-base", "copy", {{"placement", "overlay"}}); }
    std::string buildPair(bool copyFirst = true, bool withParam = true)
    {
        std::vector<CodeNode> children;
        if (copyFirst)
            children.push_back(copyNode());
        children.push_back(abNode(withParam));
        std::string error = buildRoot(children);
        ab = dynamic_cast<CButtonAB*>(view("ui.root.ab"));
        copy = dynamic_cast<CButton*>(view("ui.root.copy"));
        param = ab ? dynamic_cast<CUIParam*>(ab->findChild(CString("ui-param-ab-state"))) : nullptr;
        return error;
    }
    CError* click()
    {
        if (CError* error = mouse(*ab, "mouse-press"))
            return error;
        return mouse(*ab, "mouse-release");
    }
    // "label a|label b|b-state on the button, on the copy button".
    std::string shown() const
    {
        auto title = [this](const char* path) { return textOf(view(path)->getAttrStringCopy(CString("title"))); };
        auto state = [](CView* v) { return v && v->isStateActive(CString("b-state")) ? "B" : "-"; };
        return title("ui.root.ab.labels.a") + "|" + title("ui.root.ab.labels.b") + "|" + state(ab) + state(copy);
    }
    std::string written() const { return param ? textOf(param->valueText()) : "none"; }

    CTestPluginControl* control = nullptr;
    CButtonAB* ab = nullptr;
    CButton* copy = nullptr;
    CUIParam* param = nullptr;
};

} // namespace

// A new button shows A; a click swaps the instance's states once, writes B
// and marks both buttons; the next returns to A.
TEST_F(ButtonABTest, AClickSwapsOnceAndShowsTheOtherState)
{
    ASSERT_EQ(buildPair(), "");
    ASSERT_NE(param, nullptr);
    EXPECT_EQ(shown(), "[B]A[/B]|B|--");
    ASSERT_EQ(linesOf(click()), std::vector<std::string>{});
    EXPECT_EQ(control->swaps, 1);
    EXPECT_FALSE(ab->isStateA);
    EXPECT_EQ(written(), "1.0000");
    EXPECT_EQ(shown(), "A|[B]B[/B]|BB");
    ASSERT_EQ(linesOf(click()), std::vector<std::string>{});
    EXPECT_EQ(control->swaps, 2);
    EXPECT_EQ(written(), "0.0000");
    EXPECT_EQ(shown(), "[B]A[/B]|B|--");
}

// The parameter moved from elsewhere moves the button, half away from zero,
// without swapping again.
TEST_F(ButtonABTest, TheParameterMovesTheButtonWithoutASwap)
{
    ASSERT_EQ(buildPair(), "");
    for (const auto& [value, stateA] :
         std::vector<std::pair<const char*, bool>>{{"0.5", false}, {"0.49", true}, {"-0.5", false}, {"0", true}}) {
        ASSERT_EQ(param->setAttrString(CString("shared-attribute-value"), CString(value), true), nullptr);
        EXPECT_EQ(ab->isStateA, stateA) << value;
        EXPECT_EQ(shown(), stateA ? "[B]A[/B]|B|--" : "A|[B]B[/B]|BB") << value;
    }
    EXPECT_EQ(control->swaps, 0);
}

// A press that ends outside the button is a cancel and switches nothing;
// while held, the letters move by a pixel.
TEST_F(ButtonABTest, APressEndingOutsideSwitchesNothing)
{
    ASSERT_EQ(buildPair(), "");
    CView* labels = view("ui.root.ab.labels");
    ASSERT_EQ(linesOf(mouse(*ab, "mouse-press")), std::vector<std::string>{});
    EXPECT_EQ(textOf(labels->getAttrStringCopy(CString("inner-border"))), "LT1");
    ASSERT_EQ(linesOf(mouse(*ab, "mouse-exit")), std::vector<std::string>{});
    ASSERT_EQ(linesOf(mouse(*ab, "mouse-cancel")), std::vector<std::string>{});
    EXPECT_EQ(textOf(labels->getAttrStringCopy(CString("inner-border"))), "BR1");
    EXPECT_EQ(control->swaps, 0);
    EXPECT_TRUE(ab->isStateA);
    EXPECT_EQ(written(), "0");
}

// A copy button made after the A/B button takes "b-state" when it is ready.
TEST_F(ButtonABTest, ALateCopyButtonTakesTheStateWhenReady)
{
    ASSERT_EQ(buildPair(false), "");
    ASSERT_EQ(copy, nullptr);
    ASSERT_EQ(linesOf(click()), std::vector<std::string>{});
    ASSERT_EQ(buildUnder("ui.root", copyNode()), "");
    copy = dynamic_cast<CButton*>(view("ui.root.copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ab->copyButton, copy);
    EXPECT_EQ(shown(), "A|[B]B[/B]|BB");
}

// A swap that fails changes nothing: the flag, the parameter and the labels
// still show the state the instance is in, and the button stays pushed.
TEST_F(ButtonABTest, AFailedSwapChangesNothing)
{
    ASSERT_EQ(buildPair(), "");
    control->fail = true;
    ASSERT_EQ(linesOf(mouse(*ab, "mouse-press")), std::vector<std::string>{});
    EXPECT_NE(linesOf(mouse(*ab, "mouse-release")), std::vector<std::string>{});
    EXPECT_TRUE(ab->isStateA);
    EXPECT_EQ(written(), "0");
    EXPECT_EQ(shown(), "[B]A[/B]|B|--");
    EXPECT_TRUE(ab->isStateActive(CString("pushed")));
    control->fail = false;
    ASSERT_EQ(linesOf(click()), std::vector<std::string>{});
    EXPECT_FALSE(ab->isStateA);
    EXPECT_EQ(written(), "1.0000");
}

// Without its parameter the button still swaps and shows the letters; its
// "is-active" is stored without running the button's handler; and without
// the plug-in control it cannot be made at all.
TEST_F(ButtonABTest, WithoutTheParameterTheButtonStillSwaps)
{
    ASSERT_EQ(buildPair(true, false), "");
    EXPECT_FALSE(ab->isDisabled());
    ASSERT_EQ(linesOf(click()), std::vector<std::string>{});
    EXPECT_EQ(control->swaps, 1);
    EXPECT_EQ(shown(), "A|[B]B[/B]|BB");
    ASSERT_EQ(ab->setAttrInt(CString("is-active"), 1, true), nullptr);
    EXPECT_FALSE(ab->active);
    TearDown();
    SetUp();
    control->destroyTree();
    EXPECT_EQ(buildPair(), "Unable to find object 'ui.plugin-control' ('ui.plugin-control')");
}

} // namespace zul::buttons_test
