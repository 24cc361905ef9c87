#include "ViewsTestSupport.h"

#include "UI/Views/CRenderClock.h"
#include "UI/Views/CViewBaseState.h"

#include <cmath>

namespace zul::views_test {

namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;

CodeNode stateNode(const char* stateName, Attrs attrs)
{
    attrs.insert(attrs.begin(), {"state-name", stateName});
    return node("ui:view-state", (std::string("state-") + stateName).c_str(), std::move(attrs));
}

CodeNode readyCommand(Attrs attrs)
{
    attrs.insert(attrs.begin(), {"on-event", "state-ready"});
    return node("ui:view-command", "ready", std::move(attrs));
}

double cosineEase(double from, double to, double t)
{
    return from + (to - from) * (1 - std::cos(kPi * t)) / 2;
}

class StatesTest : public ViewsTest {
protected:
    // A view "v" of the window with its own attributes and children.
    CView* buildView(Attrs attrs, std::vector<CodeNode> children)
    {
        attrs.insert(attrs.begin(), {"placement", "overlay"});
        EXPECT_EQ(build(rootNode({{"width", "200"}, {"height", "100"}}, {node("ui:view", "v", attrs, children)})), "");
        return view("ui.root.v");
    }

    // One render event at clock t.
    void tick(CView* v, double t)
    {
        CRenderClock::set(t);
        ASSERT_EQ(v->runEvent(CString("timer")), nullptr);
    }

    bool listensToRender(CView* v) { return v->eventSubscriptions().find(CString("ui.window")) != nullptr; }

    static std::string attr(CView* v, const char* name) { return textOf(v->getAttrStringCopy(CString(name))); }
};

} // namespace

// Both ways the opacity follows the cosine ease (the view's own duration
// times the way back); a downward morph does not jump to its target. The
// opacity reads its text, which keeps four decimals.
TEST_F(StatesTest, HoverMorphsTheOpacityUpAndBackDownAlongTheCosineEase)
{
    CView* v = buildView({{"width", "100"}, {"height", "50"}, {"opacity", "0.5"}, {"duration", "0.4"}},
                         {stateNode("hover", {{"opacity", "1"}, {"duration", "0.4"}})});
    ASSERT_EQ(v->setState(CString("hover"), false), nullptr);
    EXPECT_TRUE(listensToRender(v));
    for (double t : {0.1, 0.2, 0.3}) {
        tick(v, t);
        EXPECT_NEAR(v->ownOpacity, cosineEase(0.5, 1, t / 0.4), 1e-4) << t;
    }
    tick(v, 0.41);
    EXPECT_EQ(v->ownOpacity, 1.0);
    EXPECT_FALSE(listensToRender(v));
    ASSERT_EQ(v->unsetState(CString("hover"), false), nullptr);
    tick(v, 0.61);
    EXPECT_NEAR(v->ownOpacity, cosineEase(1, 0.5, 0.5), 1e-4);
    tick(v, 0.82);
    EXPECT_EQ(v->ownOpacity, 0.5);
}

TEST_F(StatesTest, TheLaterNameSetsTheValueAndBothDurations)
{
    CView* v = buildView({{"width", "100"}, {"height", "50"}, {"opacity", "0.5"}},
                         {stateNode("a", {{"opacity", "0.2"}, {"duration", "1"}, {"morph-duration", "3"}}),
                          stateNode("b", {{"opacity", "0.8"}, {"duration", "2"}})});
    ASSERT_EQ(v->setState(CString("b a"), false), nullptr);
    EXPECT_EQ(v->opacityMorph.toValue, 0.8);
    EXPECT_EQ(v->opacityMorph.endTime - v->opacityMorph.startTime, 2.0);
    EXPECT_EQ(v->activeStates.count(), 2);
}

TEST_F(StatesTest, ColourStatesJoinInNameOrderAndASlashStartsAfresh)
{
    CView* v = buildView({{"width", "100"}, {"height", "50"}}, {stateNode("active", {{"color-state", "Active"}}),
                                                                stateNode("hover", {{"color-state", "Hover"}}),
                                                                stateNode("focus", {{"color-state", "/Hover"}})});
    struct Row {
        const char* states;
        const char* colorState;
    };
    const Row rows[] = {{"active hover", "ActiveHover"}, {"active  focus", "Hover"}, {"hover", "Hover"}};
    for (const Row& row : rows) {
        ASSERT_EQ(v->unsetState(CString("active hover focus"), true), nullptr);
        ASSERT_EQ(v->setState(CString(row.states), true), nullptr);
        EXPECT_EQ(textOf(v->shownLook.colorState), row.colorState) << row.states;
    }
    EXPECT_EQ(textOf(v->shownLook.names), "hover");
    // Two names in one application, repeated spaces ignored.
    ASSERT_EQ(v->setState(CString("hover  pushed"), true), nullptr);
    EXPECT_EQ(textOf(v->shownLook.names), "hover pushed");
    EXPECT_EQ(v->activeStates.count(), 2);
}

