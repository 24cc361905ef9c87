#include "WindowAccessSupport.h"

#include <cmath>

namespace zul::views_test {
namespace {

class GlobalSettingsTest : public WindowAccessTest {
protected:
    void set(const char* name, const char* text)
    {
        ASSERT_EQ(m_settings->setAttrString(CString(name), CString(text), true), nullptr);
    }
};

// The three factors of a setting, as the settings window's sliders give it
// and as another plug-in of the store may have written it.
TEST_F(GlobalSettingsTest, PrecisionsGiveTheirFactors)
{
    struct Row {
        const char* setting;
        double drag, wheel, shift;
    };
    const Row rows[] = {
        {"0", 0.05, 0.2, 1 / 1.5},
        {"0.5", 0.0070711, 0.031623, 0.25820},
        {"0.8", 0.0021867, 0.2 * std::pow(0.025, 0.8), 1 / (1.5 * std::pow(20.0 / 3, 0.8))},
        {"1", 0.001, 0.005, 0.1},
        {"2", 0.00002, 0.2 * 0.025 * 0.025, 0.1 / (20.0 / 3)},
        // Not a number reads as 0; outside 0..2 is clamped, so a negative
        // setting never gives a coarser factor than 0, nor NaN a NaN one.
        {"fine", 0.05, 0.2, 1 / 1.5},
        {"-3", 0.05, 0.2, 1 / 1.5},
        {"nan", 0.05, 0.2, 1 / 1.5},
        {"7", 0.00002, 0.2 * 0.025 * 0.025, 0.1 / (20.0 / 3)},
    };
    for (const Row& row : rows) {
        set("drag-precision", row.setting);
        set("mouse-wheel-precision", row.setting);
        set("shift-key-precision", row.setting);
        EXPECT_NEAR(m_settings->dragPrecision(), row.drag, row.drag * 1e-4) << row.setting;
        EXPECT_NEAR(m_settings->mouseWheelPrecision(), row.wheel, row.wheel * 1e-4) << row.setting;
        EXPECT_NEAR(m_settings->shiftKeyPrecision(), row.shift, row.shift * 1e-4) << row.setting;
    }
    // The wheel constant is the double just below 0.025.
    set("mouse-wheel-precision", "1");
    EXPECT_EQ(m_settings->mouseWheelPrecision(), std::exp(std::log(0.2) + std::log(0.024999999999999998)));
}

TEST_F(GlobalSettingsTest, SwitchesReadTextAndWhatDoesNotConvertIsOff)
{
    // Until the first setting arrives: as a setting that is no text.
    EXPECT_DOUBLE_EQ(m_settings->dragPrecision(), 0.05);
    EXPECT_DOUBLE_EQ(m_settings->mouseWheelPrecision(), 0.2);
    EXPECT_FALSE(m_settings->isShowKnobLabels());
    EXPECT_FALSE(m_settings->isShowVirtualKeyboard());
    EXPECT_FALSE(m_settings->isTabletMode());
    const char* const switches[] = {"builtin-refresh", "radial-knob-mode", "show-knob-labels", "show-virtual-keyboard",
                                    "tablet-mode"};
    const auto all = [&] {
        return std::vector<bool>{m_settings->isBuiltinRefresh(), m_settings->isRadialKnobMode(),
                                 m_settings->isShowKnobLabels(), m_settings->isShowVirtualKeyboard(),
                                 m_settings->isTabletMode()};
    };
    for (const char* name : switches)
        set(name, "true");
    EXPECT_EQ(all(), std::vector<bool>(5, true));
    for (const char* name : switches)
        set(name, "perhaps");
    EXPECT_EQ(all(), std::vector<bool>(5, false));
    set("oversampling-level", "2");
    EXPECT_EQ(m_settings->oversamplingLevel(), 2);
    set("oversampling-level", "many");
    EXPECT_EQ(m_settings->oversamplingLevel(), 0);
}

} // namespace
} // namespace zul::views_test
