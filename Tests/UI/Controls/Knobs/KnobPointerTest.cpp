// The knob's pointer editing: presses in the disc and the ring, radial
// values, resets, linked knobs, the wheel and the multichange pop-up.
#include "KnobTestSupport.h"

#include "Core/CStringList.h"
#include "Platform/CSystemPointer.h"
#include "Support/LogLines.h"
#include "Support/PngWriter.h"
#include "UI/Controls/Values/CUIParamController.h"
#include "UI/Params/CValueList.h"

#include <cmath>

namespace zul::knobs_test {

namespace {

using Lines = std::vector<std::string>;

// 40 x 40, centre (20, 20), inner radius 10, outer radius 20, zones 0.9 and
// 0.6.
const Attrs kRound = {{"center-x", "0.5"},     {"center-y", "0.5"},   {"inner-radius", "0.25"},
                      {"outer-radius", "0.5"}, {"zone-start", "0.9"}, {"zone-end", "0.6"}};

Attrs round(Attrs more = {})
{
    Attrs all = kRound;
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

class KnobPointer : public KnobTest {
protected:
    // The knob "k" on "p" and "a" (element 1) on "q", k linked to a; the
    // groups list and the pop-up.
    void makePair(Attrs kAttrs = {}, Attrs aAttrs = {})
    {
        p = addBridge("p", 2);
        q = addBridge("q", 2);
        addCodeTemplate(*m_ui, "item", "ui:knob-multichange-item", node("ui:knob-multichange-item", "item", {}));
        Attrs linked = round({{"linked-knob", "ui.root.a"}, {"active-audio-groups", "ui.root.groups"}});
        linked.insert(linked.end(), kAttrs.begin(), kAttrs.end());
        Attrs second = round({{"element", "1"}, {"placement", "overlay"}});
        second.insert(second.end(), aAttrs.begin(), aAttrs.end());
        ASSERT_EQ(buildKnobs({node("ui:value-list-manual", "groups", {}),
                              node("ui:view", "pop", {{"multichange-item-tag", "item"}, {"width", "100"}},
                                   {node("ui:view", "items", {})}),
                              knobNode("k", "p", linked), knobNode("a", "q", second)}),
                  "");
        k = knob("k");
        a = knob("a");
        ASSERT_TRUE(k && a);
        a->findObject(CString(".ui-param"))->setAttrString(CString("element"), CString("0"), true);
        p->take();
        q->take();
        takeWarps();
    }
    void setGroups(const std::vector<const char*>& values)
    {
        auto* groups = dynamic_cast<CValueList*>(m_root->findObject(CString("ui.root.groups")));
        ASSERT_NE(groups, nullptr);
        CStringList items;
        for (const char* value : values)
            items.add(CString(value));
        ASSERT_EQ(groups->setItems(items), nullptr);
    }
    // The pointer dy pixels from the press point (screen 100, 100), then a
    // move of button with flags.
    CError* moveBy(CKnob& target, double dy, std::vector<std::pair<const char*, double>> attrs)
    {
        setPointer(100, 100 + dy);
        attrs.push_back({"x", 20});
        attrs.push_back({"y", 20 + dy});
        return mouse(target, "mouse-move", attrs);
    }
    controls_test::CValueTestBridge* p = nullptr;
    controls_test::CValueTestBridge* q = nullptr;
    CKnob* k = nullptr;
    CKnob* a = nullptr;
};

} // namespace

// U: 0 left of the centre, 0.25 above, 0.5 right, 0.75 below.
TEST_F(KnobPointer, RadialValuesFollowTheZones)
{
    const struct {
        double turn, start, end, expected;
    } cases[] = {
        {0.25, 0.9, 0.6, 0.5}, {0.0, 0.9, 0.6, 1.0 / 7.0}, {0.7, 0.9, 0.6, 1.0},         {0.8, 0.9, 0.6, 0.0},
        {0.75, 0.9, 0.6, 1.0}, {0.3, 0.0, 0.0, 0.3},       {0.95, 0.9, 0.6, 0.05 / 0.7},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CKnob::radialValueOf(c.turn, c.start, c.end), c.expected, 1e-12) << c.turn;
    makePair();
    EXPECT_NEAR(k->radialValue(20, 5), 0.5, 1e-12) << "above";
    EXPECT_NEAR(k->radialValue(5, 20), 1.0 / 7.0, 1e-12) << "left";
    EXPECT_NEAR(k->radialValue(20, 35), 1.0, 1e-12) << "below";
}

// With radii 0 a press hits nothing, but alt still shows the pop-up.
TEST_F(KnobPointer, WithoutRadiiAPressHitsNothing)
{
    makePair({{"inner-radius", "0"}, {"outer-radius", "0"}, {"knob-multichange", "ui.root.pop"}});
    setGroups({"Main;1"});
    ASSERT_EQ(mouse(*k, "mouse-press", {{"x", 20}, {"y", 20}, {"is-alt", 1}, {"is-ctrl", 1}}), nullptr);
    EXPECT_EQ(k->dragMode, CKnob::kNoDrag);
    EXPECT_FALSE(k->linksEngaged);
    EXPECT_TRUE(k->isPopupShown);
    EXPECT_TRUE(k->controller->multichange);
    ASSERT_EQ(mouse(*k, "mouse-release", {}), nullptr);
    EXPECT_FALSE(k->isPopupShown);
    EXPECT_EQ(p->take(), Lines{});
}

// The inner radius itself belongs to the ring: radial there with the
// setting on, linear with it off.
TEST_F(KnobPointer, APressAtTheInnerRadiusStartsARingDrag)
{
    makePair();
    setSetting("radial-knob-mode", "true");
    ASSERT_EQ(mouse(*k, "mouse-press", {{"x", 30}, {"y", 20}}), nullptr);
    EXPECT_EQ(k->dragMode, CKnob::kRadialDrag);
    ASSERT_EQ(mouse(*k, "mouse-move", {{"x", 20}, {"y", 5}, {"button", 'L'}}), nullptr);
    ASSERT_EQ(mouse(*k, "mouse-release", {}), nullptr);
    EXPECT_EQ(p->take(), (Lines{"begin m0 k-1 g", "0:0=0.857143", "0:0=0.5", "commit"}));
    EXPECT_EQ(takeWarps(), Lines{}) << "a radial drag leaves the pointer";
    ASSERT_EQ(mouse(*k, "mouse-press", {{"x", 29.9}, {"y", 20}}), nullptr);
    EXPECT_EQ(k->dragMode, CKnob::kLinearDrag) << "inside the disc";
    ASSERT_EQ(mouse(*k, "mouse-release", {}), nullptr);
    setSetting("radial-knob-mode", "false");
    ASSERT_EQ(mouse(*k, "mouse-press", {{"x", 30}, {"y", 20}}), nullptr);
    EXPECT_EQ(k->dragMode, CKnob::kLinearDrag);
    ASSERT_EQ(mouse(*k, "mouse-release", {}), nullptr);
    ASSERT_EQ(mouse(*k, "mouse-press", {{"x", 40}, {"y", 20}}), nullptr);
    EXPECT_EQ(k->dragMode, CKnob::kNoDrag) << "outside the outer ring";
}

// A double-click resets instead of dragging; with ctrl (left) or the right
// button the linked knobs reset too.
TEST_F(KnobPointer, DoubleClicksReset)
{
    makePair();
    ASSERT_EQ(mouse(*k, "mouse-press", {{"x", 20}, {"y", 20}, {"is-double-click", 1}}), nullptr);
    EXPECT_EQ(k->dragMode, CKnob::kNoDrag);
    ASSERT_EQ(mouse(*k, "mouse-release", {}), nullptr);
    EXPECT_EQ(p->take(), Lines{"reset 0:0"});
    EXPECT_EQ(q->take(), Lines{});
    ASSERT_EQ(mouse(*k, "mouse-press", {{"x", 20}, {"y", 20}, {"is-double-click", 1}, {"is-ctrl", 1}}), nullptr);
    ASSERT_EQ(mouse(*k, "mouse-release", {}), nullptr);
    EXPECT_EQ(p->take(), Lines{"reset 0:0"});
    EXPECT_EQ(q->take(), Lines{"reset 0:1"});
    ASSERT_EQ(mouse(*k, "mouse-press-r", {{"x", 20}, {"y", 20}, {"is-double-click", 1}}), nullptr);
    ASSERT_EQ(mouse(*k, "mouse-release-r", {}), nullptr);
    EXPECT_EQ(p->take(), Lines{"reset 0:0"});
    EXPECT_EQ(q->take(), Lines{"reset 0:1"});
}

// Ctrl during a left drag brings the linked knob in at the pointer's
// position; releasing ctrl ends its drag while this one goes on.
TEST_F(KnobPointer, CtrlJoinsAndLeavesTheLinksDuringALeftDrag)
{
    makePair();
    ASSERT_EQ(mouse(*k, "mouse-press", {{"x", 20}, {"y", 20}}), nullptr);
    ASSERT_EQ(moveBy(*k, -4, {{"button", 'L'}}), nullptr);
    EXPECT_EQ(q->take(), Lines{});
    ASSERT_EQ(moveBy(*k, -8, {{"button", 'L'}, {"is-ctrl", 1}}), nullptr);
    EXPECT_TRUE(k->linksEngaged);
    EXPECT_EQ(q->take(), (Lines{"begin m0 k-1 g", "0:1=0.7"}));
    ASSERT_EQ(moveBy(*k, -10, {{"button", 'L'}}), nullptr);
    EXPECT_FALSE(k->linksEngaged);
    EXPECT_EQ(q->take(), Lines{"commit"});
    EXPECT_EQ(a->dragMode, CKnob::kNoDrag);
    ASSERT_EQ(mouse(*k, "mouse-release", {}), nullptr);
    EXPECT_EQ(p->take(), (Lines{"begin m0 k-1 g", "0:0=0.7", "0:0=0.9", "0:0=1", "commit"}));
}

// A right drag always takes the links; ctrl inverts them (the setting
// swaps that), restarting them at the pointer.
TEST_F(KnobPointer, ARightDragInvertsTheLinksWithCtrl)
{
    for (bool inversed : {false, true}) {
        SCOPED_TRACE(inversed ? "is-link-inversed" : "plain");
        makePair({{"is-link-inversed", inversed ? "true" : "false"}});
        ASSERT_EQ(mouse(*k, "mouse-press-r", {{"x", 20}, {"y", 20}}), nullptr);
        EXPECT_TRUE(k->linksEngaged);
        ASSERT_EQ(moveBy(*k, -2, {{"button", 'R'}, {"is-ctrl", inversed ? 1.0 : 0.0}}), nullptr);
        EXPECT_EQ(q->take(), (Lines{"begin m0 k-1 g", "0:1=0.6"})) << "along";
        ASSERT_EQ(moveBy(*k, -4, {{"button", 'R'}, {"is-ctrl", inversed ? 0.0 : 1.0}}), nullptr);
        EXPECT_EQ(q->take(), (Lines{"commit", "begin m0 k-1 g", "0:1=0.5"})) << "against, from the pointer";
        ASSERT_EQ(mouse(*k, "mouse-release-r", {}), nullptr);
        EXPECT_EQ(q->take(), Lines{"commit"});
        EXPECT_EQ(p->take(), (Lines{"begin m0 k-1 g", "0:0=0.6", "0:0=0.7", "commit"}));
        TearDown();
        SetUp();
    }
}

// A left press during a right drag keeps the one gesture.
TEST_F(KnobPointer, ARightPressThenALeftPressStaysOneGesture)
{
    makePair();
    ASSERT_EQ(mouse(*k, "mouse-press-r", {{"x", 20}, {"y", 20}}), nullptr);
    ASSERT_EQ(moveBy(*k, -2, {{"button", 'R'}}), nullptr);
    ASSERT_EQ(mouse(*k, "mouse-press", {{"x", 20}, {"y", 18}}), nullptr);
    ASSERT_EQ(moveBy(*k, -4, {{"button", 'R'}, {"is-button-l", 1}}), nullptr);
    ASSERT_EQ(mouse(*k, "mouse-release-r", {}), nullptr);
    ASSERT_EQ(mouse(*k, "mouse-release", {}), nullptr);
    EXPECT_EQ(p->take(), (Lines{"begin m0 k-1 g", "0:0=0.6", "0:0=0.666667", "commit"})) << "the other button: fine";
    EXPECT_EQ(q->take(), (Lines{"begin m0 k-1 g", "0:1=0.6", "0:1=0.666667", "commit"}));
}

// Knobs linked both ways join once and end once.
TEST_F(KnobPointer, ALinkCycleJoinsEachKnobOnce)
{
    makePair({}, {{"linked-knob", "ui.root.k"}});
    ASSERT_EQ(mouse(*k, "mouse-press", {{"x", 20}, {"y", 20}, {"is-ctrl", 1}}), nullptr);
    ASSERT_EQ(moveBy(*k, -2, {{"button", 'L'}, {"is-ctrl", 1}}), nullptr);
    ASSERT_EQ(mouse(*k, "mouse-release", {}), nullptr);
    EXPECT_EQ(p->take(), (Lines{"begin m0 k-1 g", "0:0=0.6", "commit"}));
    EXPECT_EQ(q->take(), (Lines{"begin m0 k-1 g", "0:1=0.6", "commit"}));
    EXPECT_EQ(a->dragMode, CKnob::kNoDrag);
}

// A wheel delta or a radial drag's position that is not a number changes
// nothing: no value, no change opened.
TEST_F(KnobPointer, ANaNWheelDeltaOrDragPositionChangesNothing)
{
    makePair();
    setSetting("radial-knob-mode", "true");
    const double nan = std::nan("");
    ASSERT_EQ(mouse(*k, "mouse-wheel", {{"delta", nan}}), nullptr);
    ASSERT_EQ(mouse(*k, "mouse-wheel", {{"delta", nan}, {"is-shift", 1}}), nullptr);
    EXPECT_EQ(p->take(), Lines{});
    ASSERT_EQ(mouse(*k, "mouse-press", {{"x", 30}, {"y", 20}}), nullptr);
    ASSERT_EQ(k->dragMode, CKnob::kRadialDrag);
    ASSERT_EQ(mouse(*k, "mouse-move", {{"x", nan}, {"y", 5}, {"button", 'L'}}), nullptr);
    ASSERT_EQ(mouse(*k, "mouse-move", {{"x", 20}, {"y", nan}, {"button", 'L'}}), nullptr);
    ASSERT_EQ(mouse(*k, "mouse-release", {}), nullptr);
    EXPECT_EQ(p->take(), (Lines{"begin m0 k-1 g", "0:0=0.857143", "commit"}));
    EXPECT_FALSE(std::isnan(k->value));
}

// Ctrl+wheel steps each linked knob at the element it shows itself.
TEST_F(KnobPointer, CtrlWheelStepsTheLinkedKnobsOwnElements)
{
    makePair();
    ASSERT_EQ(mouse(*k, "mouse-wheel", {{"delta", 1}}), nullptr);
    EXPECT_EQ(q->take(), Lines{});
    ASSERT_EQ(mouse(*k, "mouse-wheel", {{"delta", 1}, {"is-ctrl", 1}}), nullptr);
    EXPECT_EQ(p->take(), (Lines{"begin m1 k0 g", "0:0=0.7", "commit", "begin m1 k0 g", "0:0=0.9", "commit"}));
    EXPECT_EQ(q->take(), (Lines{"begin m1 k1 g", "0:1=0.7", "commit"}));
}

// The pop-up lists "name;number" entries: the number's group, the current
// group for a number that does not read, nothing for other entries.
TEST_F(KnobPointer, ThePopupListsTheGroupsValues)
{
    makePair({{"knob-multichange", "ui.root.pop"}});
    p->setValues(1, {0.1, 0.3});
    setGroups({"Main;2", "Side;x", "Lone", "Tail;1;"});
    ASSERT_EQ(mouse(*k, "mouse-press", {{"x", 20}, {"y", 20}, {"is-alt", 1}}), nullptr);
    CObject* items = m_root->findObject(CString("ui.root.pop.items"));
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->childCount(), 3);
    const char* expected[3][2] = {{"Main", "0.10"}, {"Side", "0.50"}, {"Tail", "0.50"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(test::text(items->childAt(i)->getAttrStringCopy(CString("group-name"))), expected[i][0]);
        EXPECT_EQ(test::text(items->childAt(i)->getAttrStringCopy(CString("value"))), expected[i][1]);
    }
}

// Five items for three groups: the last two are released, and a later
// fourth group gets a new item rather than one already posted for release.
TEST_F(KnobPointer, SurplusItemsAreReleasedAndNeverReused)
{
    makePair({{"knob-multichange", "ui.root.pop"}});
    setGroups({"A;1", "B;1", "C;1", "D;1", "E;1"});
    ASSERT_EQ(mouse(*k, "mouse-press", {{"x", 20}, {"y", 20}, {"is-alt", 1}}), nullptr);
    CObject* items = m_root->findObject(CString("ui.root.pop.items"));
    ASSERT_EQ(items->childCount(), 5);
    CObject* fourth = items->childAt(3);
    setGroups({"A;1", "B;1", "C;1"});
    ASSERT_EQ(moveBy(*k, 0, {{"button", 'L'}}), nullptr);
    setGroups({"A;1", "B;1", "C;1", "F;1"});
    ASSERT_EQ(moveBy(*k, 0, {{"button", 'L'}}), nullptr);
    ASSERT_EQ(items->childCount(), 6) << "two still waiting for their release";
    EXPECT_NE(items->childAt(5), fourth);
    EXPECT_EQ(test::text(items->childAt(5)->getAttrStringCopy(CString("group-name"))), "F");
}

// The pop-up is centred over the knob and kept inside the window's width.
TEST_F(KnobPointer, ThePopupStaysInsideTheWindow)
{
    EXPECT_DOUBLE_EQ(CKnob::popupOffsetX(10, 40, 100, 300), -10);
    EXPECT_DOUBLE_EQ(CKnob::popupOffsetX(250, 40, 100, 300), -50);
    EXPECT_DOUBLE_EQ(CKnob::popupOffsetX(100, 40, 100, 300), -30);
}

// A linear drag on the system pointer itself (the real one under Windows):
// hidden while dragging and put back at the release, left alone in tablet
// mode; the knob before and after is saved as PNG.
TEST_F(KnobPointer, ALinearDragHidesAndReturnsThePointer)
{
    const auto counter = [] {
        const int32_t up = CSystemPointer::show(true);
        CSystemPointer::show(false);
        return up - 1;
    };
    makePair({{"placement", "overlay"}}, {{"outer-border", "L60"}});
    const int32_t shown = counter();
    renderWindow();
    EXPECT_TRUE(test::PngWriter::write(window, "knob-drag-before.png"));
    const uint8_t before = window.pixelAt(6, 4)[2];
    ASSERT_TRUE(CSystemPointer::setPosition(100, 100));
    ASSERT_EQ(mouse(*k, "mouse-press", {{"x", 20}, {"y", 20}}), nullptr);
    ASSERT_TRUE(CSystemPointer::setPosition(100, 96));
    ASSERT_EQ(moveBy(*k, -4, {{"button", 'L'}}), nullptr);
    EXPECT_EQ(counter(), shown - 1) << "hidden while dragging";
    ASSERT_EQ(mouse(*k, "mouse-release", {}), nullptr);
    int32_t x = 0, y = 0;
    ASSERT_TRUE(CSystemPointer::position(x, y));
    EXPECT_EQ(y, 100) << "put back at the press point";
    EXPECT_EQ(counter(), shown);
    EXPECT_DOUBLE_EQ(k->value, 0.7);
    renderWindow();
    EXPECT_TRUE(test::PngWriter::write(window, "knob-drag-after.png"));
    EXPECT_EQ(window.pixelAt(6, 4)[2], 117) << "image 17, from " << int(before);
    setSetting("tablet-mode", "true");
    ASSERT_EQ(mouse(*k, "mouse-press", {{"x", 20}, {"y", 20}}), nullptr);
    ASSERT_TRUE(CSystemPointer::setPosition(100, 104));
    ASSERT_EQ(moveBy(*k, 4, {{"button", 'L'}}), nullptr);
    ASSERT_EQ(mouse(*k, "mouse-release", {}), nullptr);
    ASSERT_TRUE(CSystemPointer::position(x, y));
    EXPECT_EQ(y, 104) << "tablet mode leaves the pointer";
    EXPECT_EQ(counter(), shown);
}

} // namespace zul::knobs_test
