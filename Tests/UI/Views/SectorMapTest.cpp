#include "Core/CError.h"
#include "UI/Views/CSectorMap.h"
#include "ViewsTestSupport.h"

#include <gtest/gtest.h>

namespace zul::views_test {

namespace {

// Tiles that cannot be made once a count of good ones runs out.
int g_tilesBeforeFailure = -1;

class CFailingTile : public CLinearBitmap {
public:
    CError* resize(int32_t width, int32_t height) override
    {
        if (g_tilesBeforeFailure == 0)
            return ZUL_ERROR(CString(), CString("No tile"));
        if (g_tilesBeforeFailure > 0)
            --g_tilesBeforeFailure;
        return CLinearBitmap::resize(width, height);
    }
};

CLinearBitmap* failingTile()
{
    return new CFailingTile;
}

bool lists(const CSectorMap::Sector* sector, const CView* view)
{
    return sector && sector->views.indexOf(const_cast<CView*>(view)) >= 0;
}

} // namespace

// An 800 x 600 window (7 x 5 sectors) with four loose views under the root;
// tests place them where they need them.
class SectorMapTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        ASSERT_EQ(build(rootNode({{"width", "800"}, {"height", "600"}},
                                 {node("ui:view", "a", {{"width", "10"}, {"height", "10"}}),
                                  node("ui:view", "b", {{"width", "10"}, {"height", "10"}}),
                                  node("ui:view", "c", {{"width", "10"}, {"height", "10"}},
                                       {node("ui:view", "k", {{"width", "5"}, {"height", "5"}})}),
                                  node("ui:view", "d", {{"width", "10"}, {"height", "10"}})})),
                  "");
        root = view("ui.root");
        a = view("ui.root.a");
        b = view("ui.root.b");
        c = view("ui.root.c");
        k = view("ui.root.c.k");
        d = view("ui.root.d");
        map = root->sectorMap;
        for (CView* v : {a, b, c, k, d})
            place(v, CRectD());
        map->clearDirty();
    }
    void TearDown() override
    {
        g_tilesBeforeFailure = -1;
        ViewsTest::TearDown();
    }
    static void place(CView* v, const CRectD& r) { ASSERT_EQ(v->handleViewAreaUpdate(r, r), nullptr); }

    CView* root = nullptr;
    CView* a = nullptr;
    CView* b = nullptr;
    CView* c = nullptr;
    CView* k = nullptr;
    CView* d = nullptr;
    CSectorMap* map = nullptr;
};

TEST_F(SectorMapTest, TheGridHasOneSectorMoreThanTheWholeOnes)
{
    EXPECT_EQ(map->columns(), 7);
    EXPECT_EQ(map->rows(), 5);
    const struct {
        double width;
        int columns;
    } cases[] = {{255, 2}, {256, 3}, {0, 1}, {-20, 1}, {1e12, 128}};
    for (const auto& row : cases) {
        ASSERT_EQ(map->resize(root, row.width, 100), nullptr);
        EXPECT_EQ(map->columns(), row.columns) << row.width;
        EXPECT_EQ(map->rows(), 1);
    }
    ASSERT_EQ(map->resize(root, 800, 600), nullptr);
    map->clearDirty();
    EXPECT_EQ(map->resize(root, 800.4, 599.6), nullptr);
    EXPECT_EQ(map->dirtyCount(), 0);
}

// Every pixel a rectangle covers in part counts, so slivers at sector edges
// (UI scale 1.25 and 1.5) find their sectors.
TEST_F(SectorMapTest, SectorRangesCoverEveryTouchedPixel)
{
    const struct {
        CRectD rect;
        int firstColumn, lastColumn;
    } cases[] = {
        {{10, 10, 0.000005, 10}, 0, -1}, {{-50, 10, 100, 10}, 0, 0},   {{700, 10, 5000, 10}, 5, 6},
        {{255.6, 10, 1, 10}, 1, 2},      {{127.8, 10, 0.3, 10}, 0, 1}, {{128, 10, 128, 10}, 1, 1},
    };
    for (const auto& row : cases) {
        int firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;
        map->getSectorRange(row.rect, firstColumn, lastColumn, firstRow, lastRow);
        EXPECT_EQ(firstColumn, row.firstColumn) << row.rect.x;
        EXPECT_EQ(lastColumn, row.lastColumn) << row.rect.x;
    }
    map->invalidateRect(CRectD{10, 10, 0.000005, 10}, a);
    EXPECT_EQ(map->dirtyCount(), 0);
}

