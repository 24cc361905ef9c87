/*
 * Checks how views turn names into palette colours, brushes and images, and what they do when a
 * name or slot is missing. The fixture puts the data sets into the shared tree, and most tests
 * then build a window with one view "v" covering it. Colour tables resolve lazily: a change of
 * name, state or palette sets isDirty, and the next colour lookup rebuilds the rows and clears it.
 * Lookups are compared by pointer with the palette's own entries, while drawing tests read the red
 * byte of tile pixels to tell which colour was used.
 */
#include "ViewsTestSupport.h"

#include "Graphics/CBrush.h"
#include "Graphics/CBrushSet.h"
#include "Graphics/CImage.h"
#include "Graphics/CImageLayer.h"
#include "Graphics/CImageSet.h"
#include "Graphics/CPalette.h"
#include "UI/Resources/CBrushSetObject.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Resources/CPaletteObject.h"
#include "UI/Views/CColorSlotTable.h"
#include "UI/Views/CRenderClock.h"

#include <cmath>
#include <memory>

namespace zul::views_test {

namespace {

// The order matters, because pixel checks expect the index as the red byte: "Default" is 0,
// "Panel" 1 and "Disabled" 8. A new name belongs at the end, or those numbers shift.
const char* const kColorNames[] = {"Default", "Panel",  "PanelEdge", "PanelEdge_Hot", "Edge",  "Edge_Hot",
                                   "Panela",  "Panelc", "Disabled",  "DisabledText",  "Frame", "Panel_Hot"};

// A shared tree with the palette "test" (each colour's red byte its index),
// the brush set "brushes" (sizes 0.5 and 1.5) and the image set "images"
// (4 x 4 opaque images at 2 and 3, the range "r" starting at 2).
class ResourcesTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        CObject* pal = addObject(*m_shared, "core:object", "pal");
        auto palette = std::make_unique<CPalette>();
        for (uint8_t i = 0; i < std::size(kColorNames); ++i)
            ASSERT_TRUE(palette->setColor(CString(kColorNames[i]), solidColor(i, 0, 0)));
        ASSERT_TRUE(palette->updateDefaultColor());
        // Taken before the move below, which hands the palette over to its object; the tests keep
        // only this raw pointer.
        testPalette = palette.get();
        dynamic_cast<CPaletteObject*>(addObject(*pal, "palette", "test"))->adoptDataSet(std::move(palette));
        auto brushes = std::make_unique<CBrushSet>();
        for (double width : {0.5, 1.5}) {
            auto* brush = new CBrush;
            brush->width = width;
            brushes->brushes.add(brush);
        }
        testBrushes = brushes.get();
        dynamic_cast<CBrushSetObject*>(addObject(*m_shared, "brushset", "brushes"))->adoptDataSet(std::move(brushes));
        auto images = std::make_unique<CImageSet>(1.0);
        // Image 2 paints with layer slot 0, which "v" has, and image 3 with slot 5, which it
        // lacks, so one set serves both the normal and the missing-slot case.
        for (int number : {2, 3})
            ASSERT_TRUE(images->setImage(number, squareImage(number == 2 ? 0 : 5)));
        images->ranges.findOrInsert(CString("r"))->value = CImageRange{2, 3};
        dynamic_cast<CImageSetObject*>(addObject(*m_shared, "imageset", "images"))->adoptDataSet(std::move(images));
    }

    static CImage* squareImage(int32_t slot)
    {
        static const std::vector<uint8_t> opaque(4 * 16, 255);
        CImageLayer::Source source;
        source.pixels = opaque.data();
        source.width = 4;
        source.rows = 4;
        auto* image = new CImage;
        auto* layer = new CImageLayer;
        // EXPECT and not ASSERT, since a failing ASSERT returns without a value and cannot be used
        // in a function that returns one.
        EXPECT_TRUE(layer->encode(1.0, slot, source, 1, false));
        image->layers.add(layer);
        return image;
    }

    const CColor* named(const char* name) const { return testPalette->getColor(CString(name), 0); }

