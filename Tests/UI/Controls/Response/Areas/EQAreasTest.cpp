/*
 * Tests the frequency areas view against bridges whose values the tests set directly. SetUp
 * registers the classes and builds the swatch, the frequency range, one bridge per parameter and
 * the label template; makeAreas then builds the view with parameters bound to those bridges. A
 * test changes values through set, which announces them, calls layout to render, and reads clips,
 * labels and colours from the area records. Edits go the other way: the add-area and delete-area
 * events write through the parameters into the bridges, where values and writes show the result.
 */
#include "UI/Params/Base/TestBridges.h"
#include "ViewsTestSupport.h"

#include "UI/Controls/Response/CEQAreas.h"
#include "UI/Controls/Response/ResponseCreators.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/UIParamsCreators.h"
#include "UI/Text/CTextView.h"
#include "UI/Text/TextCreators.h"
#include "UI/Views/CViewClip.h"

#include <string>
#include <vector>

namespace zul::views_test {
namespace {

// One plain value per element over min..max, normalized linearly; writes
// are kept and told to the parameters.
class CAreaBridge : public uiparams_test::CListBridge {
public:
    // Maps the plain value linearly to 0..1; with a range of 1..11 the value 6 gives 0.5. Equal
    // bounds, as the title has, give 0 and avoid a division by zero.
    void getNormalizedValues(int group, int element, double* out) override
    {
        getValues(group, element, out);
        out[0] = max > min ? (out[0] - min) / (max - min) : 0.0;
    }
    // The inverse of getNormalizedValues: 0.5 over 1..11 is 6. It goes through setValue, so the
    // write is counted and announced there once.
    void setNormalizedValue(int group, int element, CUIParamValue normalized) override
    {
        CUIParamValue plain;
        plain[0] = min + normalized[0] * (max - min);
        setValue(group, element, plain);
    }
    void setValue(int, int element, CUIParamValue value) override
    {
        // A write past the end extends the list with zeros, which lets an added area store values
        // the test did not provide.
        if (element >= int(values.size()))
            values.resize(size_t(element) + 1, 0.0);
        values[size_t(element)] = value[0];
        ++writes;
        // The parameters are told within the write, so the view can react before setValue returns.
        EXPECT_EQ(messageOf(changed()), "");
    }
    int writes = 0;
};

// Pairs each parameter child of the view with its bridge and plain range. SetUp and makeAreas both
// walk this table, so a new parameter needs just one row here. The upper bound of the count, 64,
// is where add-area stops.
const struct {
    const char* param;
    const char* bridge;
    double min;
    double max;
} kAreaParams[] = {
    {"ui-param-count", "count", 0, 64},       {"ui-param-color", "color", 0, 15},
    {"ui-param-enable", "enable", 0, 1},      {"ui-param-height", "height", 1, 11},
    {"ui-param-highfreq", "high", 20, 96000}, {"ui-param-lowfreq", "low", 20, 96000},
    {"ui-param-title", "title", 0, 0},        {"ui-param-vertpos", "vertpos", 0, 11},
};

// Areas "ui.root.areas" 480 x 120 over 20 Hz..20 kHz (logarithmic) with
// the colour swatch "ui.swatch" (index 0 "Area A") and labels from the
// text-view template "label".
class EQAreas : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        // Registration is done once per process, while the objects below are built anew for each
        // test.
        static bool registered = false;
        if (!registered) {
            registered = true;
            static const CCreatorRecord creators[] = {
                ZUL_CREATOR("test:area-bridge", CAreaBridge),
                ZUL_CREATOR_TABLE_END,
            };
            EXPECT_EQ(CCreatorRegistry::registerTable(kUIParamsCreators), nullptr);
            EXPECT_EQ(CCreatorRegistry::registerTable(kResponseCreators), nullptr);
            EXPECT_EQ(CCreatorRegistry::registerTable(kTextCreators), nullptr);
            EXPECT_EQ(CCreatorRegistry::registerTable(creators), nullptr);
        }
        // The colour is put into the palette before the swatch entry that names it is built.
        ASSERT_EQ(messageOf(m_palette->setColor(CString("Area A"), solidColor(200, 40, 40))), "");
        ASSERT_EQ(build(node("ui:color-swatch", "swatch", {},
                             {node("core:object", "a", {{"is-color", "1"}, {"index", "0"}, {"color", "Area A"}})})),
                  "");
        ASSERT_EQ(
            build(node("ui:min-max", "freq", {{"min", "20"}, {"max", "20000"}, {"is-log", "1"}, {"scale-power", "1"}})),
            "");
        for (const auto& param : kAreaParams) {
            ASSERT_EQ(build(node("test:area-bridge", param.bridge, {})), "") << param.bridge;
            // The bounds are set before makeAreas binds any parameter to the bridge.
            bridge(param.bridge)->min = param.min;
            bridge(param.bridge)->max = param.max;
        }
        addCodeTemplate(*m_ui, "label", "ui:textview", node("ui:textview", "", {}));
    }

