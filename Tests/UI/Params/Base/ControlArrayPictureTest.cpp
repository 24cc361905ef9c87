#include "Graphics/CLinearBitmap.h"
#include "Support/PngWriter.h"
#include "UI/Params/Base/ControlArrayTestSupport.h"

#include <cstring>

namespace zul::uiparams_test {

namespace {

// The window's pixels put together from the renderer's tiles.
bool stitch(const CHeadlessRenderer& renderer, CLinearBitmap& window, int width, int height)
{
    if (window.resize(width, height))
        return false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const CLinearBitmap* tile = renderer.tile(x >> 7, y >> 7);
            if (!tile)
                return false;
            std::memcpy(window.pixelAt(x, y), tile->pixelAt(x & 127, y & 127), 4);
        }
    }
    return true;
}

} // namespace

// A row of eight routing buttons painted without a window: five routed to
// listed channels, one to a channel the list does not have ("error"), two
// disabled. Saved as control-array-row.png; the buttons' own colours are
// compared exactly, each band shows the button's value position.
TEST_F(ControlArrayTest, aRowOfRoutingButtonsIsPainted)
{
    ASSERT_EQ(firstLine(values->setItems({{"---", 0}, {"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}})), "");
    elementsBridge("routing", {1, 2, 0, 3, 9, 4, 1, 2});
    ASSERT_EQ(makeArray({{"object-tag", "routing-button"}, {"object-value-list", "ui.values"}, {"object-count", "8"}},
                        {codeNode("ui:ui-param", "ui-param-values", {{"bridge", "ui.routing"}})}),
              "");
    for (int32_t i : {6, 7})
        ASSERT_EQ(firstLine(array->object(i)->setAttrString(CString("is-disabled"), CString("1"), true)), "");
    ASSERT_EQ(firstLine(renderer->render()), "");
    CLinearBitmap window;
    ASSERT_TRUE(stitch(*renderer, window, 400, 40));
    EXPECT_TRUE(test::PngWriter::write(window, "control-array-row.png"));

    const std::vector<std::vector<uint8_t>> expected = {{40, 150, 70}, {40, 150, 70}, {40, 150, 70},   {40, 150, 70},
                                                        {200, 50, 40}, {40, 150, 70}, {120, 120, 120}, {120, 120, 120}};
    for (int32_t i = 0; i < 8; ++i) {
        const CRectD& clip = array->object(i)->lastClip;
        ASSERT_FALSE(clip.isEmpty()) << i;
        const uint8_t* right = window.pixelAt(int(clip.x + clip.width) - 2, int(clip.y + clip.height / 2));
        EXPECT_EQ((std::vector<uint8_t>{right[2], right[1], right[0]}), expected[size_t(i)]) << i;
    }
    const CRectD& first = array->object(0)->lastClip;
    const uint8_t* band = window.pixelAt(int(first.x) + 1, int(first.y + first.height / 2));
    EXPECT_EQ((std::vector<uint8_t>{band[2], band[1], band[0]}), (std::vector<uint8_t>{120, 220, 140}));
}

} // namespace zul::uiparams_test
