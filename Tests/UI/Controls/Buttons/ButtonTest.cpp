/*
 * Builds a CButton under the root view, drives it with mouse messages, attributes or its activity
 * parameter, and checks its states, its fields and the pixels it draws. Child commands record the
 * mouse events that the button runs, in order. Tests that go through several set-ups call TearDown
 * and SetUp themselves before each one, which pairs with the calls the test framework makes around
 * the test, so every button starts in a new tree.
 */
#include "ButtonsTestSupport.h"

#include "UI/Controls/Buttons/CButton.h"
#include "UI/Params/CUIParam.h"

namespace zul::buttons_test {

namespace {

const char* const kMouseEvents[] = {"mouse-press",     "mouse-release",  "mouse-cancel", "mouse-press-r",
                                    "mouse-release-r", "mouse-cancel-r", "mouse-enter",  "mouse-exit"};

class ButtonTest : public ControlsViewTest {
protected:
    // A button at (10, 10), 40 x 20, whose every mouse event is recorded by
    // its name.
    CButton* buildButton(Attrs more = {}, std::vector<CodeNode> children = {})
    {
        // The button covers x 10 to 49 and y 10 to 29; the pixel checks of the picture test depend
        // on these numbers.
        Attrs attrs{{"placement", "overlay"},      {"alignment-h", "left"}, {"alignment-v", "top"},
                    {"outer-border", "L10 T10"},   {"width", "40"},         {"height", "20"},
                    {"image-set", "shared::nine"}, {"has-borders", "1"}};
        // Additions come after the base attributes, and a later value replaces an earlier one of
        // the same name: the picture test swaps the image set this way. The recorders likewise
        // follow the children passed in, so a command of the test runs before the event it hangs
        // on is recorded.
        attrs.insert(attrs.end(), more.begin(), more.end());
        for (const char* event : kMouseEvents)
            children.push_back(recordOn(event, event));
        // A fatal assertion cannot be used in a function that returns a value, so callers check
        // the result for null.
        EXPECT_EQ(buildRoot({node("ui:button-base", "button", attrs, children)}), "");
        return dynamic_cast<CButton*>(view("ui.root.button"));
    }
    static bool has(CButton* button, const char* state) { return button->isStateActive(CString(state)); }
    static int intAttr(CObject* object, const char* name) { return object->getAttrInt(CString(name), -99); }
};

// A UI parameter child of the button, bound to its own attributes.
CodeNode simpleParam(const char* name, const char* value)
{
    // The range reaches down to -1 so that a negative half can be set and its rounding seen.
    return node("ui:ui-param", name,
                {{"is-simple-attr", "1"},
                 {"simple-min-value", "-1"},
                 {"simple-max-value", "1"},
                 {"simple-def-value", "0"},
                 {"shared-attribute-value", value}});
}

} // namespace

// What each mouse message runs and which looks follow; a right-button
// message counts only where right clicks are allowed.
TEST_F(ButtonTest, MouseMessagesRunTheirCommandsAndMoveTheLooks)
{
    // "pushed" is the look and "pressed" the held button. Leaving while held drops only the look,
    // and coming back restores it; a release or a cancel ends both. In the row with the cancelling
    // command, "mouse-cancel" is recorded first, because that command runs inside the press and
    // ahead of the press recorder.
    struct Row {
        const char* what;
        Attrs attrs;
        std::vector<CodeNode> children;
        std::vector<const char*> messages;
        std::vector<std::string> recorded;
        bool hover, pushed, pressed;
    } rows[] = {
        {"press", {}, {}, {"mouse-press"}, {"mouse-press"}, false, true, true},
        {"click", {}, {}, {"mouse-press", "mouse-release"}, {"mouse-press", "mouse-release"}, false, false, false},
        {"a press its commands cancel",
         {},
         {node("ui:view-command", "cancel",
               {{"on-event", "mouse-press"}, {"run-event", "mouse-cancel"}, {"run-event-target", "."}})},
         {"mouse-press"},
         {"mouse-cancel", "mouse-press"},
         false,
         false,
         false},
        {"right press not allowed", {}, {}, {"mouse-press-r", "mouse-release-r"}, {}, false, false, false},
        {"right press allowed",
         {{"is-right-click-allowed", "1"}},
         {},
         {"mouse-press-r"},
         {"mouse-press-r"},
         false,
         true,
         true},
        {"leave while pressed",
         {},
         {},
         {"mouse-enter", "mouse-press", "mouse-exit"},
         {"mouse-enter", "mouse-press", "mouse-exit"},
         false,
         false,
         true},
        {"leave and come back",
         {},
         {},
         {"mouse-enter", "mouse-press", "mouse-exit", "mouse-enter"},
         {"mouse-enter", "mouse-press", "mouse-exit", "mouse-enter"},
         true,
         true,
         true},
        {"release outside",
         {},
         {},
         {"mouse-enter", "mouse-press", "mouse-exit", "mouse-cancel"},
         {"mouse-enter", "mouse-press", "mouse-exit", "mouse-cancel"},
         false,
         false,
         false},
        {"disabled enter and exit", {{"is-disabled", "1"}}, {}, {"mouse-enter"}, {}, false, false, false},
        {"disabled exit", {{"is-disabled", "1"}}, {}, {"mouse-exit"}, {}, false, false, false},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        CButton* button = buildButton(row.attrs, row.children);
        ASSERT_NE(button, nullptr);
        // Only events from the messages below may count, not anything recorded while the tree was
        // built.
        clearRecorded();
        for (const char* message : row.messages)
            ASSERT_EQ(linesOf(mouse(*button, message)), std::vector<std::string>{}) << message;
        EXPECT_EQ(recorded(), row.recorded);
        EXPECT_EQ(has(button, "hover"), row.hover);
        EXPECT_EQ(has(button, "pushed"), row.pushed);
        EXPECT_EQ(button->pressed, row.pressed);
    }
}

// The pushed look hides the shadow; so does the active flag, except on a
// check box.
TEST_F(ButtonTest, TheShadowHidesWhilePushedAndWhileActiveUnlessACheckBox)
{
    // Both turns expect the same while the mouse is down and after it is released; they differ
    // only once the flag is set.
    for (bool isCheckbox : {false, true}) {
        SCOPED_TRACE(isCheckbox);
        TearDown();
        SetUp();
        CButton* button = buildButton({{"is-checkbox", isCheckbox ? "1" : "0"}});
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(linesOf(mouse(*button, "mouse-press")), std::vector<std::string>{});
        EXPECT_EQ(intAttr(button, "is-shadow-hidden"), 1);
        ASSERT_EQ(linesOf(mouse(*button, "mouse-release")), std::vector<std::string>{});
        // The shadow is back because the release ended the pushed look and the flag has not been
        // set yet.
        EXPECT_EQ(intAttr(button, "is-shadow-hidden"), 0);
        ASSERT_EQ(button->setAttrInt(CString("is-active"), 1, true), nullptr);
        EXPECT_EQ(intAttr(button, "is-shadow-hidden"), isCheckbox ? 0 : 1);
    }
}

// "active" shows while the flag differs from "is-inverse"; setting the
// flag it already has changes nothing.
TEST_F(ButtonTest, TheActiveLookFollowsTheFlagOrItsInverse)
{
    for (bool isInverse : {false, true}) {
        SCOPED_TRACE(isInverse);
        TearDown();
        SetUp();
        CButton* button = buildButton({{"is-inverse", isInverse ? "1" : "0"}});
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->setAttrInt(CString("is-active"), 1, true), nullptr);
        EXPECT_EQ(has(button, "active"), !isInverse);
        ASSERT_EQ(button->setAttrInt(CString("is-active"), 0, true), nullptr);
        EXPECT_EQ(has(button, "active"), isInverse);
        // Taking the state away by hand makes a needless update visible. With the inverse on, a
        // flag of 0 shows "active"; if setting 0 again ran the update, the state would return and
        // the last check would fail.
        ASSERT_EQ(button->unsetState(CString("active"), true), nullptr);
        ASSERT_EQ(button->setAttrInt(CString("is-active"), 0, true), nullptr);
        EXPECT_FALSE(has(button, "active"));
    }
}

