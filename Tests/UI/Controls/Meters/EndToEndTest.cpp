#include "MetersTestSupport.h"

#include "Support/UI/CHeadlessRenderer.h"
#include "UI/Controls/Meters/CLevelMeter.h"
#include "UI/Params/Base/EditorOnInstance.h"
#include "UI/Params/CValueList.h"

#include <cmath>

namespace zul::meters_test {
namespace {

using uiparams_test::EditorOnInstance;

// A real instance with its own editor; the output meter of the editor
// follows the instance's output meter module through the exchange.
class MeterOnInstance : public MetersTest {
protected:
    void SetUp() override
    {
        MetersTest::SetUp();
        ASSERT_EQ(instance.open(), "");
        root = buildWindow(*instance.ui);
        ASSERT_NE(root, nullptr);
        CObject* made = nullptr;
        ASSERT_EQ(firstLine(buildCodeNode(
                      *instance.ui,
                      node("ui:value-list-manual", "levels",
                           {{"add-empty-value", "0"}, {"is-add-manual-items", "0"}, {"separator-char", ""}}),
                      &made)),
                  "");
        levels = dynamic_cast<CValueList*>(made);
        ASSERT_NE(levels, nullptr);
        made = nullptr;
        ASSERT_EQ(firstLine(buildCodeNode(
                      *root,
                      node("ui:level-meter-base", "output-meter",
                           {{"width", "20"},
                            {"height", "100"},
                            {"combo-mode", "max"},
                            {"is-export-peaks", "true"},
                            {"out-format", "%.1f"},
                            {"out-value-list", "ui.levels"}},
                           {node("ui:level-meter-listener", "listener", {{"viz-name", "plugin.modMain.modMeterOut"}})}),
                      &made)),
                  "");
        meter = dynamic_cast<CLevelMeterBase*>(made);
        ASSERT_NE(meter, nullptr);
    }

    void TearDown() override
    {
        instance.close();
        MetersTest::TearDown();
    }

    // seconds of a 440 Hz sine of the amplitude on both inputs, the
    // exchange's timer running after every 50 ms.
    void play(double seconds, double amplitude)
    {
        const int32_t frames = 441;
        std::vector<double> left(frames), right(frames), outLeft(frames), outRight(frames);
        for (int32_t block = 0; block < int32_t(seconds * 100.0); ++block) {
            for (int32_t i = 0; i < frames; ++i) {
                const double t = double(played + i) / 44100.0;
                left[size_t(i)] = right[size_t(i)] = amplitude * std::sin(2.0 * 3.14159265358979323846 * 440.0 * t);
            }
            const void* ins[2] = {left.data(), right.data()};
            void* outs[2] = {outLeft.data(), outRight.data()};
            instance.wrapper->processBlock(ins, outs, frames);
            played += frames;
            if (block % 5 == 4) {
                ASSERT_EQ(firstLine(instance.exchange->runEvent(CString("on-timer"))), "");
            }
        }
    }

    // The lamp meter as the editor's output meter has it, painted by the
    // instance editor's headless renderer.
    CLevelMeter* lampMeter()
    {
        EXPECT_EQ(firstLine(buildCodeNode(
                      *instance.ui, node("ui:min-max", "range", {{"min", "-60"}, {"max", "6"}, {"scale-power", "1"}}))),
                  "");
        EXPECT_EQ(firstLine(buildCodeNode(*root, node("ui:ruler", "scale",
                                                      {{"placement", "left"},
                                                       {"ruled-view", "ui.root.lamps"},
                                                       {"min-max", "ui.range"},
                                                       {"ruler-size", "28"}}))),
                  "");
        CObject* made = nullptr;
        EXPECT_EQ(firstLine(buildCodeNode(
                      *root,
                      node("ui:level-meter", "lamps",
                           {{"placement", "overlay"},
                            {"alignment-h", "left"},
                            {"alignment-v", "top"},
                            {"outer-border", "L40 T10"},
                            {"width", "24"},
                            {"height", "100"},
                            {"color", "LevelMeter"},
                            {"is-vertical", "true"},
                            {"lamp-size", "4"},
                            {"zone-yellow", "-12"},
                            {"zone-red", "0"},
                            {"is-peak-shown", "true"},
                            {"is-update-ruler-scale", "true"},
                            {"ruler-scale", "ui.root.scale"},
                            {"min-max", "ui.range"},
                            {"combo-mode", "max"}},
                           {node("ui:level-meter-listener", "listener", {{"viz-name", "plugin.modMain.modMeterOut"}})}),
                      &made)),
                  "");
        return dynamic_cast<CLevelMeter*>(made);
    }

