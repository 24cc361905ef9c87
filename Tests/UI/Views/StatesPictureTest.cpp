#include "ViewsTestSupport.h"

#include "Graphics/CLinearBitmap.h"
#include "Support/PngWriter.h"
#include "UI/Views/CColorSlotTable.h"
#include "UI/Views/CViewBaseState.h"

namespace zul::views_test {

namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;

// Three panels at 0.6 opacity, each with a knob: the first lifts to full
// opacity (a morph), the second turns "Hot" over 0.4 s (a look fade).
CodeNode panel(const char* name)
{
    return node(
        "test:swatch-view", name,
        {{"placement", "inline"},
         {"width", "70"},
         {"height", "90"},
         {"outer-border", "8"},
         {"opacity", "0.6"},
         {"duration", "0.4"},
         {"morph-duration", "0.4"}},
        {node("ui:view-state", "lift", {{"state-name", "lift"}, {"opacity", "1"}, {"duration", "0.4"}}),
         node("ui:view-state", "hover", {{"state-name", "hover"}, {"color-state", "Hot"}, {"morph-duration", "0.4"}}),
         node("test:swatch-view", "knob",
              {{"placement", "overlay"}, {"width", "30"}, {"height", "30"}, {"color", "PanelKnob"}})});
}

class StatesPictureTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        const std::pair<const char*, CColor> colors[] = {
            {"Root", solidColor(30, 30, 40)},           {"Panel", solidColor(120, 120, 120)},
            {"Panel_Hot", solidColor(240, 140, 20)},    {"PanelKnob", solidColor(40, 80, 220)},
            {"PanelKnob_Hot", solidColor(40, 80, 220)},
        };
        for (const auto& [name, color] : colors)
            ASSERT_EQ(m_palette->setColor(CString(name), color), nullptr);
        ASSERT_EQ(build(rootNode({{"width", "256"}, {"height", "128"}, {"inner-border", "10"}, {"color", "Root"}},
                                 {panel("one"), panel("two"), panel("three")}, "test:swatch-view")),
                  "");
    }

    // Renders until the render event has seen the clock at t.
    void renderAt(double t)
    {
        m_renderer->advanceClock(t - m_renderer->clock());
        ASSERT_EQ(m_renderer->render(), nullptr);
        ASSERT_EQ(m_renderer->render(), nullptr);
    }

    void save(const char* file)
    {
        ASSERT_TRUE(m_renderer->windowImage(picture));
        EXPECT_TRUE(test::PngWriter::write(picture, file));
    }

    // The red byte at the middle of a panel's left margin beside its knob.
    uint8_t redOf(const char* path)
    {
        const CRectD& c = view(path)->lastClip;
        return picture.pixelAt(int(c.x + 5), int(c.y + c.height - 5))[2];
    }

    CLinearBitmap picture;
};

} // namespace

// The pictures land in the test's working directory: views-rest.png,
// views-mid-morph.png, views-mid-fade.png and views-hover.png.
TEST_F(StatesPictureTest, RestMidMorphMidFadeAndHover)
{
    for (const char* path : {"ui.root", "ui.root.one", "ui.root.two", "ui.root.three", "ui.root.two.knob"})
        EXPECT_EQ(view(path)->unsetBaseValues().count(), 0) << path;
    renderAt(1);
    save("views-rest.png");
    const uint8_t rest = redOf("ui.root.one");
    EXPECT_EQ(redOf("ui.root.two"), rest);
    ASSERT_EQ(view("ui.root.one")->setState(CString("lift"), false), nullptr);
    ASSERT_EQ(view("ui.root.two")->runEvent(CString("mouse-enter")), nullptr);
    renderAt(1.2);
    save("views-mid-morph.png");
    const uint8_t midMorph = redOf("ui.root.one");
    EXPECT_GT(midMorph, rest);
    EXPECT_LT(midMorph, 120);
    EXPECT_TRUE(view("ui.root.two")->isLookFading);
    renderAt(1.3);
    save("views-mid-fade.png");
    EXPECT_GT(redOf("ui.root.two"), rest);
    renderAt(2);
    renderAt(2.5);
    save("views-hover.png");
    EXPECT_EQ(redOf("ui.root.one"), 120);
    EXPECT_FALSE(view("ui.root.two")->isLookFading);
    const uint8_t hot = redOf("ui.root.two");
    EXPECT_EQ(hot, redOf("ui.root.three") + (240 - 120) * 6 / 10);
    // At rest again: a pass resolves no colour and paints no tile.
    const int64_t resolutions = CColorSlotTable::resolutionCount();
    const int painted = m_renderer->paintedSectors();
    ASSERT_EQ(m_renderer->render(), nullptr);
    EXPECT_EQ(CColorSlotTable::resolutionCount(), resolutions);
    EXPECT_EQ(m_renderer->paintedSectors(), painted);
}

} // namespace zul::views_test