TEST_F(StatesTest, AZeroDurationWritesTheTargetAtOnceAndEndsAtTheNextRenderPastIt)
{
    CView* v = buildView({{"width", "100"}, {"height", "50"}, {"opacity", "0.5"}},
                         {stateNode("hover", {{"opacity", "1"}, {"duration", "0"}})});
    ASSERT_EQ(v->setState(CString("hover"), false), nullptr);
    EXPECT_EQ(v->ownOpacity, 1.0);
    EXPECT_TRUE(v->isMorphing);
    tick(v, 0.01);
    EXPECT_FALSE(v->isMorphing);
    EXPECT_FALSE(listensToRender(v));
}

// A morph to the value the width already has is a delay: "OK" shows for
// 0.8 s, then "state-ready" clears the state again.
TEST_F(StatesTest, AnOkStateShowsItsTitleAndIsClearedWhenItsDelayEnds)
{
    CView* v = buildView({{"width", "100"}, {"height", "50"}, {"title", "Save"}},
                         {stateNode("ok", {{"title", "OK"}, {"width", "100"}, {"duration", "0.8"}}),
                          readyCommand({{"condition-state-set", "ok"}, {"unset-state", "ok"}})});
    ASSERT_EQ(v->setState(CString("ok"), false), nullptr);
    EXPECT_EQ(attr(v, "title"), "OK");
    tick(v, 0.5);
    EXPECT_TRUE(v->isStateActive(CString("ok")));
    tick(v, 0.81);
    EXPECT_FALSE(v->isStateActive(CString("ok")));
    EXPECT_EQ(attr(v, "title"), "Save");
}

TEST_F(StatesTest, AShownStateFadesInOverItsDuration)
{
    CView* v = buildView({{"width", "100"}, {"height", "50"}, {"opacity", "0.2"}},
                         {stateNode("shown", {{"opacity", "1.0"}, {"duration", "0.1"}, {"morph-duration", "0.06"}})});
    ASSERT_EQ(v->setState(CString("shown"), false), nullptr);
    tick(v, 0.05);
    EXPECT_NEAR(v->ownOpacity, 0.6, 1e-12);
    tick(v, 0.11);
    EXPECT_EQ(v->ownOpacity, 1.0);
}

// Between two percentages the texts keep four decimals; a plain number to a
// percentage does not interpolate, and the target is still written.
TEST_F(StatesTest, PercentTextsMorphWithFourDecimalsAndAMixedPairJumpsToItsTarget)
{
    CView* v =
        buildView({{"width", "50%"}, {"height", "40"}}, {stateNode("wide", {{"width", "100%"}, {"duration", "1"}}),
                                                         stateNode("tall", {{"height", "60%"}, {"duration", "1"}})});
    ASSERT_EQ(v->setState(CString("wide"), false), nullptr);
    tick(v, 0.5);
    EXPECT_EQ(attr(v, "width"), "75.0000%");
    ASSERT_EQ(v->setState(CString("tall"), false), nullptr);
    EXPECT_EQ(attr(v, "height"), "60.0000%");
    tick(v, 1.2);
    EXPECT_TRUE(v->isMorphing);
    tick(v, 1.6);
    EXPECT_FALSE(v->isMorphing);
    EXPECT_EQ(attr(v, "height"), "60.0000%");
}

