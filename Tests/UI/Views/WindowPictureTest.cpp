#include "Graphics/CLinearBitmap.h"
#include "Support/PngWriter.h"
#include "UI/Views/CSectorMap.h"
#include "ViewsTestSupport.h"

#include <cstring>

namespace zul::views_test {

namespace {

CodeNode depthNode(const char* name, std::vector<std::pair<std::string, std::string>> attrs,
                   std::vector<CodeNode> children = {})
{
    return node("test:depth-view", name, std::move(attrs), std::move(children));
}

// A window of 800 x 600: a header, a side bar of three rows, a content pane
// with a grid of panels, some overlapping their pane's edge.
CodeNode describedWindow()
{
    std::vector<CodeNode> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back(depthNode(("row" + std::to_string(i)).c_str(),
                                 {{"placement", "top"}, {"width", "full"}, {"height", "120"}, {"outer-border", "6"}}));
    std::vector<CodeNode> panels;
    for (int i = 0; i < 6; ++i)
        panels.push_back(
            depthNode(("panel" + std::to_string(i)).c_str(),
                      {{"placement", "inline"}, {"width", "190"}, {"height", "150"}, {"outer-border", "8"}},
                      {depthNode("knob", {{"placement", "full"}, {"width", "50%"}, {"height", "50%"}})}));
    return rootNode(
        {{"width", "800"}, {"height", "600"}, {"inner-border", "4"}},
        {depthNode("header", {{"placement", "top"}, {"width", "full"}, {"height", "60"}, {"outer-border", "B4"}}),
         depthNode("side", {{"placement", "left"}, {"width", "200"}, {"height", "full"}, {"outer-border", "R4"}}, rows),
         depthNode("content", {{"placement", "full"}, {"width", "full"}, {"height", "full"}, {"inner-border", "10"}},
                   panels)},
        "test:depth-view");
}

} // namespace

// Each view fills its visible clip with the colour of its depth; the tiles
// of one render pass are put together and saved for a look.
TEST_F(ViewsTest, ADescribedWindowIsPaintedClipByClip)
{
    ASSERT_EQ(build(describedWindow()), "");
    ASSERT_EQ(m_renderer->render(), nullptr);
    EXPECT_EQ(m_renderer->passNumber(), 1);
    CSectorMap* map = view("ui.root")->sectorMap;
    ASSERT_EQ(map->columns(), 7);
    ASSERT_EQ(map->rows(), 5);
    EXPECT_EQ(m_renderer->paintedSectors(), 35);
    CLinearBitmap window;
    ASSERT_EQ(window.resize(800, 600), nullptr);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x) {
            const CLinearBitmap* tile = m_renderer->tile(x >> 7, y >> 7);
            ASSERT_NE(tile, nullptr);
            std::memcpy(window.pixelAt(x, y), tile->pixelAt(x & 127, y & 127), 4);
        }
    }
    // Header (depth 1), a side row (depth 2), a knob (depth 3).
    EXPECT_EQ(window.pixelAt(400, 30)[2], 200);
    EXPECT_EQ(window.pixelAt(100, 100)[1], 170);
    CView* knob = view("ui.root.content.panel2.knob");
    ASSERT_NE(knob, nullptr);
    ASSERT_FALSE(knob->lastClip.isEmpty());
    const CRectD& k = knob->lastClip;
    EXPECT_EQ(window.pixelAt(int(k.x + k.width / 2), int(k.y + k.height / 2))[0], 210);
    EXPECT_TRUE(test::PngWriter::write(window, "views-window.png"));
    // Nothing changed: the next pass paints nothing.
    ASSERT_EQ(m_renderer->render(), nullptr);
    EXPECT_EQ(m_renderer->paintedSectors(), 35);
}

} // namespace zul::views_test