TEST_F(SectorMapTest, AMoveWithinTheSameSectorsMarksOnlyTheOldRectangle)
{
    place(a, CRectD{10, 10, 20, 20});
    map->clearDirty();
    place(a, CRectD{12, 14, 20, 20});
    ASSERT_EQ(map->dirtyCount(), 1);
    const CRectD& dirty = map->sector(0, 0)->dirtyRect;
    EXPECT_EQ(dirty.x, 10);
    EXPECT_EQ(dirty.y, 10);
    EXPECT_EQ(dirty.width, 20);
    EXPECT_EQ(dirty.height, 20);
    EXPECT_TRUE(lists(map->sector(0, 0), a));
    place(a, CRectD{200, 14, 20, 20});
    EXPECT_FALSE(lists(map->sector(0, 0), a));
    EXPECT_TRUE(lists(map->sector(1, 0), a));
}

// Marks far apart in one sector stay apart, so the pass redraws each
// rather than their bounding box; a mark next to a part of its rows, or
// inside one, joins it; past the room a mark joins the part it grows least.
TEST_F(SectorMapTest, MarksFarApartInASectorStayApartAndNeighboursJoin)
{
    map->clearDirty();
    const CDirtyParts& parts = map->sector(1, 0)->dirtyParts;
    map->invalidateRect(CRectD{130.5, 10, 20, 5}, nullptr);
    ASSERT_EQ(parts.count(), 1);
    EXPECT_EQ(parts[0].x, 2);
    EXPECT_EQ(parts[0].y, 10);
    EXPECT_EQ(parts[0].width, 21);
    EXPECT_EQ(parts[0].height, 6);
    map->invalidateRect(CRectD{150, 10, 16, 5}, nullptr);
    ASSERT_EQ(parts.count(), 1);
    EXPECT_EQ(parts[0].width, 37);
    map->invalidateRect(CRectD{140, 11, 4, 2}, nullptr);
    EXPECT_EQ(parts.count(), 1);
    map->invalidateRect(CRectD{200, 100, 16, 20}, nullptr);
    ASSERT_EQ(parts.count(), 2);
    EXPECT_EQ(parts[1].y, 100);
    // Nine marks, each too far from the others to join them.
    map->clearDirty();
    for (int i = 0; i < 9; ++i)
        map->invalidateRect(CRectD{128.0 + 48 * (i % 3), 48.0 * (i / 3), 20, 20}, nullptr);
    EXPECT_EQ(parts.count(), CDirtyParts::kMaxParts);
    for (int i = 0; i < 9; ++i) {
        const int x = 48 * (i % 3), y = 48 * (i / 3);
        bool held = false;
        for (const CRectI& part : parts)
            held =
                held || (x >= part.x && x + 21 <= part.x + part.width && y >= part.y && y + 21 <= part.y + part.height);
        EXPECT_TRUE(held) << i;
    }
    map->clearDirty();
    EXPECT_TRUE(parts.isEmpty());
}

TEST_F(SectorMapTest, TheHitTestTakesTheTopmostViewHoldingTheUnroundedPoint)
{
    place(a, CRectD{100, 100, 50, 50});
    place(b, CRectD{-10, 200, 50, 50});
    const struct {
        double x, y;
        CView* const* expected;
    } cases[] = {
        {100, 100, &a},  {149.9, 149.9, &a},   {150, 120, &root},    {120, 150, &root},
        {-0.4, 210, &b}, {-0.5, 210, nullptr}, {210, -0.6, nullptr}, {900, 10, nullptr},
    };
    for (const auto& row : cases)
        EXPECT_EQ(map->getViewAt(row.x, row.y, false), row.expected ? *row.expected : nullptr) << row.x << "," << row.y;
}

