#include "MetersTestSupport.h"
#include "ResponseTestSupport.h"

#include "Core/CAttrMap.h"
#include "Core/CTimer.h"
#include "Graphics/CColor.h"
#include "Graphics/CLinearBitmap.h"
#include "Support/PngWriter.h"
#include "Support/UI/CHeadlessRenderer.h"
#include "UI/Controls/Meters/CSampleRateMonitor.h"
#include "UI/Controls/Response/CFilterResponse.h"
#include "UI/Controls/Response/CGraph.h"
#include "UI/Controls/Response/CGraphLogLines.h"
#include "UI/Controls/Response/CGraphSampleRate.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CMinMax.h"
#include "UI/Views/CRenderClock.h"

#include <cmath>

namespace zul::meters_test {
namespace {

using response_test::graphColor;
using response_test::rgbAt;
using uiparams_test::CListBridge;

uint32_t rgbOf(const CColor& color)
{
    return uint32_t(color.red[255]) << 16 | uint32_t(color.green[255]) << 8 | color.blue[255];
}

bool isNear(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > 3)
            return false;
    return true;
}

// A response over list bridges (frequency in Hz, gain factor, octaves,
// type) at 44.1 kHz, drawn by a graph that fills the 200 x 200 window.
class GraphView : public MetersTest {
protected:
    void SetUp() override
    {
        MetersTest::SetUp();
        client->handleSampleRate(44100.0);
        CObject* made = nullptr;
        ASSERT_EQ(
            firstLine(buildCodeNode(
                *ui, node("ui:sample-rate-monitor", "monitor", {{"interface-client", "ui.interface-client"}}), &made)),
            "");
        monitor = dynamic_cast<CSampleRateMonitor*>(made);
        for (const char* name : {"freq", "gain", "bw", "type"}) {
            bridges[name] = uiparams_test::built<CListBridge>(ui, "test:list-bridge", name);
            ASSERT_NE(bridges[name], nullptr);
        }
        addCodeTemplate(*ui, "graph-timer", "core:timer", node("core:timer", "", {}));
        CRenderClock::set(10.0);
    }

    void setBands(const std::vector<std::array<double, 4>>& bands)
    {
        const char* names[] = {"freq", "gain", "bw", "type"};
        for (int p = 0; p < 4; ++p) {
            bridges[names[p]]->values.clear();
            for (const auto& band : bands)
                bridges[names[p]]->values.push_back(band[size_t(p)]);
        }
    }

    CFilterResponse* makeResponse(const char* name, int bands)
    {
        CObject* made = nullptr;
        EXPECT_EQ(
            firstLine(buildCodeNode(*ui,
                                    node("ui:filter-response", name,
                                         {{"sample-rate-monitor", "ui.monitor"},
                                          {"gen-array", "shared::audio.tavelfilters"},
                                          {"filter-count", std::to_string(bands)},
                                          {"inactive-timeout", "0.25"},
                                          {"combo-mode", "max"}},
                                         {node("ui:ui-param", "filter-type-param", {{"bridge", "ui.type"}}),
                                          node("ui:ui-param", "frequency", {{"bridge", "ui.freq"}, {"index", "0"}}),
                                          node("ui:ui-param", "gain", {{"bridge", "ui.gain"}, {"index", "1"}}),
                                          node("ui:ui-param", "bandwidth", {{"bridge", "ui.bw"}, {"index", "2"}})}),
                                    &made)),
            "");
        return dynamic_cast<CFilterResponse*>(made);
    }

    // Three bands and the graph over them; the first error.
    std::string makeGraph(Attrs extra = {}, double gmin = -24.0, double gmax = 24.0, int bands = 3)
    {
        setBands({{100.0, 2.0, 1.0, 1.0}, {1000.0, 0.5, 1.0, 1.0}, {6000.0, 4.0, 0.5, 1.0}});
        response = makeResponse("response", bands);
        if (!response)
            return "no response";
        const std::string error = response_test::buildGraph(*ui, "ui.response", gmin, gmax, extra);
        graph = dynamic_cast<CGraph*>(ui->findObject(CString("ui.root.graph")));
        return error.empty() && !graph ? "no graph" : error;
    }

    CHeadlessRenderer* renderer() { return dynamic_cast<CHeadlessRenderer*>(ui->findChild(CString("window"))); }

    // One render pass; the window's picture when asked.
    void render(CLinearBitmap* image = nullptr)
    {
        EXPECT_EQ(firstLine(renderer()->render()), "");
        if (image) {
            EXPECT_TRUE(renderer()->windowImage(*image));
        }
    }