// "is-temp-pushed" sets and clears its state only when it changes.
TEST_F(ButtonTest, TempPushedFollowsItsAttribute)
{
    CButton* button = buildButton();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->setAttrInt(CString("is-temp-pushed"), 1, true), nullptr);
    EXPECT_TRUE(has(button, "temp-pushed"));
    // The state is cleared behind the attribute's back, so it would reappear if setting the same
    // value did any work.
    ASSERT_EQ(button->unsetState(CString("temp-pushed"), true), nullptr);
    ASSERT_EQ(button->setAttrInt(CString("is-temp-pushed"), 1, true), nullptr);
    EXPECT_FALSE(has(button, "temp-pushed")) << "unchanged: nothing set";
    // The text "no" reads as off, which is a real change from 1 and so reaches the field.
    ASSERT_EQ(button->setAttrString(CString("is-temp-pushed"), CString("no"), true), nullptr);
    EXPECT_FALSE(button->tempPushed);
}

// The activity parameter's value rounds half away from zero; following it
// writes nothing back.
TEST_F(ButtonTest, TheActivityParameterRoundsHalfAwayFromZero)
{
    CButton* button = buildButton({}, {simpleParam("ui-param-activity", "0")});
    ASSERT_NE(button, nullptr);
    auto* param = dynamic_cast<CUIParam*>(button->findChild(CString("ui-param-activity")));
    ASSERT_NE(param, nullptr);
    ASSERT_TRUE(button->isUIParamsActive());
    // 0.5 rounds to 1 and -0.5 to -1, and any value other than 0 counts as active; 0.49 rounds to
    // 0. The values alternate, so each step has to change the flag. A write back would show as
    // four decimals, such as "1.0000", in place of the text that was set.
    for (const auto& [value, isActive] :
         std::vector<std::pair<const char*, bool>>{{"0.5", true}, {"0.49", false}, {"-0.5", true}, {"0", false}}) {
        ASSERT_EQ(param->setAttrString(CString("shared-attribute-value"), CString(value), true), nullptr);
        EXPECT_EQ(button->active, isActive) << value;
        EXPECT_EQ(has(button, "active"), isActive) << value;
        EXPECT_EQ(textOf(param->valueText()), value) << "not written back";
    }
    // Set from a command, the flag is written to the parameter.
    ASSERT_EQ(button->setAttrInt(CString("is-active"), 1, true), nullptr);
    // The loop ended with the flag off, so setting it to 1 is a change and gets written.
    EXPECT_EQ(textOf(param->valueText()), "1.0000");
}