TEST_F(SectorMapTest, TheLaterRegistrationAndTheGreaterKeyLieOnTop)
{
    a->zIndex = b->zIndex = 5;
    place(a, CRectD{300, 300, 50, 50});
    place(b, CRectD{300, 300, 50, 50});
    EXPECT_EQ(map->getViewAt(310, 310, false), b);
    place(a, CRectD());
    place(b, CRectD());
    a->zIndex = 6;
    place(a, CRectD{300, 300, 50, 50});
    place(b, CRectD{300, 300, 50, 50});
    EXPECT_EQ(map->getViewAt(310, 310, false), a);
    const CArray<CView*>& views = map->sector(2, 2)->views;
    ASSERT_EQ(views.count(), 3);
    EXPECT_EQ(views[1], b);
    EXPECT_EQ(views[2], a);
}

TEST_F(SectorMapTest, ADecorativeViewIsHitOnlyByAHintSearchForItsHint)
{
    d->isDecorative = true;
    place(d, CRectD{500, 10, 50, 50});
    EXPECT_EQ(map->getViewAt(510, 20, false), root);
    EXPECT_EQ(map->getViewAt(510, 20, true), nullptr); // no hint up to the root
    d->hint = CString("Gain");
    EXPECT_EQ(map->getViewAt(510, 20, true), d);
    EXPECT_EQ(map->getViewAt(510, 20, false), root);
    // A view without a hint answers a hint search with its parent's.
    c->hint = CString("Band");
    place(c, CRectD{10, 400, 100, 100});
    place(k, CRectD{20, 410, 20, 20});
    EXPECT_EQ(map->getViewAt(25, 415, true), c);
    EXPECT_EQ(map->getViewAt(25, 415, false), k);
}

TEST_F(SectorMapTest, AResizeThatAddsAColumnListsTheViewsOfTheNewSectors)
{
    place(a, CRectD{900, 10, 50, 20}); // beyond the grid: clamped into column 6
    EXPECT_TRUE(lists(map->sector(6, 0), a));
    for (int i = 0; i < 35; ++i)
        map->sectorAt(i)->isBackgroundValid = true;
    map->clearDirty();
    map->invalidateRect(CRectD{400, 300, 10, 10}, nullptr); // sector (3, 2), index 17
    ASSERT_EQ(map->resize(root, 1000, 600), nullptr);
    ASSERT_EQ(map->columns(), 8);
    EXPECT_EQ(map->dirtyList()[0], 3 + 2 * 8) << "a kept sector keeps its mark under its new index";
    EXPECT_TRUE(lists(map->sector(7, 0), a));
    EXPECT_FALSE(lists(map->sector(6, 0), a));
    EXPECT_TRUE(lists(map->sector(6, 0), root));
    EXPECT_FALSE(lists(map->sector(7, 0), root));
    for (int i = 0; i < 40; ++i)
        EXPECT_FALSE(map->sectorAt(i)->isBackgroundValid) << i;
    // The new last column and row.
    EXPECT_EQ(map->dirtyCount(), 1 + 5 + 7);
    EXPECT_EQ(map->getViewAt(910, 15, false), a);
    ASSERT_EQ(map->resize(root, 200, 200), nullptr);
    for (int32_t index : map->dirtyList())
        EXPECT_LT(index, 4);
    EXPECT_EQ(map->dirtyCount(), 3);
}

