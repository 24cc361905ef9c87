// The readout: the value text or "default-value", the disabled state, a
// committed edit as one undo step, and the controller it may drive.
#include "ValueGestureSupport.h"

#include "Core/CAttrMap.h"
#include "Support/LogLines.h"
#include "UI/Controls/Values/CReadOut.h"
#include "UI/Controls/Values/CUIParamController.h"
#include "UI/Text/CTextParagraph.h"
#include "UI/Text/CTextWrapper.h"

namespace zul::controls_test {

namespace {

using Lines = std::vector<std::string>;

class ReadOuts : public ValueControlsTest {
protected:
    void SetUp() override
    {
        ValueControlsTest::SetUp();
        addCodeTemplate(*m_ui, "param", "ui:ui-param", node("ui:ui-param", "ui-param", {{"element", "0"}}));
        addCodeTemplate(*m_ui, "controller", "ui:ui-param-controller",
                        node("ui:ui-param-controller", "ui-param-controller", {{"update-fps", "0"}}));
        bridge = addBridge("p", 2);
        ASSERT_NE(bridge, nullptr);
        bridge->setValues(0, {0.25, 0.75});
    }
    // A readout "ui.root.r" on the bridge "p" with the attributes.
    CReadOut* make(Attrs more = {})
    {
        Attrs attrs{{"bridge", "ui.p"},     {"ui-param-tag", "param"}, {"ui-param-controller-tag", "controller"},
                    {"default-value", "?"}, {"width", "100"},          {"height", "20"}};
        attrs.insert(attrs.end(), more.begin(), more.end());
        EXPECT_EQ(buildRoot({node("ui:readout", "r", std::move(attrs)), node("test:event-recorder", "recorder", {})}),
                  "");
        auto* made = dynamic_cast<CReadOut*>(m_root->findObject(CString("ui.root.r")));
        if (made) {
            recorder = m_root->findObject(CString("ui.root.recorder"));
            recorder->listenObject(made->fullName(), CString("text-changed"), CString("record"));
        }
        bridge->take();
        return made;
    }
    // The user's text in the view, then the commit.
    CError* type(CReadOut& readout, std::vector<const char*> paragraphs)
    {
        readout.wrapper->clear();
        for (const char* paragraph : paragraphs)
            readout.wrapper->addParagraph(CString(paragraph));
        return readout.commitText();
    }
    static std::string title(CReadOut& readout) { return test::text(readout.getAttrStringCopy(CString("title"))); }
    size_t textChanges() const { return dynamic_cast<views_test::CEventRecorder*>(recorder)->events.size(); }

