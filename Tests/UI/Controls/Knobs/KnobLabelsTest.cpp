// The knob's scale labels: one per item text of "scale", spread over 0.7 of
// a turn, 38 pixels out at UI scale 1.
#include "KnobTestSupport.h"

#include "Core/CApplicationHolder.h"
#include "Core/CStringList.h"
#include "Support/LogLines.h"
#include "UI/Controls/Knobs/CKnobLabels.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CValueList.h"
#include "UI/Text/CTextView.h"

#include <cmath>

namespace zul::knobs_test {

namespace {

// labelAngle returns radians; dividing by this gives degrees.
constexpr double kDegree = 3.14159265358979323846 / 180.0;

class KnobLabels : public KnobTest {
protected:
    void SetUp() override
    {
        KnobTest::SetUp();
        // The template that knob-labels-label-tag names in make(), from which the labels are
        // created; it has to exist before the view is built.
        addCodeTemplate(*m_ui, "label", "ui:textview", node("ui:textview", "label", {}));
    }
    void TearDown() override
    {
        // The UI scale belongs to the application, not to the window, so a test that changes it
        // would otherwise pass it on to the next ones.
        CApplicationHolder::applyUIScale(CString("1.0"));
        KnobTest::TearDown();
    }
    // Labels of 100 x 80 over the texts.
    CKnobLabels* make(const std::vector<const char*>& texts)
    {
        // The scale list starts empty and is filled below once the view exists. Failures are only
        // recorded, since ASSERT cannot be used in a function that returns a value; callers check
        // the result for null.
        EXPECT_EQ(
            buildKnobs({node(
                "ui:knob-labels", "l",
                {{"knob-labels-label-tag", "label"}, {"width", "100"}, {"height", "80"}, {"placement", "overlay"}},
                {node("ui:value-list-manual", "scale", {})})}),
            "");
        auto* made = dynamic_cast<CKnobLabels*>(m_root->findObject(CString("ui.root.l")));
        if (made) {
            CStringList items;
            for (const char* text : texts)
                items.add(CString(text));
            EXPECT_EQ(made->scaleList->setItems(items), nullptr);
            // Runs the layout, so that left() and top() read computed positions.
            EXPECT_EQ(linesOf(made->area->update()), std::vector<std::string>{});
        }
        return made;
    }
    static double left(CTextView& label) { return label.area->value(CViewArea::kOuterLeft); }
    static double top(CTextView& label) { return label.area->value(CViewArea::kOuterTop); }
};

} // namespace

TEST_F(KnobLabels, OneLabelSitsStraightAbove)
{
    CKnobLabels* made = make({"0"});
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->labels.count(), 1);
    // A label is 16 x 12, so centred in 100 x 80 it starts at (42, 34). Moving it up by the radius
    // of 38 gives a top of -4, above the view's own edge.
    EXPECT_NEAR(left(*made->labels[0]), (100 - 16) / 2.0, 1e-4);
    EXPECT_NEAR(top(*made->labels[0]), (80 - 12) / 2.0 - 38, 1e-4);
}

TEST_F(KnobLabels, TwoLabelsMirrorBelowTheHorizontal)
{
    CKnobLabels* made = make({"-", "+"});
    ASSERT_NE(made, nullptr);
    // Angles start at the left and grow clockwise over the top, with 90 straight above. The 0.7
    // turn is 252 degrees centred on 90, so it runs from 90 - 126 = -36 to 90 + 126 = 216.
    EXPECT_NEAR(CKnobLabels::labelAngle(0, 2, 2) / kDegree, -36.0, 1e-9);
    EXPECT_NEAR(CKnobLabels::labelAngle(1, 2, 2) / kDegree, 216.0, 1e-9);
    // Both ends lie 36 degrees below the horizontal: dx is about 30.74 and dy about 22.34, which
    // puts the labels at left 11.26 and 72.74, both at top 56.34.
    const double dx = std::cos(36 * kDegree) * 38, dy = std::sin(36 * kDegree) * 38;
    EXPECT_NEAR(left(*made->labels[0]), 42 - dx, 1e-4);
    EXPECT_NEAR(top(*made->labels[0]), 34 + dy, 1e-4);
    EXPECT_NEAR(left(*made->labels[1]), 42 + dx, 1e-4);
    EXPECT_NEAR(top(*made->labels[1]), 34 + dy, 1e-4);
}