    void setCurrent(int band) { EXPECT_EQ(firstLine(graph->setAttrInt(CString("current-graph"), band, true)), ""); }

    std::vector<int> slots() const
    {
        std::vector<int> found;
        for (const CGraphCurve* curve : graph->curves)
            found.push_back(curve->colorSlot);
        return found;
    }

    CSampleRateMonitor* monitor = nullptr;
    std::map<std::string, CListBridge*> bridges;
    CFilterResponse* response = nullptr;
    CGraph* graph = nullptr;
};

// One point per visible column, the gain range spread over the height with
// its maximum at the top; the pixels show the total in its colour.
TEST_F(GraphView, curvePointsAreOnePerColumnOnTheGainRange)
{
    ASSERT_EQ(makeGraph(), "");
    CLinearBitmap image;
    render(&image);
    ASSERT_EQ(graph->curves.count(), 1);
    const CGraphCurve& total = *graph->curves[0];
    EXPECT_EQ(total.colorSlot, 1);
    ASSERT_EQ(total.points.count(), 200);
    const CFilterResponse::Curve* values = response->getTotalResponse();
    ASSERT_EQ(values->count(), 200);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(total.points[i].x, double(i));
        EXPECT_DOUBLE_EQ(total.points[i].y, (1.0 - ((*values)[i] + 24.0) / 48.0) * 200.0);
    }
    // Column 5 shows the total in its colour (the stroke's coverage
    // blends its edge pixels a little).
    const double row = total.points[5].y;
    int nearest = -100;
    for (int y = 0; y < 200; ++y)
        if (isNear(rgbAt(image, 5, y), rgbOf(graphColor(1))) && std::fabs(y - row) < std::fabs(nearest - row))
            nearest = y;
    EXPECT_LE(std::fabs(nearest - row), 1.5) << "the total's colour near row " << row;
    test::PngWriter::write(image, "response-graph.png");
}

// A graph wider than its window is sampled over its visible part only: the
// points are the visible columns, and the response's range is the
// frequencies at the clip's edges.
TEST_F(GraphView, aClippedGraphSamplesItsVisibleColumns)
{
    ASSERT_EQ(makeGraph({{"width", "400"}}), "");
    render();
    ASSERT_EQ(graph->area->total().width, 400.0);
    ASSERT_EQ(graph->area->clip().width, 200.0);
    ASSERT_EQ(graph->curves.count(), 1);
    const CGraphCurve& total = *graph->curves[0];
    ASSERT_EQ(total.points.count(), 200);
    EXPECT_EQ(total.points[199].x, 199.0);
    // The last visible column is half way along 20 .. 20 000 Hz, at 632 Hz:
    // the total there is the value of a response sampled 20 .. 632 Hz.
    CFilterResponse* check = makeResponse("check", 3);
    ASSERT_NE(check, nullptr);
    check->setRange(20.0, std::exp(std::log(20.0) + 0.5 * std::log(1000.0)), 200);
    EXPECT_DOUBLE_EQ((*check->getTotalResponse())[199], (*response->getTotalResponse())[199]);
}

// Curves in order: the alternative total, the total, then per band its curve
// and its curve with dynamics, only for the highlighted and the fading band.
TEST_F(GraphView, curveOrderAndColourSlots)
{
    ASSERT_EQ(makeGraph({{"is-use-weights", "1"}, {"filter-response-alt", "ui.response"}}), "");
    render();
    EXPECT_EQ(slots(), (std::vector<int>{1})) << "no alternative group, no band";
    ASSERT_EQ(firstLine(graph->setAttrInt(CString("current-alt-group"), 0, true)), "");
    setCurrent(1);
    render();
    EXPECT_EQ(slots(), (std::vector<int>{2, 1, 0, 3}));
    EXPECT_TRUE(graph->curves[2]->isCurrent && graph->curves[2]->fades);
    EXPECT_FALSE(graph->curves[1]->fades);
    EXPECT_EQ(graph->curves[2]->points.count(), 200);
}

