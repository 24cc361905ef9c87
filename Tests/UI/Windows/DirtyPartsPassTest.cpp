// A pass with the cache valid restores and redraws each dirty part of a
// sector on its own: the pixels between two marks far apart stay as the
// last pass left them.
#include "RendererTestSupport.h"

#include "UI/Views/CSectorMap.h"

#include <cstring>

#ifndef _WIN32

namespace zul::windows_test {
namespace {

uint32_t pixelOf(const CLinearBitmap& bitmap, int x, int y)
{
    uint32_t value;
    std::memcpy(&value, bitmap.pixelAt(x, y), 4);
    return value & 0xFFFFFF;
}

bool holds(const CRectI& r, int x, int y)
{
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

class DirtyPartsPass : public RendererTest {};

// The cache of the meter's sector is marked blue, then two rectangles far
// apart are made dirty: the pixels of each part come from the cache, and
// none between them.
TEST_F(DirtyPartsPass, TwoMarksFarApartRestoreTheirPartsAndNothingBetween)
{
    ASSERT_EQ(build(sceneWindow("w", {{"is-main-window", "true"}})), "");
    CWindowRenderer* window = renderer("ui.w");
    ASSERT_EQ(linesOf(window->render()), std::vector<std::string>{});
    CSectorMap& map = *window->sectorMap();
    CSectorMap::Sector& sector = *map.sector(1, 0);
    ASSERT_TRUE(sector.isBackgroundValid);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const uint32_t blue = 0x0000FF;
            std::memcpy(sector.backgroundCache.pixelAt(x, y), &blue, 4);
        }
    CView* meter = view("ui.w.meter");
    map.invalidateRect({130, 10, 10, 10}, meter);
    map.invalidateRect({230, 100, 10, 10}, meter);
    ASSERT_EQ(sector.dirtyParts.count(), 2);
    ASSERT_EQ(linesOf(window->render()), std::vector<std::string>{});
    const CRectI first{2, 10, 11, 11}, second{102, 100, 11, 11};
    int blue = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const bool restored = pixelOf(*sector.tile, x, y) == 0x0000FF;
            blue += restored ? 1 : 0;
            if (restored != (holds(first, x, y) || holds(second, x, y)))
                FAIL() << x << "," << y << " " << std::hex << pixelOf(*sector.tile, x, y);
        }
    EXPECT_EQ(blue, 2 * 11 * 11);
    EXPECT_TRUE(sector.dirtyParts.isEmpty());
}

} // namespace
} // namespace zul::windows_test

#endif