TEST_F(KnobLabels, ElevenLabelsAre25Point2DegreesApart)
{
    CKnobLabels* made = make({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->labels.count(), 11);
    // Eleven labels leave ten gaps of 252 / 10 = 25.2 degrees, so label 5 is at -36 + 5 * 25.2 =
    // 90.
    EXPECT_NEAR(CKnobLabels::labelAngle(5, 11, 11) / kDegree, 90.0, 1e-9);
    for (int i = 1; i < 11; ++i)
        EXPECT_NEAR((CKnobLabels::labelAngle(i, 11, 11) - CKnobLabels::labelAngle(i - 1, 11, 11)) / kDegree, 25.2,
                    1e-9);
    EXPECT_NEAR(left(*made->labels[5]), 42, 1e-4);
    EXPECT_NEAR(top(*made->labels[5]), 34 - 38, 1e-4);
}

TEST_F(KnobLabels, TheUIScaleSizesTheRingButNotTheAttributes)
{
    // Set before building, so the labels are made at this scale: 38 * 1.25 = 47.5, 16 * 1.25 = 20
    // and 12 * 1.25 = 15. The width and height attributes keep the unscaled 16 and 12.
    CApplicationHolder::applyUIScale(CString("1.25"));
    CKnobLabels* made = make({"0"});
    ASSERT_NE(made, nullptr);
    EXPECT_DOUBLE_EQ(made->radius, 47.5);
    EXPECT_DOUBLE_EQ(made->labelWidth, 20.0);
    EXPECT_DOUBLE_EQ(made->labelHeight, 15.0);
    EXPECT_DOUBLE_EQ(made->labels[0]->getAttrDouble(CString("width"), 0), 16.0);
    EXPECT_DOUBLE_EQ(made->labels[0]->getAttrDouble(CString("height"), 0), 12.0);
}

// New items release the old labels (destroyed later) and make new ones.
TEST_F(KnobLabels, ValuesChangedReplacesTheLabels)
{
    CKnobLabels* made = make({"a", "b", "c"});
    ASSERT_NE(made, nullptr);
    // Used only for comparing addresses. That works because the old label is destroyed later, so
    // the new one cannot have been given its address.
    CTextView* old = made->labels[0];
    CStringList items;
    items.add(CString("x"));
    ASSERT_EQ(made->scaleList->setItems(items), nullptr);
    // The labels are already replaced when setItems returns; no messages have to be pumped first.
    ASSERT_EQ(made->labels.count(), 1);
    EXPECT_NE(made->labels[0], old);
    EXPECT_EQ(test::text(made->labels[0]->getAttrStringCopy(CString("title"))), "x");
    CStringList none;
    ASSERT_EQ(made->scaleList->setItems(none), nullptr);
    EXPECT_EQ(made->labels.count(), 0);
}

// A failed rebuild leaves no slot on a released label.
TEST_F(KnobLabels, AFailedRebuildClearsTheSlots)
{
    CKnobLabels* made = make({"a", "b"});
    ASSERT_NE(made, nullptr);
    // Names a template that does not exist, so creating the first new label fails.
    ASSERT_EQ(made->setAttrString(CString("knob-labels-label-tag"), CString("gone"), true), nullptr);
    CStringList items;
    items.add(CString("x"));
    items.add(CString("y"));
    // Called directly to get the error of the rebuild itself.
    CError* error = made->onScaleValuesChange();
    EXPECT_EQ(linesOf(error).at(0), "Run-time template 'gone' does not exist.");
    // The array keeps its two slots and both are null, so code that walks labels after a failed
    // rebuild must allow for null entries.
    ASSERT_EQ(made->labels.count(), 2);
    EXPECT_EQ(made->labels[0], nullptr);
    EXPECT_EQ(made->labels[1], nullptr);
}

TEST_F(KnobLabels, AMissingScaleFailsInit)
{
    // The node has no "scale" child, and the error reaches the caller as the result of the build.
    EXPECT_EQ(buildKnobs({node("ui:knob-labels", "l", {{"knob-labels-label-tag", "label"}})}),
              "Unable to locate scale values.");
}

} // namespace zul::knobs_test