    // Returns the build's error text, empty on success. The window is 256 x 128, so its second
    // tile column starts at x = 128, and "v" fills it whole.
    std::string buildWindow(std::vector<std::pair<std::string, std::string>> rootAttrs,
                            std::vector<std::pair<std::string, std::string>> viewAttrs = {})
    {
        rootAttrs.push_back({"width", "256"});
        rootAttrs.push_back({"height", "128"});
        viewAttrs.push_back({"placement", "overlay"});
        viewAttrs.push_back({"width", "full"});
        viewAttrs.push_back({"height", "full"});
        return build(rootNode(rootAttrs, {node("test:fill-view", "v", viewAttrs)}));
    }

    CPalette* testPalette = nullptr;
    CBrushSet* testBrushes = nullptr;
};

} // namespace

TEST_F(ResourcesTest, ColourNamesJoinTheBaseTheSlotAndTheState)
{
    ASSERT_EQ(buildWindow({{"palette", "test"}}), "");
    CColorSlotTable* table = view("ui.root.v")->colorSlotTable;
    table->setSlotColorName(1, CString("Edge"));
    // A leading slash drops the base: "Edge" on the base "Panel" gives "PanelEdge", but "/Edge"
    // gives plain "Edge". The state comes last, after an underscore.
    table->setSlotColorName(2, CString("/Edge"));
    struct Row {
        const char* state;
        int slot;
        const char* color;
    };
    const Row rows[] = {{"", 0, "Panel"},        {"", 1, "PanelEdge"},        {"", 2, "Edge"},
                        {"Hot", 0, "Panel_Hot"}, {"Hot", 1, "PanelEdge_Hot"}, {"Hot", 2, "Edge_Hot"}};
    for (const Row& row : rows) {
        table->selectState(CString(row.state));
        EXPECT_EQ(table->getSlotColor(row.slot), named(row.color)) << row.state << " " << row.slot;
    }
    // "color" replaces the base.
    ASSERT_EQ(view("ui.root.v")->setAttrString(CString("color"), CString("Frame"), true), nullptr);
    // Back to no state, as the loop ended in "Hot" and the lookup would otherwise ask for
    // "Frame_Hot", which the palette lacks.
    table->selectState(CString());
    EXPECT_EQ(table->getSlotColor(0), named("Frame"));
}

// A slot the table has no colour for is no error: it is traced and the
// palette's default colour stands in, so the view still draws.
TEST_F(ResourcesTest, AMissingColourSlotIsTracedAndTakesTheDefaultColour)
{
    ASSERT_EQ(buildWindow({{"palette", "test"}}), "");
    CColorSlotTable* table = view("ui.root.v")->colorSlotTable;
    const CColor* fallback = testPalette->defaultColor();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(table->getSlotColor(0), named("Panel"));
    // The table starts with slot 0 alone, so 1 is just past the end, 5 far past it and -1 below
    // it.
    for (int slot : {1, 5, -1}) {
        EXPECT_EQ(table->getSlotColor(slot), fallback) << slot;
        EXPECT_TRUE(logged("WRONG COLOR INDEX " + std::to_string(slot))) << slot;
    }
    // The state's row counts: one slot per state leaves slot 0 of "Hot" valid.
    table->selectState(CString("Hot"));
    EXPECT_EQ(table->getSlotColor(0), named("Panel_Hot"));
    // Without any slot name even slot 0 is missing.
    table->slotNames.clear();
    // Clearing the list directly bypasses setSlotColorName, so the flag must be set by hand or the
    // old colours would still be served.
    table->isDirty = true;
    EXPECT_EQ(table->getSlotColor(0), fallback);
    EXPECT_TRUE(logged("WRONG COLOR INDEX 0"));
}