    // Builds the view filling a 480 x 120 root and returns the first error line. After a failed
    // build areas may be null, so check the line first.
    std::string makeAreas(bool isEditor = false)
    {
        std::vector<CodeNode> params;
        for (const auto& param : kAreaParams)
            params.push_back(node("ui:ui-param", param.param, {{"bridge", std::string("ui.") + param.bridge}}));
        const std::string error =
            build(rootNode({{"width", "480"}, {"height", "120"}}, {node("ui:eqareas", "areas",
                                                                        {{"placement", "full"},
                                                                         {"width", "full"},
                                                                         {"height", "full"},
                                                                         {"color-swatch", "ui.swatch"},
                                                                         {"min-max-freq", "ui.freq"},
                                                                         {"eqareas-label-tag", "label"},
                                                                         {"is-editor", isEditor ? "1" : "0"}},
                                                                        std::move(params))}));
        areas = dynamic_cast<CEQAreas*>(view("ui.root.areas"));
        return error;
    }

    CAreaBridge* bridge(const char* name) const { return dynamic_cast<CAreaBridge*>(m_ui->findChild(CString(name))); }

    // Replaces the whole list and announces it without touching writes, so that counter holds only
    // what came in through setValue.
    void set(const char* name, std::vector<double> values)
    {
        bridge(name)->values = std::move(values);
        ASSERT_EQ(messageOf(bridge(name)->changed()), "");
    }

    // Two areas: 200..2000 Hz and 2000..20000 Hz.
    void setTwoAreas()
    {
        set("low", {200, 2000});
        set("high", {2000, 20000});
        set("height", {3, 11});
        set("vertpos", {0, 0});
        set("color", {0, 0});
        set("enable", {1, 1});
        // The texts are in place before the title bridge announces a change. The count is set
        // last, once the other lists hold both areas' values.
        bridge("title")->texts = {"Low", "High"};
        set("title", {0, 0});
        set("count", {2});
    }

    // An area without a clip yields an empty rectangle, so a missing clip shows up as wrong
    // numbers in the comparisons.
    CRectD clipRect(int area) const
    {
        const CViewClip* clip = areas->clip(areas->areaAt(area).clip);
        return clip ? clip->requested : CRectD{};
    }

    void layout() { ASSERT_EQ(messageOf(m_renderer->render()), ""); }

    CEQAreas* areas = nullptr;
};

TEST_F(EQAreas, MissingParametersFailTheView)
{
    // None of the parameters is given here; the count is the one reported.
    ASSERT_EQ(
        build(rootNode({{"width", "100"}, {"height", "100"}},
                       {node("ui:eqareas", "none", {{"color-swatch", "ui.swatch"}, {"min-max-freq", "ui.freq"}})})),
        "Count UI parameter is missing.");
}

TEST_F(EQAreas, RectanglesInTwelfthsWhicheverFrequencyIsLower)
{
    ASSERT_EQ(makeAreas(), "");
    setTwoAreas();
    layout();
    ASSERT_EQ(areas->areaCount(), 2);
    const CRectD first = clipRect(0);
    // 200..2000 Hz of a three-decade range: the second third; three
    // twelfths high on the bottom edge.
    EXPECT_NEAR(first.x, 160.0, 1e-9);
    // One decade out of three on 480 pixels is 160 wide, and it starts one decade above 20 Hz, at
    // 160.
    EXPECT_NEAR(first.width, 160.0, 1e-9);
    EXPECT_NEAR(first.y, 90.0, 1e-9);
    // 3 / 12 of 120 is 30, so the top edge lies at 120 - 30 = 90.
    EXPECT_NEAR(first.height, 30.0, 1e-9);
    // Eleven twelfths at position 0 leave one twelfth free at the top.
    EXPECT_NEAR(clipRect(1).y, 10.0, 1e-9);
    EXPECT_NEAR(clipRect(1).height, 110.0, 1e-9);

    set("low", {2000, 2000});
    set("high", {200, 20000});
    layout();
    // Area 0 now runs from 2000 down to 200 Hz and must cover the same 160 pixels as before.
    const CRectD swapped = clipRect(0);
    EXPECT_NEAR(swapped.x, first.x, 1e-9);
    EXPECT_NEAR(swapped.width, first.width, 1e-9);
    EXPECT_STREQ(areas->areaAt(0).colorName.chars8(), "/Area A");
    ASSERT_NE(areas->areaAt(0).label, nullptr);
    EXPECT_STREQ(areas->areaAt(0).label->getAttrStringCopy(CString("title")).chars8(), "Low");
    EXPECT_TRUE(areas->prepareDraw());
}