TEST_F(StatesTest, ANewLookDuringAFadeIsQueuedAndShownAfterTheRunningFade)
{
    CView* v = buildView({{"width", "100"}, {"height", "50"}, {"morph-duration", "1"}},
                         {stateNode("a", {{"color-state", "A"}, {"morph-duration", "1"}}),
                          stateNode("b", {{"color-state", "B"}, {"morph-duration", "1"}})});
    ASSERT_EQ(v->setState(CString("a"), false), nullptr);
    EXPECT_EQ(textOf(v->targetLook.names), "a");
    tick(v, 0.3);
    ASSERT_EQ(v->setState(CString("b"), false), nullptr);
    EXPECT_EQ(textOf(v->targetLook.names), "a");
    EXPECT_EQ(textOf(v->queuedLook.colorState), "AB");
    tick(v, 0.5);
    EXPECT_NEAR(v->lookFade, cosineEase(0, 1, 0.5), 1e-12);
    tick(v, 0.95);
    EXPECT_EQ(textOf(v->shownLook.names), "a");
    EXPECT_EQ(textOf(v->targetLook.names), "a b");
    tick(v, 2.0);
    EXPECT_EQ(textOf(v->shownLook.colorState), "AB");
    tick(v, 2.1);
    EXPECT_FALSE(v->isLookFading);
}

// A new colour state under the state names already shown is shown at once.
TEST_F(StatesTest, ALookChangeUnderTheSameNamesIsShown)
{
    CView* v = buildView({{"width", "100"}, {"height", "50"}}, {stateNode("hot", {{"color-state", "Hot"}})});
    ASSERT_EQ(v->setState(CString("hot"), true), nullptr);
    EXPECT_EQ(textOf(v->shownLook.colorState), "Hot");
    ASSERT_EQ(m_root->findObject(CString("ui.root.v.state-hot"))
                  ->setAttrString(CString("color-state"), CString("Warm"), true),
              nullptr);
    ASSERT_EQ(v->applyStates(true), nullptr);
    EXPECT_EQ(textOf(v->shownLook.colorState), "Warm");
}

// A value set from outside the states becomes the base the view returns to.
TEST_F(StatesTest, AnAttributeSetFromOutsideIsTheNewBase)
{
    CView* v =
        buildView({{"width", "100"}, {"height", "50"}, {"opacity", "0.5"}}, {stateNode("hover", {{"opacity", "1"}})});
    ASSERT_EQ(v->setAttrString(CString("opacity"), CString("0.3"), true), nullptr);
    ASSERT_EQ(v->setState(CString("hover"), true), nullptr);
    EXPECT_EQ(v->ownOpacity, 1.0);
    ASSERT_EQ(v->unsetState(CString("hover"), true), nullptr);
    EXPECT_NEAR(v->ownOpacity, 0.3, 1e-12);
}

// Keyword sizes are no numbers to morph: they stay as they are while no
// state changes them, a state's keyword is written at once, and a number
// reached from a keyword is written at once too.
TEST_F(StatesTest, KeywordSizesSurviveTheStates)
{
    for (const char* keyword : {"compact", "full", "balanced"}) {
        SCOPED_TRACE(keyword);
        CView* v = buildView({{"width", keyword}, {"height", "50"}},
                             {stateNode("hover", {{"width", "120"}, {"duration", "0.2"}}),
                              stateNode("wide", {{"width", "full"}, {"duration", "0.2"}})});
        EXPECT_EQ(attr(v, "width"), keyword);
        EXPECT_EQ(v->area->widthRule(), std::string(keyword) == "full"      ? CViewArea::kRatio
                                        : std::string(keyword) == "compact" ? CViewArea::kCompact
                                                                            : CViewArea::kBalanced);
        ASSERT_EQ(v->setState(CString("hover"), false), nullptr);
        EXPECT_EQ(v->area->value(CViewArea::kWidth), 120.0f);
        ASSERT_EQ(v->unsetState(CString("hover"), false), nullptr);
        EXPECT_EQ(attr(v, "width"), keyword);
        ASSERT_EQ(v->setState(CString("wide"), false), nullptr);
        EXPECT_EQ(attr(v, "width"), "full");
        EXPECT_EQ(v->area->widthRule(), CViewArea::kRatio);
        view("ui.root")->destroyTree();
    }
}