TEST_F(ResourcesTest, NamingASlotGrowsTheListAndDirtiesTheTableOnlyOnAChange)
{
    ASSERT_EQ(buildWindow({{"palette", "test"}}), "");
    CColorSlotTable* table = view("ui.root.v")->colorSlotTable;
    // The first lookup resolves the table and clears the flag, so the later checks see only what
    // naming does.
    table->getSlotColor(0);
    ASSERT_FALSE(table->isDirty);
    table->setSlotColorName(3, CString("c"));
    EXPECT_TRUE(table->isDirty);
    // Naming slot 3 of a one-slot table pads slots 1 and 2 with empty names, and an empty name
    // resolves to the base alone, "Panel".
    ASSERT_EQ(table->slotNames.count(), 4);
    EXPECT_TRUE(table->slotNames[1]->isEmpty());
    EXPECT_TRUE(table->slotNames[2]->isEmpty());
    EXPECT_EQ(table->getSlotColor(3), named("Panelc"));
    EXPECT_EQ(table->getSlotColor(1), named("Panel"));
    table->setSlotColorName(3, CString("c"));
    EXPECT_FALSE(table->isDirty);
    // Slot 2 already holds the empty padding name, so this is no change either.
    table->setSlotColorName(2, CString());
    EXPECT_FALSE(table->isDirty);
    table->setSlotColorName(3, CString("a"));
    EXPECT_TRUE(table->isDirty);
    EXPECT_EQ(table->getSlotColor(3), named("Panela"));
}

TEST_F(ResourcesTest, ColourSlotsGiveALayerSlotPerPieceAndANewStateARow)
{
    // Each piece is added to the base "Panel", and "." stands for the base itself, giving
    // "Panela", "Panel" and "Panelc".
    ASSERT_EQ(buildWindow({{"palette", "test"}}, {{"color-slots", "a|.|c"}}), "");
    CColorSlotTable* table = view("ui.root.v")->colorSlotTable;
    EXPECT_EQ(table->getLayerColor(0), named("Panela"));
    EXPECT_EQ(table->getLayerColor(1), named("Panel"));
    EXPECT_EQ(table->getLayerColor(2), named("Panelc"));
    EXPECT_EQ(table->layerColors.count(), 3);
    table->selectState(CString("Hot"));
    EXPECT_EQ(table->layerColors.count(), 3);
    // Selecting a state adds no row by itself; this lookup does. Two states then make 2 x 3 = 6
    // layer colours and 2 x 1 = 2 slot colours.
    table->getSlotColor(0);
    EXPECT_EQ(table->layerColors.count(), 6);
    EXPECT_EQ(table->slotColors.count(), 2);
    // An empty piece is dropped and keeps no place, unlike ".", so "a||c" names two slots.
    ASSERT_EQ(buildUnder("ui.root", node("ui:view", "w", {{"color-slots", "a||c"}})), "");
    EXPECT_EQ(view("ui.root.w")->colorSlotTable->layerSlotNames.count(), 2);
}

TEST_F(ResourcesTest, TheBrushNearestTheAskedWidthIsChosenTheFirstOfEquals)
{
    ASSERT_EQ(buildWindow({{"palette", "test"}}, {{"brush-set", "shared::brushes"}}), "");
    CView* v = view("ui.root.v");
    EXPECT_EQ(v->brushSet, testBrushes);
    // Widths 0.5 and 1.5 lie equally far from 1.0, so for that width the first brush wins the tie.
    EXPECT_EQ(v->brush, testBrushes->brushes[0]);
    // The path leads to an existing object, a palette, so the failure is about its type. The
    // refused name must leave the earlier brush set bound.
    std::vector<std::string> lines = linesOf(v->setAttrString(CString("brush-set"), CString("shared::pal.test"), true));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Name attribute 'brush-set' refers to object 'shared::pal.test' ('pal.test') of "
                        "incompatible type.");
    EXPECT_EQ(v->brushSet, testBrushes);
    // An empty name unbinds, and the chosen brush must go along with its set.
    ASSERT_EQ(v->setAttrString(CString("brush-set"), CString(""), true), nullptr);
    EXPECT_EQ(v->brushSet, nullptr);
    EXPECT_EQ(v->brush, nullptr);
}