    // Lamps of each bar drawn fully lit in the view.
    std::vector<double> litLamps(const CLevelMeter& lamps) const
    {
        std::vector<double> lit(2, 0.0);
        for (const CLevelMeterDrawItem& item : lamps.drawItems) {
            if (item.ownClip && item.image && item.opacity == 1.0) {
                // Only the part inside the view's 100 pixels.
                const double top = std::fmax(item.rect.y, 0.0);
                const double bottom = std::fmin(item.rect.y + item.rect.height, 100.0);
                lit[item.rect.x < 12 ? 0 : 1] += std::fmax(0.0, bottom - top) / lamps.lampHeight;
            }
        }
        return lit;
    }

    EditorOnInstance instance;
    CView* root = nullptr;
    CValueList* levels = nullptr;
    CLevelMeterBase* meter = nullptr;
    int64_t played = 0;
};

// Silence reads the floor of the output's anti-denormal noise; a sine at
// half of full scale reads about -6.0 dB on each channel.
TEST_F(MeterOnInstance, theOutputMeterExportsTheInstancesLevels)
{
    play(0.5, 0.0);
    CLevelMeterListener& listener = *meter->listeners[0];
    ASSERT_EQ(listener.channelCount(), 2);
    for (int32_t channel = 0; channel < 2; ++channel) {
        CMeterLevel level;
        EXPECT_TRUE(listener.getChannelLevel(channel, true, level)) << channel;
        // The output carries the graph's anti-denormal noise, far below
        // anything audible.
        EXPECT_LE(level.level, -200.0) << channel;
    }
    ASSERT_EQ(textsOf(*levels).size(), 2u);
    play(1.0, 0.5);
    EXPECT_EQ(textsOf(*levels), (std::vector<std::string>{"-6.0", "-6.0"}));
    EXPECT_NEAR(meter->sumPeak, -6.02, 0.05);
}

// The lamp meter follows the instance's output: dark in silence, lit up
// through lamp 19, where -6 dB lies (coordinate 19.8), for a sine at half
// of full scale.
TEST_F(MeterOnInstance, theLampMeterFollowsTheInstancesOutput)
{
    CLevelMeter* lamps = lampMeter();
    ASSERT_NE(lamps, nullptr);
    auto* renderer = dynamic_cast<CHeadlessRenderer*>(instance.ui->findChild(CString("window")));
    ASSERT_NE(renderer, nullptr);
    play(0.3, 0.0);
    ASSERT_EQ(firstLine(renderer->render()), "");
    ASSERT_EQ(firstLine(renderer->render()), "");
    ASSERT_EQ(lamps->lampCount, 25);
    EXPECT_EQ(litLamps(*lamps), (std::vector<double>{0.0, 0.0}));
    play(1.0, 0.5);
    ASSERT_EQ(firstLine(renderer->render()), "");
    const double u = lamps->lampCoordinate(-6.02);
    EXPECT_NEAR(u, 19.8, 0.1);
    EXPECT_EQ(litLamps(*lamps), (std::vector<double>{20.0, 20.0}));
}

} // namespace
} // namespace zul::meters_test
