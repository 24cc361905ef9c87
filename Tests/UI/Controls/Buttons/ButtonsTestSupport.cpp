/*
 * Turns small shape descriptions into palettes, image sets and view trees that the control tests
 * draw and measure. SetUp starts the base window, registers the creators, then fills the shared
 * tree with the palette, the recorder and the nine-piece set. A test then builds its root view,
 * sends mouse messages, and calls render, which refreshes the window picture that the pixel
 * readers look at. Until the first render that picture holds nothing of the test's views.
 */
#include "ButtonsTestSupport.h"

#include "Core/CCreatorRegistry.h"
#include "Core/CStringList.h"
#include "Graphics/CImage.h"
#include "Graphics/CImageLayer.h"
#include "Graphics/CImageSet.h"
#include "Graphics/CPalette.h"
#include "UI/Controls/Buttons/ButtonsCreators.h"
#include "UI/Controls/ControlsCreators.h"
#include "UI/Params/UIParamsCreators.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Resources/CPaletteObject.h"

#include <memory>
#include <set>

namespace zul::buttons_test {

// The static set outlives the single fixtures, so a SetUp that runs again for the next test skips
// tables it has seen. It remembers addresses, not contents, so a table must have static storage.
void registerOnce(const CCreatorRecord* table)
{
    static std::set<const CCreatorRecord*> registered;
    if (registered.insert(table).second) {
        EXPECT_EQ(CCreatorRegistry::registerTable(table), nullptr);
    }
}

namespace {

// Shade s gives red s, so the red byte names the image.
CColor shadeRamp()
{
    CColor color;
    for (int i = 0; i < CColor::kShades; ++i) {
        color.red[i] = uint8_t(i);
        color.green[i] = 100;
        color.blue[i] = 50;
    }
    return color;
}

// The shape needs at least one pixel, because the sample shade is read from the first one. The
// image comes back as a raw pointer that the caller has to hand on.
CImage* rectangleImage(const ImageShape& shape)
{
    // Two bytes per pixel: the shade in the first, the coverage in the last.
    std::vector<uint8_t> pixels(size_t(shape.width) * shape.height * 4, 255);
    // Only the first of each pixel's four bytes is overwritten; the others stay 255. In an image
    // 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    for (int32_t y = 0; y < shape.height; ++y) {
        for (int32_t x = 0; x < shape.width; ++x)
            pixels[(size_t(y) * shape.width + x) * 4] = uint8_t(shape.shadeAt ? shape.shadeAt(x, y) : shape.shade);
    }
    // The source merely points into the local vector, so encode has to run before this function
    // returns.
    CImageLayer::Source source;
    source.pixels = pixels.data();
    source.width = shape.width;
    source.rows = shape.height;
    auto* layer = new CImageLayer;
    EXPECT_TRUE(layer->encode(1.0, 0, source, 2, false));
    // Encoding leaves the sample shade to the loader, which takes the first
    // pixel's.
    layer->sampleShade = pixels[0];
    auto* image = new CImage;
    image->layers.add(layer);
    return image;
}

} // namespace

// Ignores the list id and appends to whatever the caller's list already holds.
CError* CTestItemList::getListItems(int32_t, CStringList& out)
{
    for (const std::string& item : items)
        out.add(CString(item.c_str()));
    return nullptr;
}

// The new items are stored before the notification, so a listener that asks for the list while
// being notified gets the new ones.
CError* CTestItemList::setItems(std::vector<std::string> newItems)
{
    items = std::move(newItems);
    return notifyListUpdated();
}

void CTestPluginControl::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_HANDLER(info, CTestPluginControl, "on-ab", onAB);
}

// A refused swap returns before the counter, so swaps counts successful requests only.
CError* CTestPluginControl::onAB()
{
    if (fail)
        return ZUL_ERROR(fullName(), "@zulstr_test_swap The swap failed.");
    ++swaps;
    return nullptr;
}

void ControlsViewTest::registerControlClasses()
{
    registerOnce(kUIParamsCreators);
    registerOnce(kControlsCreators);
    registerOnce(kButtonsCreators);
    // Static because registerOnce recognises a table by its address, which must stay the same from
    // call to call.
    static const CCreatorRecord testCreators[] = {
        ZUL_CREATOR("test:item-list", CTestItemList),
        ZUL_CREATOR("test:plugin-control", CTestPluginControl),
        ZUL_CREATOR_TABLE_END,
    };
    registerOnce(testCreators);
}