TEST_F(ResourcesTest, OnlyARootViewBindsAPaletteAndAMissingOneFails)
{
    EXPECT_EQ(buildWindow({{"palette", "missing"}}), "Unable to find palette object 'missing'.");
    // The failed build leaves its root in the tree, so it is removed before the same name is built
    // again.
    m_root->findObject(CString("ui.root"))->destroyTree();
    ASSERT_EQ(buildWindow({{"palette", "test"}}), "");
    EXPECT_EQ(view("ui.root")->colorSlotTable->palette, testPalette);
    // The same missing name that failed on the root gives no error here, because a view below the
    // root does not bind it.
    EXPECT_EQ(view("ui.root.v")->setAttrString(CString("palette"), CString("missing"), true), nullptr);
    // The other views take the window's palette at their next lookup.
    EXPECT_EQ(view("ui.root.v")->colorSlotTable->getSlotColor(0), named("Panel"));
}

TEST_F(ResourcesTest, TheGradientSweepsOnTheRenderClockAndResetsWhenSwitchedOff)
{
    ASSERT_EQ(buildWindow({{"palette", "test"}}), "");
    CView* v = view("ui.root.v");
    CColorSlotTable* table = v->colorSlotTable;
    ASSERT_EQ(v->setAttrString(CString("is-gradient-animated"), CString("1"), true), nullptr);
    // Switching on twice must leave one subscription, not two.
    ASSERT_EQ(v->setAttrString(CString("is-gradient-animated"), CString("true"), true), nullptr);
    EXPECT_EQ(v->eventSubscriptions().count(), 1);
    // A step sees the clock of the pass before: each sample takes two passes.
    const double quarter = kPi * kPi / 20;
    ASSERT_EQ(m_renderer->render(), nullptr);
    EXPECT_NEAR(table->colorPosition, 0.0, 1e-9);
    // Each quarter carries the sweep from one end to the other, so from 0 the samples alternate 1,
    // 0, 1.
    const double expected[] = {1.0, 0.0, 1.0};
    for (double position : expected) {
        m_renderer->advanceClock(quarter);
        ASSERT_EQ(m_renderer->render(), nullptr);
        ASSERT_EQ(m_renderer->render(), nullptr);
        EXPECT_NEAR(table->colorPosition, position, 1e-9);
    }
    ASSERT_EQ(v->setAttrString(CString("is-gradient-animated"), CString("0"), true), nullptr);
    // Switching off leaves the position where it was, at 1; the next render pass sets it back to
    // 0.
    EXPECT_GT(table->colorPosition, 0.5);
    ASSERT_EQ(m_renderer->render(), nullptr);
    EXPECT_EQ(table->colorPosition, 0.0);
    EXPECT_EQ(v->eventSubscriptions().count(), 0);
}

// The dynamic palette changes colours in place: every table of the window
// must resolve again, not the root's alone.
TEST_F(ResourcesTest, ADynamicPaletteUpdateDirtiesEveryTableOfTheWindow)
{
    ASSERT_EQ(m_palette->setAttrString(CString("palette"), CString("test"), true), nullptr);
    // No "palette" attribute on the root, so the window takes its colours from the dynamic palette
    // set up above.
    ASSERT_EQ(buildWindow({}), "");
    CColorSlotTable* table = view("ui.root.v")->colorSlotTable;
    EXPECT_EQ(table->getSlotColor(0), named("Panel"));
    EXPECT_FALSE(table->isDirty);
    // Green goes from 0 to 2 while red stays 1, so the last check can only pass with the new
    // colour.
    ASSERT_EQ(m_palette->setColor(CString("Panel"), solidColor(1, 2, 3)), nullptr);
    EXPECT_TRUE(view("ui.root")->colorSlotTable->isDirty);
    EXPECT_TRUE(table->isDirty);
    EXPECT_EQ(table->getSlotColor(0)->green[0], 2);
}

TEST_F(ResourcesTest, AColourSlotChildNamesALayerSlotOfItsView)
{
    ASSERT_EQ(buildWindow({{"palette", "test"}}), "");
    ASSERT_EQ(buildUnder("ui.root.v", node("ui:view-color-slot", "slot", {{"slot-index", "2"}, {"color", "c"}})), "");
    EXPECT_EQ(view("ui.root.v")->colorSlotTable->getLayerColor(2), named("Panelc"));
    // The parent "ui" has no colour table to name a slot in, so the build fails with an error.
    EXPECT_EQ(buildUnder("ui", node("ui:view-color-slot", "stray", {{"slot-index", "0"}})),
              "Parent object is not a view.");
}