// The sectors a growing grid lists afresh (the old last column and row,
// and the new ones) list the views a grid made at that size lists, in the
// same order: z-order, then the tree's order.
TEST_F(SectorMapTest, AGrownGridListsItsNewSectorsAsAGridMadeAtItsSize)
{
    b->zIndex = 2;
    k->zIndex = -1;
    place(a, CRectD{100, 100, 500, 300});
    place(b, CRectD{120, 90, 700, 40});
    place(c, CRectD{0, 250, 900, 500});
    place(k, CRectD{10, 260, 20, 600});
    place(d, CRectD{1100, 900, 30, 30}); // beyond both grids: clamped into their last sectors
    ASSERT_EQ(map->resize(root, 200, 200), nullptr);
    ASSERT_EQ(map->columns(), 2);
    ASSERT_EQ(map->resize(root, 1000, 800), nullptr);
    CSectorMap fresh;
    ASSERT_EQ(fresh.resize(root, 1000, 800), nullptr);
    ASSERT_EQ(map->columns(), fresh.columns());
    ASSERT_EQ(map->rows(), fresh.rows());
    for (int i = 1; i < fresh.columns() * fresh.rows(); ++i) { // all but the kept (0, 0)
        const CArray<CView*>& grown = map->sectorAt(i)->views;
        const CArray<CView*>& made = fresh.sectorAt(i)->views;
        ASSERT_EQ(grown.count(), made.count()) << "sector " << i;
        for (int v = 0; v < made.count(); ++v)
            EXPECT_EQ(grown[v], made[v]) << "sector " << i << ", place " << v;
    }
    EXPECT_TRUE(lists(fresh.sector(fresh.columns() - 1, fresh.rows() - 1), d));
    const CArray<CView*>& crossed = fresh.sector(0, 2)->views; // a, c and k overlap there
    ASSERT_EQ(crossed.count(), 4);
    EXPECT_EQ(crossed[0], k);
    EXPECT_EQ(crossed[1], root);
    EXPECT_EQ(crossed[2], a);
    EXPECT_EQ(crossed[3], c);
}

// A view clamped into the last column of a small grid must not stay listed
// there once the grid grows past it: its own range no longer reaches that
// sector, so its removal would never look there.
TEST_F(SectorMapTest, ShrinkGrowAndDeleteLeaveNoViewBehind)
{
    place(a, CRectD{400, 10, 100, 50});
    ASSERT_EQ(map->resize(root, 200, 600), nullptr);
    EXPECT_TRUE(lists(map->sector(1, 0), a));
    ASSERT_EQ(map->resize(root, 800, 600), nullptr);
    EXPECT_FALSE(lists(map->sector(1, 0), a));
    EXPECT_TRUE(lists(map->sector(3, 0), a));
    a->destroyTree();
    EXPECT_EQ(map->getViewAt(200, 20, false), root);
    EXPECT_EQ(map->getViewAt(420, 20, false), root);
}

TEST_F(SectorMapTest, AFailedResizeLeavesTheGridAsItWas)
{
    place(a, CRectD{100, 100, 50, 50});
    map->setTileFactory(failingTile);
    g_tilesBeforeFailure = 3;
    CError* error = map->resize(root, 1200, 900);
    ASSERT_NE(error, nullptr);
    const std::vector<std::string> lines = linesOf(error);
    EXPECT_EQ(lines.front(), "No tile");
    EXPECT_EQ(lines.size(), 4u); // the tile, the sector, the resize
    EXPECT_FALSE(map->isResizing());
    EXPECT_EQ(map->columns(), 7);
    EXPECT_EQ(map->rows(), 5);
    EXPECT_EQ(map->getViewAt(110, 110, false), a);
    g_tilesBeforeFailure = -1;
    ASSERT_EQ(map->resize(root, 1200, 900), nullptr);
    EXPECT_EQ(map->columns(), 10);
    EXPECT_EQ(map->getViewAt(110, 110, false), a);
    EXPECT_EQ(map->sector(9, 7)->tile->width(), 128);
}

// A static view hidden below a dynamic one is still in the cached
// background; the sector must be drawn whole, or the cache brings it back.
TEST_F(SectorMapTest, HidingAStaticViewBelowADynamicOneDropsTheBackground)
{
    place(a, CRectD{10, 10, 50, 50});
    b->isDynamic = true;
    b->zIndex = a->zIndex + 1;
    place(b, CRectD{20, 20, 50, 50});
    map->sectorAt(0)->isBackgroundValid = true;
    EXPECT_TRUE(map->isInSectorBackground(0, a));
    EXPECT_FALSE(map->isInSectorBackground(0, b));
    ASSERT_EQ(a->setAttrString(CString("is-hidden"), CString("1"), true), nullptr);
    EXPECT_FALSE(map->sectorAt(0)->isBackgroundValid);
}

} // namespace zul::views_test