    CValueTestBridge* bridge = nullptr;
    CObject* recorder = nullptr;
};

} // namespace

// The element's text; element -1 or an inactive parameter disable the view
// and show "default-value"; a later element switches at once.
TEST_F(ReadOuts, ShowsTheElementsTextOrTheDefault)
{
    CReadOut* readout = make();
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(title(*readout), "0.25");
    EXPECT_FALSE(readout->isDisabled());
    ASSERT_EQ(readout->setAttrString(CString("element"), CString("1"), true), nullptr);
    EXPECT_EQ(title(*readout), "0.75");
    ASSERT_EQ(readout->setAttrString(CString("element"), CString("-1"), true), nullptr);
    EXPECT_EQ(title(*readout), "?");
    EXPECT_TRUE(readout->isDisabled());
    ASSERT_EQ(type(*readout, {"0.5"}), nullptr);
    EXPECT_EQ(bridge->take(), Lines{}) << "no element, no change";
}

TEST_F(ReadOuts, AnInactiveParameterDisablesUntilItComes)
{
    bridge->active = false;
    CReadOut* readout = make();
    ASSERT_NE(readout, nullptr);
    EXPECT_TRUE(readout->isDisabled());
    EXPECT_EQ(title(*readout), "?");
    bridge->active = true;
    ASSERT_EQ(bridge->notify(0, 0), nullptr);
    EXPECT_FALSE(readout->isDisabled());
    EXPECT_EQ(title(*readout), "0.25");
}

// What a commit does with the typed text, from the first paragraph alone,
// trimmed: one step when it differs (letter case too), none when it equals
// the value's text or holds blanks only; "text-changed" every time.
TEST_F(ReadOuts, ACommitIsOneUndoStepWhenTheTextDiffers)
{
    struct Case {
        const char* what;
        std::vector<const char*> typed;
        Lines journal;
        const char* title;
    };
    const Case cases[] = {
        {"a new value", {"0.5"}, {"begin m0 k-1 g", "text 0:0=0.5", "commit"}, "0.50"},
        {"the value's own text with blanks", {"  0.25\t\r\n"}, {}, "0.25"},
        {"only blanks", {"   "}, {}, "0.25"},
        {"only the first paragraph", {" 0.6 ", "0.9"}, {"begin m0 k-1 g", "text 0:0=0.6", "commit"}, "0.60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CReadOut* readout = make();
        ASSERT_NE(readout, nullptr);
        ASSERT_EQ(type(*readout, c.typed), nullptr);
        EXPECT_EQ(bridge->take(), c.journal);
        EXPECT_EQ(title(*readout), c.title);
        EXPECT_EQ(textChanges(), 1u);
        TearDown();
        SetUp();
    }
}

TEST_F(ReadOuts, ALetterCaseChangeIsAChange)
{
    bridge->texts[0] = "Kick";
    CReadOut* readout = make();
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(title(*readout), "Kick");
    ASSERT_EQ(type(*readout, {"kick"}), nullptr);
    EXPECT_EQ(bridge->take(), (Lines{"begin m0 k-1 g", "text 0:0=kick", "commit"}));
}

// Without a bridge the readout is a plain text that keeps what was typed.
TEST_F(ReadOuts, WithoutAParameterTheTypedTextStays)
{
    ASSERT_EQ(buildRoot({node("ui:readout", "r", {{"default-value", "?"}})}), "");
    auto* readout = dynamic_cast<CReadOut*>(m_root->findObject(CString("ui.root.r")));
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->boundParam, nullptr);
    EXPECT_EQ(readout->childCount(), 0);
    ASSERT_EQ(type(*readout, {"  Lead vocal "}), nullptr);
    EXPECT_EQ(title(*readout), "Lead vocal");
    EXPECT_FALSE(readout->isDisabled());
}

TEST_F(ReadOuts, AMissingParameterTemplateFailsInit)
{
    EXPECT_EQ(buildRoot({node("ui:readout", "r", {{"bridge", "ui.p"}, {"ui-param-tag", "nothing"}})}),
              "Run-time template 'nothing' does not exist.");
}

// With a controller a drag and a wheel notch edit the shown element; a
// missing controller template is only logged.
TEST_F(ReadOuts, TheControllerTakesDragsAndWheelSteps)
{
    CReadOut* readout = make({{"needs-ui-param-controller", "true"}, {"element", "1"}});
    ASSERT_NE(readout, nullptr);
    ASSERT_NE(readout->controller, nullptr);
    CAttrMap press;
    ASSERT_EQ(readout->runEvent(CString("mouse-press"), press), nullptr);
    setPointer(100, 98);
    CAttrMap move;
    ASSERT_EQ(readout->runEvent(CString("mouse-move"), move), nullptr);
    CAttrMap release;
    ASSERT_EQ(readout->runEvent(CString("mouse-release"), release), nullptr);
    CAttrMap wheel;
    wheel.findOrInsert("delta")->setDouble(-1);
    ASSERT_EQ(readout->runEvent(CString("mouse-wheel"), wheel), nullptr);
    EXPECT_EQ(bridge->take(), (Lines{"begin m0 k-1 g", "0:1=0.85", "commit", "begin m1 k1 g", "0:1=0.65", "commit"}));
    EXPECT_EQ(title(*readout), "0.65");
    TearDown();
    SetUp();
    CReadOut* plain = make({{"needs-ui-param-controller", "true"}, {"ui-param-controller-tag", "none"}});
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->controller, nullptr);
    EXPECT_TRUE(logged("Run-time template 'none' does not exist."));
}

} // namespace zul::controls_test