TEST_F(EQAreas, AddStopsAtTheMaximumAndDeleteMovesLaterAreasDown)
{
    ASSERT_EQ(makeAreas(), "");
    setTwoAreas();
    set("low", {100, 1000, 5000});
    // The low list already holds a third value, 5000, while the count is 2. Adding raises the
    // count to 3 and must leave that value as it is.
    ASSERT_EQ(messageOf(areas->runEvent(CString("add-area"))), "");
    EXPECT_EQ(areas->areaCount(), 3);
    EXPECT_EQ(bridge("low")->values[2], 5000.0);

    CAttrMap attrs;
    // Deleting area 0 shifts the lists down by one: low 100, 1000, 5000 starts with 1000, 5000
    // afterwards, and height 3, 11 starts with 11.
    attrs.findOrInsert("index")->setInt(0);
    ASSERT_EQ(messageOf(areas->runEvent(CString("delete-area"), attrs)), "");
    EXPECT_EQ(areas->areaCount(), 2);
    EXPECT_EQ(bridge("low")->values[0], 1000.0);
    EXPECT_EQ(bridge("low")->values[1], 5000.0);
    EXPECT_EQ(bridge("height")->values[0], 11.0);

    // An index out of range changes nothing.
    const int writes = bridge("count")->writes;
    // With two areas left, index 2 is the first one out of range.
    attrs.findOrInsert("index")->setInt(2);
    ASSERT_EQ(messageOf(areas->runEvent(CString("delete-area"), attrs)), "");
    EXPECT_EQ(bridge("count")->writes, writes);

    set("count", {64});
    ASSERT_EQ(messageOf(areas->runEvent(CString("add-area"))), "");
    EXPECT_EQ(bridge("count")->values[0], 64.0);
    // The count of 64 came in through set, which is not counted, so an unchanged number proves
    // that add-area wrote nothing at the maximum.
    EXPECT_EQ(bridge("count")->writes, writes);
}

TEST_F(EQAreas, LoweringTheCountReleasesLabelsAndStopsDrawing)
{
    ASSERT_EQ(makeAreas(), "");
    setTwoAreas();
    layout();
    ASSERT_NE(areas->areaAt(1).label, nullptr);
    set("count", {1});
    layout();
    EXPECT_EQ(areas->areaAt(1).label, nullptr);
    // The record of area 1 outlives the lower count and only its label is gone, which is why
    // areaAt(1) can still be read above.
    EXPECT_EQ(areas->recordCount(), 2);
    set("enable", {0, 1});
    // The one area within the count is disabled; area 1 is enabled but lies beyond the count, so
    // there is nothing to draw.
    EXPECT_FALSE(areas->prepareDraw());
}

TEST_F(EQAreas, AnEditorInstanceDrawsNothingYetEdits)
{
    ASSERT_EQ(makeAreas(true), "");
    setTwoAreas();
    layout();
    EXPECT_FALSE(areas->prepareDraw());
    EXPECT_EQ(areas->areaAt(0).label, nullptr);
    // -1 stands for no clip: even after a layout an editor instance has made neither clip nor
    // label for the area.
    EXPECT_EQ(areas->areaAt(0).clip, -1);
    ASSERT_EQ(messageOf(areas->runEvent(CString("add-area"))), "");
    // The add event still works without drawing and takes the count from 2 to 3.
    EXPECT_EQ(areas->areaCount(), 3);
}

TEST_F(EQAreas, PositionsFollowTheScalePower)
{
    ASSERT_EQ(build(node("ui:min-max", "lin", {{"min", "0"}, {"max", "100"}, {"scale-power", "1"}})), "");
    ASSERT_EQ(build(node("ui:min-max", "squared", {{"min", "0"}, {"max", "100"}, {"scale-power", "2"}})), "");
    auto* linear = dynamic_cast<CMinMax*>(m_ui->findChild(CString("lin")));
    auto* squared = dynamic_cast<CMinMax*>(m_ui->findChild(CString("squared")));
    auto* log = dynamic_cast<CMinMax*>(m_ui->findChild(CString("freq")));
    ASSERT_NE(linear, nullptr);
    EXPECT_DOUBLE_EQ(CEQAreas::frequencyPosition(*linear, 25.0), 0.25);
    // With power 1 the position is not limited to 0..1, so 150 of 100 gives 1.5.
    EXPECT_DOUBLE_EQ(CEQAreas::frequencyPosition(*linear, 150.0), 1.5);
    // 200 Hz is one of the three decades above 20 Hz, so 1/3; 2 Hz is one decade below and gives
    // -1/3.
    EXPECT_NEAR(CEQAreas::frequencyPosition(*log, 200.0), 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(CEQAreas::frequencyPosition(*log, 2.0), -1.0 / 3.0, 1e-12);
    // Another power bends the axis and puts what lies below at 0.
    EXPECT_DOUBLE_EQ(CEQAreas::frequencyPosition(*squared, 50.0), 0.25);
    EXPECT_DOUBLE_EQ(CEQAreas::frequencyPosition(*squared, -10.0), 0.0);
}

} // namespace
} // namespace zul::views_test
