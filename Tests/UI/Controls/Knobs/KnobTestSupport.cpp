/*
 * Builds the smallest view tree in which a knob can be drawn, with colours chosen so that a pixel
 * tells which layer and image it came from. The set-up puts a palette and an image strip under the
 * shared object, and the node builders then describe a swatch and knobs that refer to them by
 * name. A test sets up first, builds the tree, looks the knob up, sends it events or settings, and
 * renders to read pixels back.
 */
#include "KnobTestSupport.h"

#include "Core/CAttrMap.h"
#include "Core/CCreatorRegistry.h"
#include "Graphics/CImage.h"
#include "Graphics/CImageLayer.h"
#include "Graphics/CImageSet.h"
#include "Graphics/CPalette.h"
#include "UI/Controls/ControlsCreators.h"
#include "UI/Controls/Knobs/KnobsCreators.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Resources/CPaletteObject.h"
#include "UI/Resources/ResourcesCreators.h"

#include <memory>

namespace zul::knobs_test {

namespace {

// Fills one channel with the shade number itself and leaves the others 0, so shade 115 in channel
// 0 gives red 115 and the tests can compare pixels with shades directly.
CColor channelRamp(int channel)
{
    CColor ramp;
    for (int i = 0; i < CColor::kShades; ++i) {
        ramp.red[i] = channel == 0 ? uint8_t(i) : 0;
        ramp.green[i] = channel == 1 ? uint8_t(i) : 0;
        ramp.blue[i] = channel == 2 ? uint8_t(i) : 0;
    }
    return ramp;
}

CImageLayer* solidLayer(int32_t width, int32_t height, int32_t shade, int32_t slot)
{
    // Each pixel has four bytes: the loop puts the shade in the first and the rest stay 255. The
    // source holds only a raw pointer into this vector, so the encoding must happen before the
    // function returns.
    std::vector<uint8_t> pixels(size_t(width) * height * 4, 255);
    for (size_t i = 0; i < size_t(width) * height; ++i)
        pixels[i * 4] = uint8_t(shade);
    CImageLayer::Source source;
    source.pixels = pixels.data();
    source.width = width;
    source.rows = height;
    auto* layer = new CImageLayer;
    EXPECT_TRUE(layer->encode(1.0, slot, source, 2, false));
    layer->sampleShade = shade;
    return layer;
}

void registerKnobClasses()
{
    static bool registered = false;
    if (registered)
        return;
    // Set-up runs again for each test, and some tests call it themselves, so the tables are
    // registered once per process. The flag is set first, so a failed registration is reported
    // once and not repeated.
    registered = true;
    EXPECT_EQ(CCreatorRegistry::registerTable(kControlsCreators), nullptr);
    EXPECT_EQ(CCreatorRegistry::registerTable(kKnobsCreators), nullptr);
}

} // namespace

void KnobTest::SetUp()
{
    ValueControlsTest::SetUp();
    registerKnobClasses();
    CObject* pal = views_test::addObject(*m_shared, "core:object", "pal");
    auto palette = std::make_unique<CPalette>();
    ASSERT_TRUE(palette->setColor(CString("Knob"), channelRamp(0)));
    ASSERT_TRUE(palette->setColor(CString("KnobIndicator"), channelRamp(1)));
    ASSERT_TRUE(palette->setColor(CString("Accent"), channelRamp(2)));
    ASSERT_TRUE(palette->setColor(CString("Disabled"), solidColor(9, 9, 9)));
    ASSERT_TRUE(palette->updateDefaultColor());
    dynamic_cast<CPaletteObject*>(views_test::addObject(*pal, "palette", "knobs"))->adoptDataSet(std::move(palette));
    auto set = std::make_unique<CImageSet>(1.0);
    for (int32_t i = 10; i <= 20; ++i) {
        auto* image = new CImage;
        // Image 13 gets body shade 113, which the red ramp turns into red 113, so the pixel names
        // the frame that was picked.
        image->layers.add(solidLayer(8, 6, 100 + i, 0));
        image->layers.add(solidLayer(4, 2, 200, 2));
        ASSERT_TRUE(set->setImage(i, image));
    }
    set->ranges.findOrInsert(CString("Knob"))->value = CImageRange{10, 20};
    auto* object = dynamic_cast<CImageSetObject*>(views_test::addObject(*m_shared, "imageset", "strip"));
    ASSERT_NE(object, nullptr);
    object->adoptDataSet(std::move(set));
}

CodeNode KnobTest::knobNode(const char* name, const char* bridge, Attrs attrs, std::vector<CodeNode> children)
{
    Attrs all{{"color-swatch", "ui.root.swatch"},
              {"image-set", "shared::strip"},
              {"image-set-range", "Knob"},
              {"color", "Knob"},
              {"color-index", "3"},
              {"width", "40"},
              {"height", "40"}};
    // The caller's attributes follow the defaults, and a repeated name takes the later value:
    // width 70 replaces 40, so a centre of 0.5 lies at 35.
    all.insert(all.end(), attrs.begin(), attrs.end());
    children.insert(children.begin(),
                    {paramNode("ui-param", bridge), node("ui:ui-param-controller", "ui-param-controller",
                                                         {{"ui-param", "^ui-param"},
                                                          {"timer-tag", "timer"},
                                                          {"update-fps", "0"},
                                                          {"active-audio-groups", "ui.root.groups"}})});
    return node("ui:knob", name, std::move(all), std::move(children));
}

std::string KnobTest::buildKnobs(std::vector<CodeNode> views, int width, int height)
{
    // The swatch goes in ahead of the knobs, whose init fails if the object they name is not
    // found. Its index 3 matches the knobs' default colour index and leads to "Accent".
    views.insert(views.begin(),
                 node("ui:color-swatch", "swatch", {},
                      {node("core:object", "c3", {{"is-color", "true"}, {"index", "3"}, {"color", "Accent"}})}));
    return build(views_test::rootNode(
        {{"palette", "knobs"}, {"width", std::to_string(width)}, {"height", std::to_string(height)}},
        std::move(views)));
}

CKnob* KnobTest::knob(const char* name) const
{
    // Null if the object is not a knob, so tests check the result before using it.
    return dynamic_cast<CKnob*>(m_root->findObject(CString((std::string("ui.root.") + name).c_str())));
}

CError* KnobTest::mouse(CKnob& target, const char* name, std::vector<std::pair<const char*, double>> attrs)
{
    CAttrMap map;
    for (const auto& [key, number] : attrs) {
        const std::string text(key);
        // The name decides the type: coordinates and delta are doubles, the button an integer, and
        // any other name a flag that is true unless 0. A new numeric attribute has to be added
        // here.
        if (text == "x" || text == "y" || text == "delta")
            map.findOrInsert(key)->setDouble(number);
        else if (text == "button")
            map.findOrInsert(key)->setInt(int32_t(number));
        else
            map.findOrInsert(key)->setBool(number != 0);
    }
    return target.runEvent(CString(name), map);
}

void KnobTest::setSetting(const char* name, const char* value)
{
    ASSERT_EQ(globalSettings->setAttrString(CString(name), CString(value), true), nullptr);
}

void KnobTest::renderWindow()
{
    // The pass must log nothing. The same bitmap is refilled, so a reference a test took earlier
    // shows the new pixels.
    EXPECT_EQ(linesOf(m_renderer->render()), std::vector<std::string>{});
    EXPECT_TRUE(m_renderer->windowImage(window));
}

} // namespace zul::knobs_test