// Every attribute a state names takes a value set from outside as its new
// base, not only the morphed ones.
TEST_F(StatesTest, HintAndIsDisabledSetFromOutsideAreTheNewBase)
{
    CView* v = buildView({{"width", "100"}, {"height", "50"}, {"hint", "own"}, {"is-disabled", "false"}},
                         {stateNode("hover", {{"hint", "hovered"}, {"is-disabled", "true"}})});
    ASSERT_EQ(v->setAttrString(CString("hint"), CString("from code"), true), nullptr);
    ASSERT_EQ(v->setAttrString(CString("is-disabled"), CString("true"), true), nullptr);
    ASSERT_EQ(v->setState(CString("hover"), false), nullptr);
    EXPECT_EQ(attr(v, "hint"), "hovered");
    ASSERT_EQ(v->unsetState(CString("hover"), false), nullptr);
    EXPECT_EQ(attr(v, "hint"), "from code");
    EXPECT_EQ(textOf(v->hint), "from code");
    EXPECT_EQ(attr(v, "is-disabled"), "true");
    // A change while the state holds is the base once it ends.
    ASSERT_EQ(v->setState(CString("hover"), false), nullptr);
    ASSERT_EQ(v->setAttrString(CString("hint"), CString("later"), true), nullptr);
    ASSERT_EQ(v->unsetState(CString("hover"), false), nullptr);
    EXPECT_EQ(attr(v, "hint"), "later");
}

// "is-disabled" set from outside stays through a hover and its end on the
// path the pointer takes, whatever the description and the hover state say;
// "hint" and "opacity" keep theirs too. A state that enables or disables the
// view ends the hover it belongs to (the view's own mouse-exit).
TEST_F(StatesTest, IsDisabledSetFromOutsideOutlivesTheNextHover)
{
    struct Case {
        const char *described, *hovered, *outside;
    } cases[] = {
        {"false", "false", "true"}, {"false", "true", "true"}, {"true", "true", "false"}, {"true", "false", "false"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.described) + " " + c.hovered + " " + c.outside);
        CView* v = buildView(
            {{"width", "100"}, {"height", "50"}, {"hint", "own"}, {"opacity", "0.5"}, {"is-disabled", c.described}},
            {stateNode("hover", {{"hint", "hovered"}, {"opacity", "1"}, {"is-disabled", c.hovered}})});
        ASSERT_EQ(v->setAttrString(CString("is-disabled"), CString(c.outside), true), nullptr);
        ASSERT_EQ(v->setAttrString(CString("hint"), CString("from code"), true), nullptr);
        ASSERT_EQ(v->setAttrString(CString("opacity"), CString("0.25"), true), nullptr);
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(v->runEvent(CString("mouse-enter")), nullptr);
            ASSERT_EQ(v->runEvent(CString("mouse-exit")), nullptr);
            EXPECT_EQ(attr(v, "is-disabled"), c.outside) << round;
            EXPECT_EQ(v->isDisabled(), std::string(c.outside) == "true") << round;
            EXPECT_EQ(attr(v, "hint"), "from code") << round;
            EXPECT_NEAR(v->getAttrDouble(CString("opacity"), -1), 0.25, 1e-9) << round;
        }
        view("ui.root")->destroyTree();
    }
}

// A state naming an attribute the view does not set would morph from 0 and
// leave the view transparent: every such pair is listed and logged.
TEST_F(StatesTest, StateAttributesTheViewDoesNotSetAreFlagged)
{
    CView* v = buildView({{"width", "100"}, {"height", "50"}},
                         {stateNode("hover", {{"opacity", "1"}, {"width", "120"}, {"duration", "0.2"}})});
    ASSERT_EQ(v->unsetBaseValues().count(), 1);
    EXPECT_EQ(textOf(*v->unsetBaseValues()[0]), "hover/opacity");
    EXPECT_TRUE(logged("State attribute without a value of the view: hover/opacity // ui.root.v"));
}

// "state-ready" runs after the subscription ends, so that a morph those
// commands start keeps running to its end.
TEST_F(StatesTest, AMorphStartedByStateReadyRunsToItsEnd)
{
    CView* v =
        buildView({{"width", "100"}, {"height", "50"}, {"opacity", "0.5"}},
                  {stateNode("a", {{"opacity", "0.8"}, {"duration", "0.2"}}),
                   stateNode("b", {{"opacity", "1"}, {"duration", "0.2"}}),
                   readyCommand({{"condition-state-set", "a"}, {"condition-state-unset", "b"}, {"set-state", "b"}})});
    ASSERT_EQ(v->setState(CString("a"), false), nullptr);
    tick(v, 0.21);
    EXPECT_TRUE(v->isStateActive(CString("b")));
    EXPECT_TRUE(listensToRender(v));
    ASSERT_EQ(m_renderer->render(), nullptr);
    CRenderClock::set(0.5);
    ASSERT_EQ(m_renderer->render(), nullptr);
    EXPECT_EQ(v->ownOpacity, 1.0);
    EXPECT_FALSE(v->isMorphing);
}

} // namespace zul::views_test