// Slot indices are bounded: one past the last slot is refused with a log
// line and names nothing, so a huge index costs no memory.
TEST_F(ResourcesTest, AColourSlotIndexBeyondTheLastSlotIsRefused)
{
    ASSERT_EQ(buildWindow({{"palette", "test"}}), "");
    CColorSlotTable* table = view("ui.root.v")->colorSlotTable;
    // The highest valid index grows the list to exactly kMaxSlots entries, and the refused ones
    // must leave it there.
    const int last = CColorSlotTable::kMaxSlots - 1;
    ASSERT_EQ(buildUnder("ui.root.v",
                         node("ui:view-color-slot", "last", {{"slot-index", std::to_string(last)}, {"color", "c"}})),
              "");
    EXPECT_EQ(table->layerSlotNames.count(), CColorSlotTable::kMaxSlots);
    // 2147483647 is the largest 32-bit int, where computing index + 1 as a new count would
    // overflow. The builds still succeed, since a refusal is only logged.
    for (const char* index : {"256", "2000000000", "2147483647"}) {
        ASSERT_EQ(buildUnder("ui.root.v", node("ui:view-color-slot", "huge", {{"slot-index", index}, {"color", "c"}})),
                  "");
        EXPECT_EQ(table->layerSlotNames.count(), CColorSlotTable::kMaxSlots) << index;
        EXPECT_TRUE(logged(std::string("Colour slot ") + index + " is out of range")) << index;
    }
    // The table's own slot names have the same bound, so the count stays at the one name it
    // started with.
    table->setSlotColorName(CColorSlotTable::kMaxSlots, CString("x"));
    EXPECT_EQ(table->slotNames.count(), 1);
}

TEST_F(ResourcesTest, ColorOnABorrowedTableChangesNothing)
{
    ASSERT_EQ(buildWindow({{"palette", "test"}}), "");
    ASSERT_EQ(buildUnder("ui.root", node("ui:view", "borrower", {{"shared-color", "^.v"}})), "");
    // Rendering first settles the new view, so isWholeInvalid below shows the effect of the
    // "color" attribute alone.
    ASSERT_EQ(m_renderer->render(), nullptr);
    CView* borrower = view("ui.root.borrower");
    ASSERT_EQ(borrower->setAttrString(CString("color"), CString("Frame"), true), nullptr);
    EXPECT_EQ(borrower->colorSlotTable->baseColorName, "Panel");
    EXPECT_FALSE(borrower->isWholeInvalid);
}

TEST_F(ResourcesTest, ImagesRepeatAcrossTheTileFromTheirRange)
{
    ASSERT_EQ(buildWindow({{"palette", "test"}}, {{"image-set", "shared::images"}, {"image-set-range", "r"}}), "");
    CView* v = view("ui.root.v");
    double width = 0, height = 0;
    v->getImageSize(0, true, width, height);
    EXPECT_EQ(width, 4);
    // Without the range, 0 is taken as an image number, and the set holds only 2 and 3, so the
    // size is 0. Through the range it means image 2.
    v->getImageSize(0, false, width, height);
    EXPECT_EQ(width, 0);
    CPointI aligned;
    v->getAlignedImageCoords(0, true, 1, 0, v->mainClipIndex, aligned);
    // Alignment 1 puts the image at the far edge, 256 - 4 = 252, and alignment 0 centres it, (128
    // - 4) / 2 = 62.
    EXPECT_EQ(aligned.x, 252);
    EXPECT_EQ(aligned.y, 62);
    CLinearBitmap tile;
    ASSERT_EQ(tile.resize(128, 128), nullptr);
    std::fill(tile.pixels(), tile.pixels() + 128 * 128 * 4, uint8_t(200));
    // This tile is column 1, covering window x from 128 to 255, so the image drawn at 130 starts
    // at tile x = 2. Pixels left of that are covered only if the image repeats both ways.
    v->beginTile(&tile, 1, 0, CRectI{0, 0, 128, 128});
    v->drawImage(0, true, CPointI{130, 10}, v->mainClipIndex, 1.0, true, false);
    // Layer slot 0 is the prefix, "Panel" (red 1).
    for (int x = 0; x < 128; x += 9)
        EXPECT_EQ(tile.pixelAt(x, 12)[2], 1) << x;
    // Rows 9 and 14 border the image's rows 10 to 13 and must keep the fill value 200: it repeats
    // across, not down.
    EXPECT_EQ(tile.pixelAt(5, 9)[2], 200);
    EXPECT_EQ(tile.pixelAt(5, 14)[2], 200);
    // Image 1 of the range has layer slot 5, which the view lacks.
    v->drawImage(1, true, CPointI{130, 20}, v->mainClipIndex, 1.0, false, false);
    EXPECT_TRUE(logged("WRONG SLOT INDEX 5"));
    EXPECT_EQ(tile.pixelAt(3, 21)[2], 0);
}

