#include "SpectrumViewSupport.h"

#include "Core/CTimer.h"
#include "Graphics/CLinearBitmap.h"
#include "Support/PngWriter.h"
#include "UI/Views/CRenderClock.h"

#include <cmath>

namespace zul::spectrum_test {
namespace {

using SpectrumView = SpectrumViewTest;

// A live view needs a name to subscribe under, a static one must have none;
// a timer exists only for a timeout above 0.01 s.
TEST_F(SpectrumView, InitChecksTheNameAndMakesTheTimer)
{
    EXPECT_EQ(makeSpectrum({{"is-static", "1"}, {"viz-name", "spectrum"}}),
              "Visual object name is defined for static spectrum.");
    m_ui->findChild(CString("root"))->destroyTree();
    EXPECT_EQ(makeSpectrum({}), "Visual object name is not defined.");
    m_ui->findChild(CString("root"))->destroyTree();
    for (const char* timeout : {"0", "0.01"}) {
        ASSERT_EQ(makeSpectrum({{"viz-name", "spec"}, {"inactive-timeout", timeout}, {"timer-tag", "spectrum-timer"}}),
                  "");
        EXPECT_EQ(spectrum()->updateTimer(), nullptr) << timeout;
        m_ui->findChild(CString("root"))->destroyTree();
    }
    ASSERT_EQ(makeSpectrum({{"viz-name", "spec"}, {"inactive-timeout", "0.5"}, {"timer-tag", "spectrum-timer"}}), "");
    ASSERT_NE(spectrum()->updateTimer(), nullptr);
    EXPECT_DOUBLE_EQ(spectrum()->updateTimer()->period(), 0.5);
    m_ui->findChild(CString("root"))->destroyTree();
    // A static view subscribes to nothing: the exchange hands it nothing.
    ASSERT_EQ(makeSpectrum({{"is-static", "1"}, {"export-slot", "0"}}), "");
    deliver("", item(0, 0, 0));
    EXPECT_EQ(spectrum()->heldCount(), 0);
    EXPECT_EQ(spectrum()->getStaticItem(), nullptr);
}

// Own spectra go to the entry whose letter names their channel, in the
// selected group only; a group change drops them all.
TEST_F(SpectrumView, OwnChannelsByTheirLetters)
{
    ASSERT_EQ(makeSpectrum({{"viz-name", "spec"}, {"export-slot", "-1"}, {"export-group", "-1"}}), "");
    setList("audio-channel-list", {"A", "C"});
    setList("audio-channel-names", {"L", "R"});
    setList("audio-group-name", {"Main", "Side"});
    EXPECT_EQ(textOf(spectrum()->channelNames()), "L,R");
    EXPECT_EQ(textOf(spectrum()->groupName()), "Main");
    ASSERT_EQ(presentFlags(), (std::vector<int>{0, 0}));
    deliver("spec", item(2, 0, -1, 3.0));
    EXPECT_EQ(presentFlags(), (std::vector<int>{0, 1}));
    EXPECT_EQ(spectrum()->heldSpectrum(1)->values()[5], 3.0);
    deliver("spec", item(1, 0, -1));
    deliver("spec", item(0, 1, -1));
    deliver("other", item(0, 0, -1));
    EXPECT_EQ(presentFlags(), (std::vector<int>{0, 1}));
    deliver("spec", item(0, 0, -1));
    EXPECT_EQ(presentFlags(), (std::vector<int>{1, 1}));

    ASSERT_EQ(messageOf(m_ui->findChild(CString("groups"))->setAttrInt(CString("group-index"), 1, true)), "");
    EXPECT_EQ(presentFlags(), (std::vector<int>{0, 0}));
    EXPECT_TRUE(spectrum()->prepareDraw() == false);
    deliver("spec", item(0, 0, -1));
    EXPECT_EQ(presentFlags(), (std::vector<int>{0, 0}));
    deliver("spec", item(0, 1, -1));
    EXPECT_EQ(presentFlags(), (std::vector<int>{1, 0}));
}

// Imported spectra are held by channel index, which grows the arrays; an
// index no instance has is refused.
TEST_F(SpectrumView, ImportedChannelsGrowTheHeldArrays)
{
    ASSERT_EQ(makeSpectrum({{"viz-name", "spec"}, {"export-slot", "3"}, {"export-group", "-1"}}), "");
    EXPECT_EQ(spectrum()->heldCount(), 0);
    deliver("spec", item(5, 2, 3));
    EXPECT_EQ(presentFlags(), (std::vector<int>{0, 0, 0, 0, 0, 1}));
    for (int32_t channel : {-1, -2147483647 - 1, 64, 1000000})
        deliver("spec", item(channel, 0, 3));
    deliver("spec", item(1, 0, 4));
    EXPECT_EQ(presentFlags(), (std::vector<int>{0, 0, 0, 0, 0, 1}));
    deliver("spec", item(63, 0, 3, 1.0, 5));
    EXPECT_EQ(spectrum()->heldCount(), 64);
}

// While frozen nothing changes; a clear asked for meanwhile is done once, on
// release; a group change releases the freeze and its button.
TEST_F(SpectrumView, FreezeHoldsTheData)
{
    ASSERT_EQ(makeSpectrum({{"viz-name", "spec"}, {"export-slot", "0"}, {"export-group", "-1"}},
                           {node("ui:view", "freeze", {{"is-active", "1"}})}),
              "");
    CSpectrum* view = spectrum();
    deliver("spec", item(0, 0, 0));
    CAttrMap attrs;
    attrs.findOrInsert("source")->setFromChars("ui.swatch");
    EXPECT_EQ(messageOf(view->runEvent(CString("freeze"), attrs)),
              "Incompatible type of object 'ui.swatch' ('ui.swatch')");
    attrs.findOrInsert("source")->setFromChars(".nothing");
    EXPECT_EQ(messageOf(view->runEvent(CString("freeze"), attrs)),
              "Unable to find object '.nothing' ('ui.root.spectrum.nothing')");
    EXPECT_FALSE(view->isFrozen());

    attrs.findOrInsert("source")->setFromChars(".freeze");
    attrs.findOrInsert("state")->setBool(false);
    ASSERT_EQ(messageOf(view->runEvent(CString("freeze"), attrs)), "");
    EXPECT_TRUE(view->isFrozen());
    deliver("spec", item(1, 0, 0));
    view->clearVizData();
    view->clearVizData();
    EXPECT_EQ(presentFlags(), (std::vector<int>{1}));

    int clears = 0;
    deliver("spec", item(0, 0, 0, 2.0));
    attrs.findOrInsert("state")->setBool(true);
    ASSERT_EQ(messageOf(view->runEvent(CString("freeze"), attrs)), "");
    clears += presentFlags() == std::vector<int>{0};
    deliver("spec", item(0, 0, 0));
    ASSERT_EQ(messageOf(view->runEvent(CString("freeze"), attrs)), "");
    clears += presentFlags() == std::vector<int>{0};
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(presentFlags(), (std::vector<int>{1}));

    attrs.findOrInsert("state")->setBool(false);
    ASSERT_EQ(messageOf(view->runEvent(CString("freeze"), attrs)), "");
    ASSERT_EQ(messageOf(view->runEvent(CString("group-change"))), "");
    EXPECT_FALSE(view->isFrozen());
    EXPECT_EQ(presentFlags(), (std::vector<int>{0}));
    EXPECT_EQ(view->findChild(CString("freeze"))->getAttrInt(CString("is-active"), -1), 0);
}

// The timer drops what was not updated within the timeout, and clears once
// nothing is left.
TEST_F(SpectrumView, TheTimerAgesSpectraOut)
{
    ASSERT_EQ(makeSpectrum({{"viz-name", "spec"},
                            {"export-slot", "0"},
                            {"export-group", "-1"},
                            {"inactive-timeout", "0.5"},
                            {"timer-tag", "spectrum-timer"}}),
              "");
    CRenderClock::set(10.0);
    deliver("spec", item(0, 0, 0));
    CRenderClock::set(10.4);
    deliver("spec", item(1, 0, 0));
    CTimer* timer = spectrum()->updateTimer();
    ASSERT_NE(timer, nullptr);
    CRenderClock::set(10.6);
    ASSERT_EQ(messageOf(timer->tick()), "");
    EXPECT_EQ(presentFlags(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(spectrum()->isCurveDirty());
    CRenderClock::set(10.95);
    ASSERT_EQ(messageOf(timer->tick()), "");
    EXPECT_EQ(presentFlags(), (std::vector<int>{0, 0}));
}

// The spectra of all channels that arrive between two render passes are
// combined once, in the next pass, into the curve of the newest of each;
// arriving computes nothing.
TEST_F(SpectrumView, ArrivingSpectraAreCombinedOncePerRenderPass)
{
    ASSERT_EQ(makeSpectrum({{"viz-name", "spec"}, {"export-slot", "0"}, {"export-group", "-1"}}), "");
    CSpectrum* view = spectrum();
    for (int32_t channel = 0; channel < 4; ++channel)
        deliver("spec", item(channel, 0, 0, 1e-5));
    ASSERT_EQ(messageOf(m_renderer->render()), "");
    ASSERT_GT(view->curve().count(), 300);
    for (int round = 1; round <= 3; ++round) {
        const int64_t before = view->curveComputations();
        double sum = 0.0;
        for (int repeat = 0; repeat < 2; ++repeat) {
            sum = 0.0;
            for (int32_t channel = 0; channel < 4; ++channel) {
                const double power = 1e-5 * (round + channel + repeat);
                sum += power;
                deliver("spec", item(channel, 0, 0, power));
            }
        }
        EXPECT_EQ(view->curveComputations(), before) << round;
        ASSERT_EQ(messageOf(m_renderer->render()), "");
        EXPECT_EQ(view->curveComputations(), before + 1) << round;
        EXPECT_NEAR(view->curveWork().combined.values()[100], 10.0 * std::log10(sum / 4 + 1e-20), 1e-9) << round;
        ASSERT_EQ(messageOf(m_renderer->render()), "");
        EXPECT_EQ(view->curveComputations(), before + 1) << "a pass without news computes nothing";
    }
}

// A flat spectrum at -50 dB draws its line across the middle of the view
// over a fill of 0.45 of its colour; above it the background stays. Saved as
// spectrum-filled.png.
TEST_F(SpectrumView, TheCurveIsDrawnOverItsFill)
{
    bridge("filled")->values = {1.0};
    ASSERT_EQ(makeSpectrum({{"viz-name", "spec"}, {"export-slot", "0"}, {"export-group", "-1"}},
                           {node("ui:ui-param", "ui-param-filled-display", {{"bridge", "ui.filled"}})}),
              "");
    EXPECT_TRUE(spectrum()->isFilled());
    deliver("spec", item(0, 0, 0, 1e-5));
    ASSERT_EQ(messageOf(m_renderer->render()), "");
    ASSERT_GT(spectrum()->curve().count(), 300);
    CLinearBitmap window;
    ASSERT_TRUE(m_renderer->windowImage(window));
    EXPECT_TRUE(test::PngWriter::write(window, "spectrum-filled.png"));

    // The fill's colour as the bitmap blends it over the cleared tile.
    const CColor color = solidColor(250, 200, 40);
    CLinearBitmap fill;
    ASSERT_EQ(fill.resize(1, 1), nullptr);
    std::fill(fill.pixels(), fill.pixels() + 4, uint8_t(0));
    const CPointD top{0.0, 0.0};
    fill.fillBelowPolyline(&top, 1, 0, 0, CRectI{0, 0, 1, 1}, color, 255, 0.45);
    auto rgb = [](const uint8_t* p) { return std::vector<int>{p[2], p[1], p[0]}; };
    auto lineRow = [&](int x) {
        int y = 0;
        while (y < 100 && rgb(window.pixelAt(x, y)) == std::vector<int>{0, 0, 0})
            ++y;
        return y;
    };
    for (int x : {10, 200, 390}) {
        const int y = lineRow(x);
        EXPECT_NEAR(y, 50, 1) << x;
        EXPECT_EQ(rgb(window.pixelAt(x, y)), (std::vector<int>{250, 200, 40})) << x;
        EXPECT_EQ(rgb(window.pixelAt(x, y + 1)), rgb(fill.pixelAt(0, 0))) << x;
        EXPECT_EQ(rgb(window.pixelAt(x, 99)), rgb(fill.pixelAt(0, 0))) << x;
    }
    // Without the fill only the line is left.
    bridge("filled")->setValue(0.0);
    EXPECT_FALSE(spectrum()->isFilled());
    ASSERT_EQ(messageOf(m_renderer->render()), "");
    ASSERT_TRUE(m_renderer->windowImage(window));
    EXPECT_EQ(rgb(window.pixelAt(200, lineRow(200))), (std::vector<int>{250, 200, 40}));
    EXPECT_EQ(rgb(window.pixelAt(200, lineRow(200) + 1)), (std::vector<int>{0, 0, 0}));
}

// A filled curve that moves changes the fill only between its old and its
// new line: below both the same colour blends over the same pixels. The
// view asks for no more rows than its line moves through.
TEST_F(SpectrumView, AMovingFilledCurveRedrawsOnlyTheRowsItsLineMoves)
{
    bridge("filled")->values = {1.0};
    ASSERT_EQ(makeSpectrum({{"viz-name", "spec"}, {"export-slot", "0"}, {"export-group", "-1"}},
                           {node("ui:ui-param", "ui-param-filled-display", {{"bridge", "ui.filled"}})}),
              "");
    deliver("spec", item(0, 0, 0, 1e-5));
    ASSERT_EQ(messageOf(m_renderer->render()), "");
    const double height = spectrum()->lastTotal.height;
    ASSERT_GT(height, 90);
    deliver("spec", item(0, 0, 0, 1.3e-5));
    ASSERT_EQ(messageOf(spectrum()->runEvent(CString("render-pass"))), "");
    ASSERT_FALSE(spectrum()->pendingRects.isEmpty());
    for (const CRectD& r : spectrum()->pendingRects) {
        EXPECT_GT(r.y, 0.3 * height);
        EXPECT_LT(r.y + r.height, 0.7 * height) << "the fill below both lines is drawn again";
    }
    ASSERT_EQ(messageOf(m_renderer->render()), "");
}

} // namespace
} // namespace zul::spectrum_test

namespace zul::spectrum_test {
namespace {

// The slope counts as changed beyond 2^-52 only; the smoothing index is the
// value rounded half away from zero; both mark the curve for the next pass.
TEST_F(SpectrumView, SlopeAndSmoothingParameters)
{
    ASSERT_EQ(makeSpectrum({{"viz-name", "spec"},
                            {"export-slot", "0"},
                            {"slope-bridge", "ui.slope"},
                            {"ui-param-tag", "ui:ui-param"},
                            {"smoothing-bridge", "ui.smoothing"}}),
              "");
    CSpectrum* view = spectrum();
    EXPECT_FALSE(view->prepareDraw());
    bridge("slope")->setValue(2.220446049250313e-16);
    EXPECT_FALSE(view->isCurveDirty());
    bridge("slope")->setValue(4.5);
    EXPECT_TRUE(view->isCurveDirty());
    EXPECT_EQ(view->slope(), 4.5);
    const struct {
        double value;
        int32_t index;
    } rows[] = {{2.5, 3}, {-0.5, -1}, {11.0, 11}, {1.49, 1}};
    for (const auto& row : rows) {
        view->prepareDraw();
        bridge("smoothing")->setValue(row.value);
        EXPECT_EQ(view->smoothing(), row.index) << row.value;
        EXPECT_TRUE(view->isCurveDirty()) << row.value;
    }
    for (const char* message : {"min-max-update", "min-max-freq-update"}) {
        view->prepareDraw();
        ASSERT_EQ(messageOf(view->runEvent(CString(message))), "");
        EXPECT_TRUE(view->isCurveDirty()) << message;
    }
}

} // namespace
} // namespace zul::spectrum_test