void ControlsViewTest::SetUp()
{
    views_test::ViewsTest::SetUp();
    registerControlClasses();
    CObject* pal = views_test::addObject(*m_shared, "core:object", "pal");
    auto palette = std::make_unique<CPalette>();
    ASSERT_TRUE(palette->setColor(CString("Panel"), shadeRamp()));
    // The values 9 and 8 lie far below the nine-piece shades 100 to 170, so a disabled face or
    // text can't pass for a frame piece.
    ASSERT_TRUE(palette->setColor(CString("Disabled"), solidColor(9, 9, 9)));
    ASSERT_TRUE(palette->setColor(CString("DisabledText"), solidColor(8, 8, 8)));
    ASSERT_TRUE(palette->updateDefaultColor());
    dynamic_cast<CPaletteObject*>(views_test::addObject(*pal, "palette", "test"))->adoptDataSet(std::move(palette));
    addRecorder();
    addImageSet("nine", ninePieces());
}

void ControlsViewTest::addRecorder()
{
    recorder =
        dynamic_cast<views_test::CEventRecorder*>(views_test::addObject(*m_ui, "test:event-recorder", "recorder"));
    ASSERT_NE(recorder, nullptr);
}

void ControlsViewTest::addImageSet(const char* name, const std::vector<ImageShape>& images,
                                   const std::vector<std::pair<const char*, int32_t>>& ranges)
{
    auto set = std::make_unique<CImageSet>(1.0);
    for (const ImageShape& shape : images)
        ASSERT_TRUE(set->setImage(shape.index, rectangleImage(shape)));
    // With {"large", 8} a frame that asks for image 6 gets image 14. A name given twice keeps the
    // last value.
    for (const auto& [rangeName, first] : ranges)
        set->ranges.findOrInsert(CString(rangeName))->value = CImageRange{first, first};
    auto* object = dynamic_cast<CImageSetObject*>(views_test::addObject(*m_shared, "imageset", name));
    ASSERT_NE(object, nullptr);
    object->adoptDataSet(std::move(set));
}

std::vector<ImageShape> ControlsViewTest::ninePieces()
{
    // Left corners are 10 wide and right ones 4, top ones 8 high and bottom ones 6, so mixed-up
    // sides show in the measured sizes.
    const int32_t sizes[8][2] = {{6, 6}, {10, 5}, {4, 5}, {6, 8}, {10, 6}, {4, 6}, {10, 8}, {4, 8}};
    std::vector<ImageShape> images;
    for (int32_t i = 0; i < 8; ++i)
        images.push_back(ImageShape{i, sizes[i][0], sizes[i][1], nineShade(i)});
    return images;
}

std::string ControlsViewTest::buildRoot(std::vector<CodeNode> children, int width, int height)
{
    return build(views_test::rootNode(
        {{"palette", "test"}, {"width", std::to_string(width)}, {"height", std::to_string(height)}}, children));
}

// A failed assertion leaves only this method: the calling test runs on, and window may still hold
// the earlier picture.
void ControlsViewTest::render()
{
    ASSERT_EQ(linesOf(m_renderer->render()), std::vector<std::string>{});
    ASSERT_TRUE(m_renderer->windowImage(window));
}

int ControlsViewTest::red(int x, int y) const
{
    // Red is the third byte of a pixel, at offset 2.
    return window.pixelAt(x, y)[2];
}

std::vector<int> ControlsViewTest::reds(int x, int y, int count) const
{
    std::vector<int> row;
    for (int i = 0; i < count; ++i)
        row.push_back(red(x + i, y));
    return row;
}

CError* ControlsViewTest::mouse(CView& view, const char* name, std::vector<std::pair<const char*, int>> attrs)
{
    CAttrMap map;
    for (const auto& [attr, value] : attrs)
        map.findOrInsert(attr)->setInt(value);
    return view.runEvent(CString(name), map);
}

std::vector<std::string> ControlsViewTest::recorded() const
{
    std::vector<std::string> seen;
    for (const auto& event : recorder->events) {
        auto found = event.find("what");
        // An event without "what" still yields an entry, which keeps the result in step with the
        // number and order of the events.
        seen.push_back(found == event.end() ? "?" : found->second);
    }
    return seen;
}

void ControlsViewTest::clearRecorded()
{
    recorder->events.clear();
}

CodeNode ControlsViewTest::recordOn(const char* event, const char* what)
{
    // The target path names the object that addRecorder creates, and recorded() later reads the
    // "what" given here.
    return node("ui:view-command", what,
                {{"on-event", event},
                 {"run-event", "record"},
                 {"run-event-target", "/ui.recorder"},
                 {"run-event-params", "."},
                 {"what", what}});
}

} // namespace zul::buttons_test