// A button disabled while the pointer is over it drops its hover look, and
// a disabled button ignores the pointer.
TEST_F(ButtonTest, ABUttonDisabledUnderThePointerDropsItsHover)
{
    CButton* button = buildButton();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(linesOf(mouse(*button, "mouse-enter")), std::vector<std::string>{});
    ASSERT_TRUE(has(button, "hover"));
    ASSERT_EQ(button->setAttrInt(CString("is-disabled"), 1, true), nullptr);
    EXPECT_TRUE(button->isDisabled());
    EXPECT_FALSE(has(button, "hover"));
    // The message is still accepted without an error; it just has no effect on the look.
    ASSERT_EQ(linesOf(mouse(*button, "mouse-enter")), std::vector<std::string>{});
    EXPECT_FALSE(has(button, "hover"));
    ASSERT_EQ(button->setAttrInt(CString("is-disabled"), 0, true), nullptr);
    EXPECT_FALSE(button->isDisabled());
}

// In picture mode the button draws its one image by its alignment words,
// cut to its own rectangle. The button stands at x = 10.
TEST_F(ButtonTest, PictureModeDrawsOneImageByItsAlignment)
{
    // Image 6 is 10 wide in a button of 40, which leaves 30 to share out: 0 at the left, 15 at the
    // centre, 30 at the right. The words are matched by case, so "Center" is not known and falls
    // back to the left, as an absent attribute does.
    struct Row {
        Attrs attrs;
        int x;
    } rows[] = {
        {{}, 10},
        {{{"pic-alignment-h", "left"}}, 10},
        {{{"pic-alignment-h", "Center"}}, 10},
        {{{"pic-alignment-h", "center"}}, 10 + 15},
        {{{"pic-alignment-h", "right"}}, 10 + 30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.attrs.empty() ? "absent" : row.attrs[0].second);
        TearDown();
        SetUp();
        Attrs attrs{{"is-picture", "1"}, {"image-set-index", "6"}};
        attrs.insert(attrs.end(), row.attrs.begin(), row.attrs.end());
        CButton* button = buildButton(attrs);
        ASSERT_NE(button, nullptr);
        render();
        // The position is read after render(), since it is drawing that brings it up to date.
        EXPECT_EQ(button->picturePosition.x, row.x);
        EXPECT_EQ(red(row.x, 10), nineShade(6));
        // The far corner of the image: it starts at y = 10 and is 8 high, so row 17 is its last
        // and row 18 is already bare.
        EXPECT_EQ(red(row.x + 9, 17), nineShade(6));
        EXPECT_EQ(red(row.x, 18), 0) << "one image, no frame";
    }
    // The image drawn follows "image-set-index" at the next drawing.
    auto* button = dynamic_cast<CButton*>(view("ui.root.button"));
    ASSERT_NE(button, nullptr);
    // This is still the button of the last row, aligned to the right. Image 7 is 4 wide, so it
    // starts 36 in from the button's left edge.
    ASSERT_EQ(button->setAttrInt(CString("image-set-index"), 7, true), nullptr);
    render();
    EXPECT_EQ(button->picturePosition.x, 10 + 36);
    EXPECT_EQ(red(10 + 36, 10), nineShade(7));
    // An image wider than the button is cut at the button's edge.
    TearDown();
    SetUp();
    // The image set has to be added after SetUp, which starts a new tree, and before the button
    // that names it is built.
    addImageSet("wide", {{0, 60, 8, 90}});
    button = buildButton({{"is-picture", "1"}, {"image-set", "shared::wide"}});
    ASSERT_NE(button, nullptr);
    render();
    // x = 49 is the button's last column and still shows the image; x = 50 lies outside and stays
    // empty, though the image would reach further.
    EXPECT_EQ(red(49, 10), 90);
    EXPECT_EQ(red(50, 10), 0);
}

} // namespace zul::buttons_test
