// The knob's configuration, geometry, frames, value following, hover and
// links, and its pixels.
#include "KnobTestSupport.h"

#include "Core/CApplication.h"
#include "Support/LogLines.h"
#include "Support/PngWriter.h"
#include "UI/Controls/Knobs/CKnobLabels.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CUIParam.h"
#include "UI/Views/CColorSlotTable.h"

#include <cmath>

namespace zul::knobs_test {

namespace {

class Knobs : public KnobTest {
protected:
    CKnob* single(Attrs attrs = {}, std::vector<CodeNode> children = {})
    {
        bridge = addBridge("p", 2);
        EXPECT_EQ(buildKnobs({knobNode("k", "p", std::move(attrs), std::move(children))}), "");
        return knob();
    }
    controls_test::CValueTestBridge* bridge = nullptr;
};

} // namespace

TEST_F(Knobs, RadiiAreFractionsOfTheWidth)
{
    CKnob* made = single({{"width", "70"},
                          {"height", "74"},
                          {"center-x", "0.5"},
                          {"center-y", "0.45"},
                          {"inner-radius", "0.27"},
                          {"outer-radius", "0.44"}});
    ASSERT_NE(made, nullptr);
    EXPECT_DOUBLE_EQ(made->centerX, 35.0);
    EXPECT_NEAR(made->centerY, 33.3, 1e-12);
    EXPECT_NEAR(made->innerRadius, 18.9, 1e-12);
    EXPECT_NEAR(made->outerRadius, 30.8, 1e-12);
    EXPECT_EQ(made->rangeFirst, 10);
    EXPECT_EQ(made->rangeLast, 20);
}

// Values pick frames from the range's first image, halves away from zero,
// clamped at the ends.
TEST_F(Knobs, ValuesPickTheirFrames)
{
    CKnob* made = single();
    ASSERT_NE(made, nullptr);
    const std::pair<double, int> cases[] = {{0.0, 10}, {0.5, 15}, {1.0, 20}, {1.7, 20}, {-0.3, 10}, {0.05, 11}};
    for (const auto& [shown, image] : cases) {
        bridge->setValues(0, {shown, 0.0});
        ASSERT_EQ(bridge->notify(0, 0), nullptr);
        EXPECT_EQ(made->rangeFirst + made->frameOffset(), image) << shown;
    }
    made->rangeFirst = 0;
    made->rangeLast = 84;
    bridge->setValues(0, {0.5, 0.0});
    ASSERT_EQ(bridge->notify(0, 0), nullptr);
    EXPECT_EQ(made->frameOffset(), 42);
}

// A change of all elements or of the knob's own refreshes it; another
// element's, or a change below 2^-52, does not.
TEST_F(Knobs, RefreshRules)
{
    CKnob* made = single();
    ASSERT_NE(made, nullptr);
    bridge->setValues(0, {0.25, 0.75});
    ASSERT_EQ(made->updateParamState(made->param, 1, 1), nullptr);
    EXPECT_EQ(made->value, 0.5) << "another element";
    ASSERT_EQ(made->updateParamState(made->param, 0, 0), nullptr);
    EXPECT_EQ(made->value, 0.25);
    bridge->setValues(0, {0.25 + 1e-17, 0.75});
    ASSERT_EQ(made->updateParamState(made->param, 0, 1), nullptr);
    EXPECT_EQ(made->value, 0.25);
    ASSERT_EQ(made->setAttrString(CString("element"), CString("-1"), true), nullptr);
    EXPECT_TRUE(made->isDisabled());
    EXPECT_EQ(made->value, 0.25);
    ASSERT_EQ(made->setAttrString(CString("element"), CString("1"), true), nullptr);
    EXPECT_FALSE(made->isDisabled());
    EXPECT_EQ(made->value, 0.75);
    bridge->active = false;
    ASSERT_EQ(bridge->notify(0, 0), nullptr);
    EXPECT_TRUE(made->isDisabled()) << "an inactive parameter";
}

TEST_F(Knobs, SlotsNameThePrefixTheIndicatorAndTheAccent)
{
    CKnob* made = single();
    ASSERT_NE(made, nullptr);
    const CStringList& names = made->colorSlotTable->layerSlotNames;
    ASSERT_GE(names.count(), 3);
    EXPECT_EQ(test::text(*names[0]), "");
    EXPECT_EQ(test::text(*names[1]), "Indicator");
    EXPECT_EQ(test::text(*names[2]), "/Accent");
    TearDown();
    SetUp();
    made = single({{"color-index", "7"}});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(test::text(*made->colorSlotTable->layerSlotNames[2]), "/");
}

// A description without the swatch or the settings fails at init.
TEST_F(Knobs, AMissingSwatchOrSettingsFailsInit)
{
    bridge = addBridge("p", 1);
    EXPECT_EQ(buildKnobs({knobNode("k", "p", {{"color-swatch", "ui.root.none"}})}),
              "Name attribute 'color-swatch' refers to a non-existent object 'ui.root.none' ('ui.root.none')");
    TearDown();
    SetUp();
    globalSettings->removeFromParent();
    bridge = addBridge("p", 1);
    EXPECT_EQ(buildKnobs({knobNode("k", "p", {})}),
              "Unable to find object 'ui.global-settings' ('ui.global-settings')");
}

TEST_F(Knobs, LinkedKnobsSkipEmptyPartsAndTheKnobItself)
{
    bridge = addBridge("p", 3);
    ASSERT_EQ(buildKnobs({knobNode("k", "p", {{"linked-knob", "ui.root.a  ui.root.b ui.root.k "}}),
                          knobNode("a", "p", {}), knobNode("b", "p", {})}),
              "");
    CKnob* made = knob();
    ASSERT_NE(made, nullptr);
    made->resolveLinkedKnobs();
    ASSERT_EQ(made->linkedKnobs.count(), 2);
    EXPECT_EQ(made->linkedKnobs[0], knob("a"));
    EXPECT_EQ(made->linkedKnobs[1], knob("b"));
}

// The frame's layers in their slots' colours: layer 0 in the prefix's
// colour (red), layer 1 in the accent (blue); a disabled knob in the
// disabled colour.
TEST_F(Knobs, TheFrameIsDrawnLayerByLayer)
{
    CKnob* made = single({{"placement", "overlay"}});
    ASSERT_NE(made, nullptr);
    renderWindow();
    const CLinearBitmap& picture = window;
    ASSERT_GT(picture.width(), 8);
    EXPECT_EQ(picture.pixelAt(6, 4)[2], 115) << "image 15's body";
    EXPECT_EQ(picture.pixelAt(1, 1)[0], 200) << "the accent layer";
    EXPECT_EQ(picture.pixelAt(1, 1)[2], 0);
    ASSERT_EQ(made->setAttrString(CString("element"), CString("-1"), true), nullptr);
    renderWindow();
    EXPECT_EQ(picture.pixelAt(6, 4)[2], 9);
}

// The strip at UI scales 1 and 1.25: the frame sits at the knob's top
// left whatever the scale, each layer in its slot's colour; saved as PNG.
TEST_F(Knobs, GoldenPixelsOfTheStripAtTwoScales)
{
    for (double scale : {1.0, 1.25}) {
        SCOPED_TRACE(scale);
        bridge = addBridge("p", 1);
        ASSERT_EQ(buildKnobs({}), "");
        setScale(scale);
        ASSERT_EQ(buildUnder("ui.root", knobNode("k", "p", {{"placement", "overlay"}})), "");
        CKnob* made = knob();
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(linesOf(made->area->update()), std::vector<std::string>{});
        bridge->setValues(0, {0.3});
        ASSERT_EQ(bridge->notify(0, 0), nullptr);
        renderWindow();
        EXPECT_EQ(made->area->total().width, 40 * scale);
        // Row 0: accent (blue 200) over x 0..3, then the body of image 13
        // (red 113) to x 7, then nothing.
        const int expectedBlue[10] = {200, 200, 200, 200, 0, 0, 0, 0, 0, 0};
        const int expectedRed[10] = {0, 0, 0, 0, 113, 113, 113, 113, 0, 0};
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(window.pixelAt(x, 0)[0], expectedBlue[x]) << x;
            EXPECT_EQ(window.pixelAt(x, 0)[2], expectedRed[x]) << x;
        }
        EXPECT_EQ(window.pixelAt(5, 5)[2], 113);
        EXPECT_EQ(window.pixelAt(5, 6)[2], 0) << "the strip is 6 rows high";
        EXPECT_TRUE(test::PngWriter::write(window, scale == 1.0 ? "knob-strip-1.png" : "knob-strip-1.25.png"));
        TearDown();
        SetUp();
    }
}

// Entering shows the labels only with the setting on; leaving always hides
// them.
TEST_F(Knobs, HoverShowsTheLabelsWithTheSetting)
{
    addCodeTemplate(*m_ui, "label", "ui:textview", node("ui:textview", "label", {}));
    CKnob* made = single({}, {node("ui:knob-labels", "knob-labels", {{"knob-labels-label-tag", "label"}},
                                   {node("ui:value-list-manual", "scale", {})})});
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made->labels, nullptr);
    ASSERT_EQ(made->runEvent(CString("mouse-enter")), nullptr);
    EXPECT_FALSE(made->labels->isStateActive(CString("show")));
    setSetting("show-knob-labels", "true");
    ASSERT_EQ(made->runEvent(CString("mouse-enter")), nullptr);
    EXPECT_TRUE(made->labels->isStateActive(CString("show")));
    setSetting("show-knob-labels", "false");
    ASSERT_EQ(made->runEvent(CString("mouse-exit")), nullptr);
    EXPECT_FALSE(made->labels->isStateActive(CString("show")));
}

} // namespace zul::knobs_test
