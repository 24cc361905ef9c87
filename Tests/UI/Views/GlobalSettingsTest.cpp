#include "UI/Views/CGlobalSettings.h"

#include "ViewsTestSupport.h"

#include <cmath>

namespace zul::views_test {

namespace {

class GlobalSettings : public ViewsTest {
protected:
    CGlobalSettings* settings()
    {
        return dynamic_cast<CGlobalSettings*>(addObject(*m_ui, "ui:global-settings", "global-settings"));
    }
};

} // namespace

// Each precision setting p gives its factor; a text that is not a number
// counts as p = 0, and before any setting the factors of p = 0 hold.
TEST_F(GlobalSettings, PrecisionsGiveTheirFactors)
{
    CGlobalSettings* made = settings();
    ASSERT_NE(made, nullptr);
    EXPECT_DOUBLE_EQ(made->dragPrecision(), 0.05);
    EXPECT_DOUBLE_EQ(made->mouseWheelPrecision(), 0.2);
    EXPECT_DOUBLE_EQ(made->shiftKeyPrecision(), 2.0 / 3.0);
    struct Case {
        const char* setting;
        double drag, wheel, shift;
    };
    const Case cases[] = {
        {"1", 0.001, 0.005, 0.1},
        {"0", 0.05, 0.2, 2.0 / 3.0},
        {"fine", 0.05, 0.2, 2.0 / 3.0},
        {"0.5", 0.05 * std::sqrt(0.02), 0.2 * std::sqrt(0.025), 1.0 / (1.5 * std::sqrt(20.0 / 3.0))},
    };
    for (const Case& c : cases) {
        for (const char* name : {"drag-precision", "mouse-wheel-precision", "shift-key-precision"})
            ASSERT_EQ(made->setAttrString(CString(name), CString(c.setting), true), nullptr);
        EXPECT_NEAR(made->dragPrecision(), c.drag, 1e-15) << c.setting;
        EXPECT_NEAR(made->mouseWheelPrecision(), c.wheel, 1e-15) << c.setting;
        EXPECT_NEAR(made->shiftKeyPrecision(), c.shift, 1e-15) << c.setting;
    }
}

TEST_F(GlobalSettings, FlagsFollowTheirAttributes)
{
    CGlobalSettings* made = settings();
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->isRadialKnobMode() || made->isShowKnobLabels() || made->isTabletMode());
    for (const char* name : {"radial-knob-mode", "show-knob-labels", "tablet-mode"})
        ASSERT_EQ(made->setAttrString(CString(name), CString("true"), true), nullptr);
    EXPECT_TRUE(made->isRadialKnobMode() && made->isShowKnobLabels() && made->isTabletMode());
    ASSERT_EQ(made->setAttrString(CString("show-knob-labels"), CString("0"), true), nullptr);
    EXPECT_FALSE(made->isShowKnobLabels());
}

} // namespace zul::views_test