TEST_F(ResourcesTest, ARootViewWithoutPaletteNeedsTheDynamicPalette)
{
    // Without a "palette" attribute the root looks for "ui.palette", and with that gone the build
    // must fail.
    m_palette->destroyTree();
    EXPECT_EQ(buildWindow({}), "Unable to find object 'ui.palette' ('ui.palette')");
}

// One point per pixel column: a tile draws only the points over it.
TEST_F(ResourcesTest, CurvesDrawThePointsOverTheTileAndStrokesNeedABrush)
{
    ASSERT_EQ(buildWindow({{"palette", "test"}}), "");
    CView* v = view("ui.root.v");
    std::vector<CPointD> points;
    for (int x = 0; x < 256; ++x)
        points.push_back(CPointD{double(x), 40.0});
    CLinearBitmap tile;
    ASSERT_EQ(tile.resize(128, 128), nullptr);
    std::fill(tile.pixels(), tile.pixels() + 128 * 128 * 4, uint8_t(0));
    v->beginTile(&tile, 1, 0, CRectI{0, 0, 128, 128});
    const CColor white = solidColor(255, 255, 255);
    v->drawCurve(CPointList{points.data(), int32_t(points.size())}, white, 255, 1.0, true, false);
    // Tile x = 0, 64 and 127 are points 128, 192 and 255; the first 128 points lie left of this
    // tile.
    for (int x : {0, 64, 127})
        EXPECT_EQ(tile.pixelAt(x, 40)[0], 255) << x;
    EXPECT_EQ(tile.pixelAt(64, 41)[0], 0);
    // Points 200 to 255 land on tile x from 72 to 127. The last flag fills down to the bottom row,
    // so x = 100 is filled there and x = 50 is not.
    v->drawCurve(CPointList{points.data() + 200, 56}, white, 255, 1.0, true, true);
    EXPECT_EQ(tile.pixelAt(100, 127)[0], 255);
    EXPECT_EQ(tile.pixelAt(50, 127)[0], 0);
    std::fill(tile.pixels(), tile.pixels() + 128 * 128 * 4, uint8_t(0));
    // No brush set is bound, so the stroke must leave the freshly cleared tile empty.
    v->strokeCurve(CPointList{points.data(), int32_t(points.size())}, 1.0, white, 255, true);
    EXPECT_EQ(tile.pixelAt(64, 40)[0], 0);
    const CColor* color = nullptr;
    // Starts at -1 so that the expected 0 must have been written by the call, which finds no image
    // set on this view.
    int32_t shade = -1;
    v->getImageColor(0, true, color, shade);
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(shade, 0);
}

TEST_F(ResourcesTest, ADisabledViewFillsWithTheDisabledColour)
{
    ASSERT_EQ(buildWindow({{"palette", "test"}}, {{"is-disabled", "1"}}), "");
    ASSERT_EQ(m_renderer->render(), nullptr);
    // Red 8 is the index of "Disabled" in kColorNames; an enabled view would show "Panel", 1.
    EXPECT_EQ(m_renderer->tile(0, 0)->pixelAt(10, 10)[2], 8);
}

} // namespace zul::views_test