// Right after init (and after a group change) a band is highlighted at once;
// later the old band fades out while the new one fades in on the render
// clock; setting the same band again changes nothing. The fade timer runs
// for the fade alone.
TEST_F(GraphView, highlightFadesOnTheRenderClock)
{
    ASSERT_EQ(makeGraph({{"fade-time", "0.1"}, {"fade-fps", "20"}, {"timer-tag", "graph-timer"}}), "");
    ASSERT_NE(graph->fadeTimer, nullptr);
    CRenderClock::set(10.05);
    setCurrent(0);
    EXPECT_FALSE(graph->fading);
    EXPECT_EQ(graph->fadePosition, 1.0);
    auto* fadeTimer = dynamic_cast<CTimer*>(graph->fadeTimer);
    ASSERT_NE(fadeTimer, nullptr);
    EXPECT_FALSE(fadeTimer->isRunning());

    CRenderClock::set(11.0);
    setCurrent(2);
    EXPECT_TRUE(fadeTimer->isRunning());
    EXPECT_TRUE(graph->fading);
    EXPECT_EQ(graph->fadePosition, 0.0);
    EXPECT_EQ(graph->previousGraph, 0);
    render();
    ASSERT_EQ(slots(), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(graph->curveOpacity(*graph->curves[1]), 1.0) << "band 0 fading out";
    EXPECT_EQ(graph->curveOpacity(*graph->curves[2]), 0.0) << "band 2 fading in";
    CRenderClock::set(11.05);
    ASSERT_EQ(firstLine(graph->fadeTimer->sendEvent(CString("tick"), false)), "");
    EXPECT_NEAR(graph->fadePosition, 0.5, 1e-9);
    EXPECT_TRUE(graph->fading);
    CRenderClock::set(11.2);
    ASSERT_EQ(firstLine(graph->fadeTimer->sendEvent(CString("tick"), false)), "");
    EXPECT_EQ(graph->fadePosition, 1.0);
    EXPECT_FALSE(graph->fading);
    EXPECT_FALSE(fadeTimer->isRunning());
    setCurrent(2);
    EXPECT_EQ(graph->previousGraph, 0) << "the same band";

    // A group change forgets the bands and lets the next one switch at once.
    ASSERT_EQ(firstLine(ui->findObject(CString("ui.groups"))->sendEvent(CString("group-change"), false)), "");
    EXPECT_EQ(graph->currentGraph, -1);
    EXPECT_EQ(response->levelTime(0), -0.275);
    CRenderClock::set(11.25);
    setCurrent(1);
    EXPECT_FALSE(graph->fading);
    EXPECT_EQ(graph->fadePosition, 1.0);
}

// Without a fade timer (fade-time 0.01 or less) a new band would stay
// invisible: it switches at once.
TEST_F(GraphView, withoutAFadeTimerTheHighlightSwitchesAtOnce)
{
    ASSERT_EQ(makeGraph({{"fade-time", "0.01"}}), "");
    EXPECT_EQ(graph->fadeTimer, nullptr);
    CRenderClock::set(12.0);
    setCurrent(1);
    EXPECT_FALSE(graph->fading);
    EXPECT_EQ(graph->fadePosition, 1.0);
}

// A band-mode change holds the band's level data off for 1.1 x the
// inactive timeout and shows the band without dynamics meanwhile.
TEST_F(GraphView, bandModeChangeHoldsTheBandsLevels)
{
    ASSERT_EQ(makeGraph(), "");
    CAttrMap attrs;
    attrs.findOrInsert("index")->setInt(1);
    ASSERT_EQ(firstLine(graph->runEvent(CString("band-mode-changed"), attrs)), "");
    EXPECT_DOUBLE_EQ(response->levelTime(1), 0.275);
    EXPECT_EQ(response->levelTime(0), 0.0);
    attrs.findOrInsert("index")->setInt(3);
    ASSERT_EQ(firstLine(graph->runEvent(CString("band-mode-changed"), attrs)), "");
    EXPECT_DOUBLE_EQ(response->levelTime(1), 0.275) << "beyond the bands";
}

// A gain range of no width draws nothing; without bands only the flat line
// of an empty response is drawn, at half height, in the total's colour.
TEST_F(GraphView, emptyRangesAndEmptyResponses)
{
    ASSERT_EQ(makeGraph({}, 6.0, 6.0), "");
    EXPECT_FALSE(graph->prepareDraw());
    EXPECT_EQ(graph->curves.count(), 0);

    setBands({});
    CFilterResponse* none = makeResponse("none", 1);
    ASSERT_NE(none, nullptr);
    ASSERT_EQ(none->bandCount(), 1);
    bridges["type"]->values = {99.0};
    CObject* made = nullptr;
    ASSERT_EQ(firstLine(buildCodeNode(*ui->findChild(CString("root")),
                                      node("ui:graph", "flat",
                                           {{"placement", "overlay"},
                                            {"width", "full"},
                                            {"height", "full"},
                                            {"group-selector", "ui.groups"},
                                            {"filter-response", "ui.none"},
                                            {"min-max-freq", "ui.freq-range"},
                                            {"min-max-gain", "ui.gain-range"},
                                            {"is-empty-filter-response-shown", "1"}}),
                                      &made)),
              "");
    auto* flat = dynamic_cast<CGraph*>(made);
    ASSERT_NE(flat, nullptr);
    auto* gain = dynamic_cast<CMinMax*>(ui->findObject(CString("ui.gain-range")));
    ASSERT_EQ(firstLine(gain->setAttrDouble(CString("max"), 24.0, true)), "");
    render();
    ASSERT_EQ(flat->curves.count(), 1);
    EXPECT_EQ(flat->curves[0]->colorSlot, 1);
    ASSERT_EQ(flat->curves[0]->points.count(), 2);
    EXPECT_EQ(flat->curves[0]->points[0].y, 100.0);
    EXPECT_EQ(flat->curves[0]->points[1].x, 200.0);
    EXPECT_FALSE(flat->curves[0]->xAscending);
}

// Every subscription goes with the graph: events of the objects it listened
// to reach nothing afterwards.
TEST_F(GraphView, destroyedGraphHearsNothing)
{
    ASSERT_EQ(makeGraph({{"fade-time", "0.1"}, {"timer-tag", "graph-timer"}}), "");
    graph->destroyTree();
    graph = nullptr;
    for (const char* sender : {"ui.groups", "ui.response", "ui.freq-range", "ui.gain-range"})
        EXPECT_EQ(firstLine(ui->findObject(CString(sender))
                                ->sendEvent(CString(sender) == "ui.groups"     ? CString("group-change")
                                            : CString(sender) == "ui.response" ? CString("update")
                                                                               : CString("min-max-update"),
                                            false)),
                  "")
            << sender;
}

// ---- grid lines

class GraphLinesView : public GraphView {
protected:
    std::string makeLines(Attrs attrs)
    {
        const std::string error = makeGraph();
        if (!error.empty())
            return error;
        Attrs all = {{"placement", "overlay"}, {"width", "full"}, {"height", "full"}, {"line-color", "/GraphLines"}};
        all.insert(all.end(), attrs.begin(), attrs.end());
        CObject* made = nullptr;
        const std::string built =
            firstLine(buildCodeNode(*ui->findChild(CString("root")), node("ui:graph-log-lines", "grid", all), &made));
        lines = dynamic_cast<CGraphLogLines*>(made);
        return built.empty() && !lines ? "no grid" : built;
    }
    CGraphLogLines* lines = nullptr;
};

// 20 .. 20 000 Hz: the two edges, 26 lines inside and 17 outside; -24 .. 24
// dB in steps of 6: nine lines at i / 8. The last line of each axis lies on
// the last pixel column or row.
TEST_F(GraphLinesView, decadesAndGainSteps)
{
    ASSERT_EQ(makeLines({{"min-max-freq", "ui.freq-range"}, {"min-max-gain", "ui.gain-range"}, {"gain-step", "6"}}),
              "");
    CLinearBitmap image;
    render(&image);
    ASSERT_EQ(lines->freqLines.size(), 45u);
    int inside = 0;
    for (double p : lines->freqLines)
        inside += p > 0.0 && p < 1.0;
    EXPECT_EQ(inside, 26);
    ASSERT_EQ(lines->gainLines.size(), 9u);
    for (int i = 0; i <= 8; ++i)
        EXPECT_EQ(lines->gainLines[size_t(i)], i / 8.0);
    EXPECT_EQ(lines->drawnClips.count(), 54);
    const uint32_t color = rgbOf(graphColor(4));
    EXPECT_EQ(rgbAt(image, 199, 50), color) << "frequency line at 1";
    EXPECT_EQ(rgbAt(image, 50, 199), color) << "gain line at 1";
    EXPECT_EQ(rgbAt(image, 0, 50), color) << "frequency line at 0";
    // 1000 Hz at ln(50) / ln(1000) of 199 columns.
    const int x = int(std::floor(std::log(50.0) / std::log(1000.0) * 199.0));
    EXPECT_TRUE(rgbAt(image, x, 30) == color || rgbAt(image, x + 1, 30) == color);
    test::PngWriter::write(image, "response-grid.png");
}

// A log axis from 0 Hz has the edges only; a step of 0 no gain lines; a
// step tiny against the range no more lines than can be drawn.
TEST_F(GraphLinesView, degenerateAxes)
{
    ASSERT_EQ(makeLines({{"min-max-freq", "ui.freq-range"}, {"min-max-gain", "ui.gain-range"}, {"gain-step", "0"}}),
              "");
    auto* freq = dynamic_cast<CMinMax*>(ui->findObject(CString("ui.freq-range")));
    ASSERT_EQ(firstLine(freq->setAttrDouble(CString("min"), 0.0, true)), "");
    render();
    EXPECT_EQ(lines->freqLines, (std::vector<double>{0.0, 1.0}));
    EXPECT_TRUE(lines->gainLines.empty());
    lines->gainStep = 1e-9;
    ASSERT_EQ(firstLine(lines->runEvent(CString("lines-update"))), "");
    render();
    EXPECT_TRUE(lines->gainLines.empty());
}

// A layout change places the lines again without computing them anew, in
// the clips it already has.
TEST_F(GraphLinesView, aNarrowerAreaReplacesTheSameLines)
{
    ASSERT_EQ(makeLines({{"min-max-freq", "ui.freq-range"}, {"min-max-gain", "ui.gain-range"}, {"gain-step", "6"}}),
              "");
    render();
    const std::vector<double> before = lines->freqLines;
    const int clips = lines->clips.count();
    lines->freqLines[2] = 0.5;
    ASSERT_EQ(firstLine(lines->setAttrString(CString("width"), CString("100"), true)), "");
    render();
    EXPECT_EQ(lines->freqLines[2], 0.5) << "not recomputed";
    EXPECT_EQ(lines->clips.count(), clips);
    EXPECT_EQ(lines->clip(lines->drawnClips[2])->requested.x, 0.5 * 99.0);
}

// ---- Nyquist lines

// At 44.1 kHz both lines lie right of 20 .. 20 000 Hz; with the range up to
// 40 000 Hz and the processing rate doubled the host's line moves inside at
// t x width while the processing rate's stays outside.
TEST_F(GraphLinesView, nyquistLines)
{
    ASSERT_EQ(makeGraph(), "");
    CObject* made = nullptr;
    ASSERT_EQ(firstLine(buildCodeNode(*ui->findChild(CString("root")),
                                      node("ui:graph-sample-rate", "nyquist",
                                           {{"placement", "overlay"},
                                            {"width", "full"},
                                            {"height", "full"},
                                            {"sample-rate-monitor", "ui.monitor"},
                                            {"min-max-freq", "ui.freq-range"},
                                            {"sample-rate-color", "/ActionError"}}),
                                      &made)),
              "");
    auto* nyquist = dynamic_cast<CGraphSampleRate*>(made);
    ASSERT_NE(nyquist, nullptr);
    render();
    const double t = std::log(22050.0 / 20.0) / std::log(1000.0);
    EXPECT_GT(t, 1.0);
    EXPECT_DOUBLE_EQ(nyquist->clip(nyquist->lineClips[0])->requested.x, t * 200.0);
    EXPECT_DOUBLE_EQ(nyquist->clip(nyquist->lineClips[1])->requested.x, t * 200.0);

    auto* freq = dynamic_cast<CMinMax*>(ui->findObject(CString("ui.freq-range")));
    ASSERT_EQ(firstLine(freq->setAttrDouble(CString("max"), 40000.0, true)), "");
    monitor->processingSampleRate = 88200.0;
    ASSERT_EQ(firstLine(monitor->sendEvent(CString("update"), false)), "");
    CLinearBitmap image;
    render(&image);
    const double host = std::log(22050.0 / 20.0) / std::log(2000.0) * 200.0;
    EXPECT_DOUBLE_EQ(nyquist->clip(nyquist->lineClips[1])->requested.x, host);
    EXPECT_GT(nyquist->clip(nyquist->lineClips[0])->requested.x, 200.0);
    EXPECT_EQ(rgbAt(image, int(std::floor(host)), 20), rgbOf(graphColor(5)));
}

// The graph, its grid and the Nyquist lines report the objects they need.
TEST_F(GraphView, requiredObjectsAreReported)
{
    setBands({{1000.0, 2.0, 1.0, 1.0}});
    ASSERT_NE(makeResponse("response", 1), nullptr);
    CObject* root = ui->findChild(CString("root"));
    EXPECT_NE(firstLine(buildCodeNode(*root, node("ui:graph", "a", {{"group-selector", ""}}))).find("cannot be empty"),
              std::string::npos);
    EXPECT_NE(
        firstLine(buildCodeNode(*root, node("ui:graph-sample-rate", "b", {{"sample-rate-monitor", "ui.nothing"}})))
            .find("non-existent"),
        std::string::npos);
    EXPECT_NE(firstLine(buildCodeNode(*root, node("ui:graph-log-lines", "c", {{"ruler-freq", "ui.response"}})))
                  .find("incompatible"),
              std::string::npos);
}

} // namespace
} // namespace zul::meters_test
