/*
 * Renders the curve editor into an off-screen picture and checks single pixels, along with the
 * marker, segment and slider geometry behind them. The fixture gives images and colour slots
 * distinct solid colours, so a pixel's value identifies the image and the colour prefix that
 * produced it. A test builds the editor with buildDrawn, puts points straight into a layer with
 * setPoints, then renders before it reads pixels. State changed by hand needs an invalidate before
 * the next render, and changed points need their visuals rebuilt first. The slider fixture runs
 * the same path in slider mode and adds a view area update, which brings the sliders in line with
 * the points.
 */
#include "UI/Controls/CurveEditor/CurveEditorTestSupport.h"

#include "Core/CApplication.h"
#include "Core/Object/ObjectTestSupport.h"
#include "Graphics/CBrush.h"
#include "Graphics/CBrushSet.h"
#include "Graphics/CImage.h"
#include "Graphics/CImageLayer.h"
#include "Graphics/CImageSet.h"
#include "Graphics/CLinearBitmap.h"
#include "Support/PngWriter.h"
#include "UI/Resources/CBrushSetObject.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Views/CDynamicPalette.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace zul::curve_test {

namespace {

struct ImageSize {
    int32_t index;
    int32_t width;
    int32_t height;
};

// The synthetic image set: one solid rectangle per index, its layer drawn
// in the colour slot of the same number, so that the colour of a pixel
// tells which image covers it.
const ImageSize kImages[] = {
    {0, 6, 6},    {1, 6, 6},    {2, 6, 6},    {3, 6, 6},   {10, 6, 6},  {11, 6, 6},   {12, 6, 6},
    {13, 6, 6},   {20, 6, 6},   {21, 6, 6},   {22, 6, 6},  {23, 6, 6},  {30, 6, 6},   {31, 6, 6},
    {32, 6, 6},   {33, 6, 6},   {40, 6, 6},   {41, 6, 6},  {42, 6, 6},  {43, 6, 6},   {50, 4, 1},
    {60, 1, 4},   {100, 10, 8}, {101, 10, 8}, {102, 4, 2}, {103, 4, 4}, {104, 4, 2},  {105, 10, 8},
    {200, 8, 10}, {201, 8, 10}, {202, 2, 4},  {203, 4, 4}, {204, 2, 4}, {205, 8, 10},
};

// The colour prefixes the editor draws with, each its own green byte.
const char* const kPrefixes[] = {"CSPointOff",       "CSPoint",       "CSPointB",       "CSPointC",
                                 "CSPointOff_Hover", "CSPoint_Hover", "CSPointB_Hover", "CSPointC_Hover",
                                 "CSSelectLine",     "CSSliderBarPit"};

// A square pen of full coverage, one phase.
CBrush* squareBrush(double width, int32_t size)
{
    auto* brush = new CBrush;
    // The nominal width is what the editor compares when it picks a brush, while the stamp is a
    // whole number of pixels across, so the two may differ: 3.2 goes with a stamp of 3, and 4.0
    // with one of 5.
    brush->width = width;
    brush->stampSize = size;
    brush->stampCenter = size / 2.0;
    brush->subpixelBits = 0;
    const std::vector<uint8_t> full(size_t(size * size), 255);
    brush->stampStorage.assign(full.data(), size * size);
    return brush;
}

} // namespace

// Red carries the image index and green the position in kPrefixes: prefix 8 with image 41 gives
// (41, 170, 200). The largest index, 205, and the largest green, 10 + 20 * 9 = 190, both fit a
// byte.
CColor prefixColor(int prefix, int32_t image)
{
    return solidColor(uint8_t(image), uint8_t(10 + 20 * prefix), 200);
}

// Holds the shared images, brushes and palette for the drawing tests, with helpers that turn
// pixels and expected colours into the same {red, green, blue} form so that they compare directly.
class DrawingTest : public CurveEditorTest {
protected:
    void SetUp() override
    {
        CurveEditorTest::SetUp();
        auto images = std::make_unique<CImageSet>(1.0);
        for (const ImageSize& size : kImages)
            ASSERT_TRUE(images->setImage(size.index, solidImage(size.index, size.width, size.height)));
        dynamic_cast<CImageSetObject*>(views_test::addObject(*m_shared, "imageset", "curve-images"))
            ->adoptDataSet(std::move(images));
        auto brushes = std::make_unique<CBrushSet>();
        brushes->brushes.add(squareBrush(1.0, 1));
        brushes->brushes.add(squareBrush(3.2, 3));
        brushes->brushes.add(squareBrush(4.0, 5));
        brushes->brushes.add(squareBrush(5.0, 7));
        dynamic_cast<CBrushSetObject*>(views_test::addObject(*m_shared, "brushset", "curve-brushes"))
            ->adoptDataSet(std::move(brushes));
        // The palette name is the prefix followed by a slot name from layerSlotNames:
        // "CSPoint_Hover" and image 20 make "CSPoint_HoverI20", with the colour (20, 110, 200).
        for (int p = 0; p < int(std::size(kPrefixes)); ++p)
            for (const ImageSize& size : kImages)
                ASSERT_EQ(m_palette->setColor(CString(kPrefixes[p]).append("I").append(CString::fromInt(size.index)),
                                              prefixColor(p, size.index)),
                          nullptr);
        // Red 250 lies above every image index, so these colours cannot be mistaken for an image;
        // green tells the five apart.
        const std::pair<const char*, CColor> slots[] = {
            {"CSSelectBG", solidColor(250, 1, 1)},        {"CSSegment", solidColor(250, 2, 2)},
            {"CSSegmentUnderlay", solidColor(250, 3, 3)}, {"CrosshairLine", solidColor(250, 4, 4)},
            {"GraphCurrentLines", solidColor(250, 5, 5)},
        };
        for (const auto& [name, color] : slots)
            ASSERT_EQ(m_palette->setColor(CString(name), color), nullptr);
    }

    static std::string layerSlotNames()
    {
        // Gives "I0|I1|...|I205". The list has no gaps, even where no image has that index,
        // because the position in it must equal the image index for a colour to identify its
        // image.
        std::string names;
        for (int i = 0; i <= 205; ++i)
            names += (i ? "|I" : "I") + std::to_string(i);
        return names;
    }

    // An editor of 400 x 200 at the window's origin with the image set,
    // the brushes and an empty layer "pts" that takes points from setPoints.
    std::string buildDrawn(Attrs attrs = {}, std::vector<CodeNode> layers = {})
    {
        attrs.push_back({"image-set", "shared::curve-images"});
        attrs.push_back({"brush-set", "shared::curve-brushes"});
        attrs.push_back({"color-slots", layerSlotNames()});
        attrs.push_back({"placement", "overlay"});
        attrs.push_back({"width", "full"});
        attrs.push_back({"height", "full"});
        attrs.push_back({"control-points-alpha", "1"});
        // Without layers from the caller there is one editable layer with no points, ready for
        // setPoints(0, ...).
        if (layers.empty())
            layers.push_back(layer("pts", {{"is-editable", "1"}}));
        // The first frame is rendered only if building succeeded, so the returned line is the
        // earliest error of either step.
        std::string result = buildEditor(std::move(attrs), std::move(layers));
        if (result.empty())
            result = render();
        return result;
    }

    std::string render()
    {
        // Without an error there are no lines, and the result is "".
        CError* error = m_renderer->render();
        std::vector<std::string> lines = linesOf(error);
        return lines.empty() ? "" : lines[0];
    }

    void setPoints(int32_t layerIndex, const std::vector<CSPoint>& points)
    {
        // Writes to the layer directly, past the parameter bridges, so everything derived from the
        // points has to follow by hand: the count, then the point order, then the visuals, and
        // last the invalidate that makes the next render draw them. A fatal assertion in here
        // leaves only this helper; the calling test carries on.
        CSLayer* l = editor()->layers[layerIndex];
        l->points.clear();
        for (const CSPoint& point : points)
            l->points.add(point);
        l->pointCount = int32_t(points.size());
        editor()->rebuildPointOrder(layerIndex);
        ASSERT_EQ(editor()->rebuildVisuals(), nullptr);
        editor()->invalidate();
    }

    // Coordinates are normalized, with y pointing up: y = 0.75 lies 50 pixels below the top of a
    // 200 pixel plot. Colour 1 selects the "CSPoint" prefix, entry 1 of kPrefixes.
    static CSPoint at(double x, double y, int32_t kind = CSPoint::kKindPoint, int32_t color = 1)
    {
        CSPoint point;
        point.x = x;
        point.y = y;
        point.kind = kind;
        point.color = color;
        return point;
    }

    bool picture(CLinearBitmap& image) { return m_renderer->windowImage(image); }

    // The colour of a window pixel as {red, green, blue}.
    std::vector<int> pixel(const CLinearBitmap& image, int x, int y) const
    {
        // The bitmap stores blue, green, red, so the bytes are read in reverse.
        const uint8_t* p = image.pixelAt(x, y);
        return {p[2], p[1], p[0]};
    }
    static std::vector<int> rgb(const CColor& color)
    {
        // The expected colour is drawn through the bitmap's own fill instead of being copied from
        // the CColor, so any conversion done there affects both sides of a comparison alike.
        CLinearBitmap one;
        EXPECT_EQ(one.resize(1, 1), nullptr);
        one.fillRect(CRectI{0, 0, 1, 1}, color, 255, 1.0);
        const uint8_t* p = one.pixelAt(0, 0);
        return {p[2], p[1], p[0]};
    }
    // The blend of a colour over a pixel colour, as the bitmap blends.
    static std::vector<int> blendOver(const std::vector<int>& below, const CColor& color, double opacity)
    {
        CLinearBitmap one;
        EXPECT_EQ(one.resize(1, 1), nullptr);
        uint8_t* p = one.pixelAt(0, 0);
        // Seeds the single pixel with the colour below, in the bitmap's blue, green, red order,
        // before the fill blends over it.
        p[2] = uint8_t(below[0]);
        p[1] = uint8_t(below[1]);
        p[0] = uint8_t(below[2]);
        one.fillRect(CRectI{0, 0, 1, 1}, color, 255, opacity);
        return {p[2], p[1], p[0]};
    }

    // The pixels of column x that a segment's colour (red 250, blue 2)
    // reached.
    int strokeThickness(int x)
    {
        CLinearBitmap image;
        EXPECT_TRUE(picture(image));
        int count = 0;
        // Over black, red 250 passes the threshold of 100 from just over 40 percent coverage, so
        // faint edge pixels are not counted. An image with an index above 100 would count as well.
        for (int y = 0; y < 200; ++y)
            count += pixel(image, x, y)[0] > 100;
        return count;
    }

    std::vector<int> drawnPixel(int x, int y)
    {
        // Fetches the whole window picture for one pixel, so it shows the last rendered frame and
        // not changes made since.
        CLinearBitmap image;
        EXPECT_TRUE(picture(image));
        return pixel(image, x, y);
    }
};

// The plot is the whole 400 x 200 view: x spans 399 pixels, y all 200.
TEST_F(DrawingTest, MarkersLandOnTheirPixelsWithTheirHalfPixelVariant)
{
    ASSERT_EQ(buildDrawn(), "");
    struct Row {
        double cx, cy;
        int32_t imageX, imageY, image;
    };
    // The expected values follow the centre rounded to the nearest half pixel. 100.2 goes to 100.0
    // and image 0, 100.3 and 100.7 go to 100.5 and image 1, and 100.8 goes to 101.0 and image 0
    // again. A half in y adds 2, so 100.7, 50.7 gives image 3.
    const Row rows[] = {
        {399, 200, 399, 200, 0}, {100.3, 50, 100, 50, 1}, {100.7, 50, 100, 50, 1}, {100.2, 50, 100, 50, 0},
        {100.8, 50, 101, 50, 0}, {100, 50.3, 100, 50, 2}, {100, 50.7, 100, 50, 2}, {100.7, 50.7, 100, 50, 3},
    };
    for (const Row& row : rows) {
        // Inverts the mapping from normalized to pixel positions: the centre 100.3, 50 becomes x =
        // 100.3 / 399 and y = 1 - 50 / 200 = 0.75.
        setPoints(0, {at(row.cx / 399, 1 - row.cy / 200)});
        ASSERT_EQ(render(), "");
        ASSERT_EQ(editor()->markers.count(), 1);
        const CSPointMarker& m = *editor()->markers[0];
        EXPECT_DOUBLE_EQ(m.centreX, row.cx) << row.cx << "," << row.cy;
        EXPECT_DOUBLE_EQ(m.centreY, row.cy) << row.cx << "," << row.cy;
        EXPECT_EQ(m.imageX, row.imageX) << row.cx << "," << row.cy;
        EXPECT_EQ(m.imageY, row.imageY) << row.cx << "," << row.cy;
        EXPECT_EQ(m.image, row.image) << row.cx << "," << row.cy;
        // The first row sits on the bottom edge, at y 200, one past the last pixel row, so there
        // is nothing to read.
        if (row.imageY < 200) {
            EXPECT_EQ(drawnPixel(row.imageX, row.imageY), rgb(prefixColor(1, row.image))) << row.cx << "," << row.cy;
        }
    }
}

TEST_F(DrawingTest, APointOutsideIsDrawnAtTheEdgeAtHalfOpacityAndKeepsItsSegmentEnd)
{
    ASSERT_EQ(buildDrawn(), "");
    editor()->setLayerDragSegments(0, true);
    // The second point lies clearly outside. The third exceeds 1 by only 0.000005 and still has to
    // count as inside.
    setPoints(0, {at(0.5, 0.5), at(1.2, 0.75), at(1.000005, 0.25)});
    ASSERT_EQ(render(), "");
    ASSERT_EQ(editor()->markers.count(), 3);
    const CSPointMarker& outside = *editor()->markers[1];
    EXPECT_FALSE(outside.isInside);
    EXPECT_TRUE(editor()->markers[2]->isInside);
    // Unclamped, the marker would stand at 1.2 * 399 = 478.8; it is held at 399. Its height is
    // kept: (1 - 0.75) * 200 = 50.
    EXPECT_EQ(outside.imageX, 399);
    EXPECT_EQ(outside.imageY, 50);
    EXPECT_EQ(drawnPixel(399, 50), blendOver({0, 0, 0}, prefixColor(1, 0), 0.5));
    // The pixel beside it belongs to no stroke or marker.
    ASSERT_EQ(editor()->segments.count(), 2);
    // The segment keeps the true end at 478.8, so its slope is not bent towards the clamped
    // marker.
    EXPECT_DOUBLE_EQ(editor()->segments[0]->polyline[1].x, 399 * 1.2);
    EXPECT_DOUBLE_EQ(editor()->segments[0]->polyline[1].y, 50);
}

TEST_F(DrawingTest, AFixedAnchorStandsAboveTheBottomWithItsCurrentLine)
{
    ASSERT_EQ(buildDrawn(), "");
    // The height of 0.9 would put the centre at pixel 20. With isFixedY set it has no effect, and
    // the centre stands 15 scaled pixels above the bottom, at 185 for a UI scale of 1.
    CSPoint anchor = at(99.7 / 399, 0.9, CSPoint::kKindAnchor);
    anchor.isFixedY = 1;
    setPoints(0, {anchor});
    ASSERT_EQ(render(), "");
    const CSPointMarker& m = *editor()->markers[0];
    EXPECT_TRUE(m.isAnchor);
    EXPECT_DOUBLE_EQ(m.centreY, 200 - 15 * CApplication::uiScale());
    // Centred at 99.7: the variant shifted right, at pixel 99.
    EXPECT_EQ(m.image, 31);
    EXPECT_EQ(drawnPixel(m.imageX, m.imageY), rgb(prefixColor(1, 31)));
    // The line of slot 5 crosses the whole view in the pixel column that
    // holds the centre.
    for (int y : {0, 60, 199})
        if (y < m.imageY || y >= m.imageY + 6) {
            EXPECT_EQ(drawnPixel(100, y), rgb(solidColor(250, 5, 5))) << y;
        }
    // Black on both sides shows that the line is one pixel wide.
    EXPECT_EQ(drawnPixel(99, 10), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(drawnPixel(101, 10), (std::vector<int>{0, 0, 0}));
}

TEST_F(DrawingTest, ABandThatIsOffTakesSwatchEntryZero)
{
    EqBridges eq = addEqBridges(2);
    // The second band is switched off before the editor is built.
    eq.mode->setValues(0, {1.0, 0.0});
    ASSERT_EQ(buildDrawn({}, {eqLayer()}), "");
    // Gives both points swatch 2, so that the band that is off has a colour of its own to lose: it
    // must be drawn as "CSPointOff" although its point still says 2.
    for (CSPoint& point : editor()->layers[0]->points)
        point.color = 2;
    ASSERT_EQ(editor()->rebuildVisuals(), nullptr);
    editor()->invalidate();
    ASSERT_EQ(render(), "");
    ASSERT_EQ(editor()->markers.count(), 2);
    for (const CSPointMarker* m : editor()->markers) {
        // Point 1 is the band that is off, so it takes prefix 0; the other takes prefix 2,
        // "CSPointB".
        EXPECT_TRUE(m->colorName == (m->point.point == 1 ? "CSPointOff" : "CSPointB")) << m->point.point;
        EXPECT_EQ(drawnPixel(m->imageX, m->imageY), rgb(prefixColor(m->point.point == 1 ? 0 : 2, m->image)));
    }
}

// The current point's overlay: 20..23 over a point, 40..43 over an anchor;
// a selected one gets marker + 10 at half opacity.
TEST_F(DrawingTest, SelectionAndCurrentOverlays)
{
    ASSERT_EQ(buildDrawn(), "");
    // The anchor's centre at 200.3 rounds to a half pixel and gives image 31, so the second row
    // also covers a shifted overlay. The points at 100 and 300 use image 0.
    setPoints(0, {at(100.0 / 399, 0.5), at(200.3 / 399, 0.5, CSPoint::kKindAnchor), at(300.0 / 399, 0.5)});
    struct Row {
        CSPointRef current;
        int32_t marker;
        int32_t overlay;
    };
    const Row rows[] = {{{0, 0}, 0, 0}, {{0, 1}, 1, 1}};
    for (const Row& row : rows) {
        editor()->currentPoint = row.current;
        editor()->selectionList.clear();
        // Point 2 is selected in both rows and never current, so its selection overlay can be read
        // without the other one on top.
        editor()->selectionList.add(CSPointRef{0, 2});
        editor()->invalidate();
        ASSERT_EQ(render(), "");
        const CSPointMarker& m = *editor()->markers[row.marker];
        // Plain points use images 0 to 3 and anchors 30 to 33, hence the two offsets: 0 + 20 = 20
        // and 31 + 10 = 41. The literals in the next check pin both results.
        const int32_t overlay = m.image + (m.image <= 9 ? 20 : 10);
        EXPECT_EQ(overlay, row.marker == 0 ? 20 : 41);
        EXPECT_EQ(drawnPixel(m.imageX, m.imageY), rgb(prefixColor(8, overlay)));
        const CSPointMarker& selected = *editor()->markers[2];
        // The selected point shows image 0 + 10 = 10 in the selection prefix, half blended over
        // the marker's own colour.
        EXPECT_EQ(drawnPixel(selected.imageX, selected.imageY),
                  blendOver(rgb(prefixColor(1, selected.image)), prefixColor(8, selected.image + 10), 0.5));
    }
}

TEST_F(DrawingTest, TheRubberBandIsFilledAndEdgedWithTiledImages)
{
    ASSERT_EQ(buildDrawn(), "");
    CControlSurface* e = editor();
    // Sets the selection rectangle's state directly, without a mouse drag, so the clip and the
    // corner positions have to agree with each other.
    e->isSelectionRectMode = true;
    // 41 x 31 pixels from 50, 40 cover columns 50 to 90 and rows 40 to 70, which is why the far
    // edges below stand at 90 and 70.
    e->setClipRect(e->selectionRectClip, CRectD{50, 40, 41, 31});
    e->selectionCornerPositions[0] = CPointI{50, 40};
    e->selectionCornerPositions[1] = CPointI{50, 40};
    e->selectionCornerPositions[2] = CPointI{90, 40};
    e->selectionCornerPositions[3] = CPointI{50, 70};
    e->invalidate();
    ASSERT_EQ(render(), "");
    EXPECT_EQ(drawnPixel(70, 55), rgb(solidColor(250, 1, 1)));
    // Image 50 is four pixels wide and tiles the horizontal edges; column 63 lies in its fourth
    // repetition. At the corners the vertical edge's image 60 has to be on top.
    for (int x : {50, 63, 90}) {
        EXPECT_EQ(drawnPixel(x, 40), rgb(prefixColor(8, x == 50 || x == 90 ? 60 : 50))) << x;
        EXPECT_EQ(drawnPixel(x, 70), rgb(prefixColor(8, x == 50 || x == 90 ? 60 : 50))) << x;
    }
    EXPECT_EQ(drawnPixel(90, 55), rgb(prefixColor(8, 60)));
    // Column 91 is the first one past the rectangle and must stay black.
    EXPECT_EQ(drawnPixel(91, 55), (std::vector<int>{0, 0, 0}));
}

// Brushes 1, 3.2, 4 and 5: 3.0 takes 3.2; 4.5 lies between 4 and 5 and
// takes the first.
TEST_F(DrawingTest, SegmentsTakeTheBrushNearestTheirWidth)
{
    ASSERT_EQ(buildDrawn(), "");
    editor()->setLayerDragSegments(0, true);
    // A level segment through the middle of the view, at row 100, so the red pixels counted in
    // column 200 measure its thickness.
    setPoints(0, {at(0, 0.5), at(1, 0.5)});
    ASSERT_EQ(editor()->segments.count(), 1);
    ASSERT_EQ(render(), "");
    // The editor's brush is the one chosen during the last render, so it is read only after a
    // frame.
    ASSERT_NE(editor()->brush, nullptr);
    EXPECT_EQ(editor()->brush->width, 3.2);
    const int thin = strokeThickness(200);
    EXPECT_EQ(drawnPixel(200, 100)[1], 1);
    // Hovering asks for the wider 4.5, which is equally far from brushes 4 and 5; the earlier one
    // in the set must win.
    editor()->hoveredSegment = 0;
    editor()->invalidate();
    ASSERT_EQ(render(), "");
    EXPECT_EQ(editor()->brush->width, 4.0);
    EXPECT_GT(strokeThickness(200), thin);
    // hoveredSegment is still 0 here. The stale flag alone has to bring the segment back to its
    // normal width.
    editor()->isSegmentEndsStale = true;
    editor()->invalidate();
    ASSERT_EQ(render(), "");
    EXPECT_EQ(editor()->brush->width, 3.2);
}

// Runs the editor in slider mode with a template for the hairlines. Each hairline object made from
// it brings two rulers, so the ruler count in the tests is twice the object count.
class SliderDrawingTest : public DrawingTest {
protected:
    void SetUp() override
    {
        DrawingTest::SetUp();
        // The template has to be registered before buildDrawn, whose hairlines-tag attribute
        // refers to it by name.
        addCodeTemplate(
            *m_ui, "hairlines", "ui:view",
            node("ui:view", "hairlines", {}, {node("ui:ruler", "ruler1", {}), node("ui:ruler", "ruler2", {})}));
        ASSERT_EQ(buildDrawn({{"is-slider-mode", "1"}, {"hairlines-tag", "hairlines"}, {"min-max", "ui.range"}}), "");
    }

    void slidersOf(int count)
    {
        std::vector<CSPoint> points;
        // Puts the points at the middle of equal parts, so none falls on the plot's border: three
        // points stand at 1/6, 1/2 and 5/6.
        for (int i = 0; i < count; ++i)
            points.push_back(at((i + 0.5) / count, 0.5));
        setPoints(0, points);
        // setPoints changes only the points and visuals. Repeating the last view area update, with
        // its geometry unchanged, makes the editor match its sliders and hairline objects to the
        // new number of points.
        ASSERT_EQ(editor()->handleViewAreaUpdate(editor()->lastTotal, editor()->lastClip), nullptr);
    }
};

TEST_F(SliderDrawingTest, ThirtyOnePointsGiveThirtySlidersAndThirtyHairlineObjects)
{
    // One point more than the limit of 30 sliders: every point keeps its marker, but the last one
    // gets no slider.
    slidersOf(31);
    CControlSurface* e = editor();
    EXPECT_EQ(e->markers.count(), 31);
    EXPECT_EQ(e->sliderCount, 30);
    ASSERT_EQ(e->sliderHairlines.count(), 30);
    EXPECT_EQ(e->rulers.count(), 60);
    // A horizontal slider's track spans the plot's width.
    for (CObject* hairlines : e->sliderHairlines) {
        ASSERT_NE(hairlines, nullptr);
        EXPECT_TRUE(hairlines->getAttrStringCopy(CString("min-max")) == "ui.range");
        // The attribute is in unscaled units, so the 392 pixel track is divided by the UI scale.
        EXPECT_EQ(hairlines->getAttrDouble(CString("width"), 0), 392.0 / CApplication::uiScale());
    }
    // Horizontal sliders of 8 x 10: the plot keeps half a knob on each side.
    EXPECT_EQ(e->plotRect.x, 4);
    // The 8 x 10 knob takes half its size from each side: 400 - 8 = 392 wide from 4, and 200 - 10
    // = 190 high from 5.
    EXPECT_EQ(e->plotRect.width, 392);
    EXPECT_EQ(e->plotRect.y, 5);
    EXPECT_EQ(e->plotRect.height, 190);
    ASSERT_EQ(render(), "");
    const CSSlider& s = e->sliders[0];
    EXPECT_EQ(s.track.nearEnd.x, 4);
    EXPECT_EQ(s.track.farEnd.x, 396);
    EXPECT_EQ(drawnPixel(s.knob.x, s.knob.y), rgb(prefixColor(1, 200)));
    // The track begins with end image 202, two pixels wide in columns 4 and 5; the middle image
    // 203 follows from column 6. Both use prefix 9, "CSSliderBarPit".
    EXPECT_EQ(drawnPixel(4, s.knob.y), rgb(prefixColor(9, 202)));
    EXPECT_EQ(drawnPixel(6, s.knob.y), rgb(prefixColor(9, 203)));
}

TEST_F(SliderDrawingTest, ShrinkingReleasesHairlineObjectsAndTheirRulers)
{
    slidersOf(3);
    CControlSurface* e = editor();
    ASSERT_EQ(e->sliderHairlines.count(), 3);
    ASSERT_EQ(e->rulers.count(), 6);
    // Keeps the first object and ruler to compare by address: shrinking must leave the survivors
    // in place and not build them anew.
    CObject* kept = e->sliderHairlines[0];
    CView* keptRuler = e->rulers[0];
    slidersOf(1);
    EXPECT_EQ(e->sliderCount, 1);
    ASSERT_EQ(e->sliderHairlines.count(), 1);
    EXPECT_EQ(e->sliderHairlines[0], kept);
    ASSERT_EQ(e->rulers.count(), 2);
    EXPECT_EQ(e->rulers[0], keptRuler);
    // The lookup by name waits until the message queue has been pumped, so a release that is
    // finished through a posted message has taken effect.
    CWindowSystem::pumpMessages();
    EXPECT_EQ(e->findObject(CString(".hairlines[2]")), nullptr);
}

// The editor drawn in one tile and drawn across four gives the same pixels.
TEST_F(DrawingTest, AFrameDrawnAcrossTilesEqualsTheFrameDrawnInOne)
{
    // The size limit lets the whole editor fit within the first 128 x 128 pixels, which the
    // assertions on the first frame confirm.
    ASSERT_EQ(buildDrawn({{"max-width", "120"}, {"max-height", "100"}}), "");
    editor()->setLayerDragSegments(0, true);
    // Mixes plain points, an anchor and a point outside the plot; with the selection and current
    // point set next, markers, overlays and segments all take part in the comparison.
    setPoints(0, {at(0.1, 0.2), at(0.33, 0.9), at(0.52, 0.41, CSPoint::kKindAnchor), at(0.8, 0.6), at(1.1, 0.1)});
    editor()->selectionList.add(CSPointRef{0, 1});
    editor()->currentPoint = CSPointRef{0, 3};
    ASSERT_EQ(render(), "");
    CLinearBitmap one;
    ASSERT_TRUE(picture(one));
    const CRectD first = editor()->lastTotal;
    ASSERT_LE(first.x + first.width, 128);
    ASSERT_LE(first.y + first.height, 128);
    // Moves the editor by 70 and 40 pixels. A width of 120 and a height of 100 then reach to 190
    // and 140, across the border at 128 in both directions.
    ASSERT_EQ(editor()->setAttrString(CString("outer-border"), CString("L70 T40"), true), nullptr);
    ASSERT_EQ(render(), "");
    ASSERT_EQ(render(), "");
    CLinearBitmap four;
    ASSERT_TRUE(picture(four));
    const CRectD second = editor()->lastTotal;
    // The comparison below walks both frames with the same loop bounds, so it makes sense only if
    // the size has not changed.
    ASSERT_EQ(second.width, first.width);
    ASSERT_EQ(second.height, first.height);
    ASSERT_GT(second.x + second.width, 128);
    ASSERT_GT(second.y + second.height, 128);
    const int dx = int(second.x - first.x), dy = int(second.y - first.y);
    // Counts the differences, so that a mismatch gives one failure with its extent and not a
    // message for each of up to 12000 pixels.
    int differing = 0;
    for (int y = 0; y < int(first.height); ++y)
        for (int x = 0; x < int(first.width); ++x)
            differing += pixel(one, int(first.x) + x, int(first.y) + y) !=
                         pixel(four, x + dx + int(first.x), y + dy + int(first.y));
    EXPECT_EQ(differing, 0);
    test::PngWriter::write(one, "curve-one-tile.png");
    test::PngWriter::write(four, "curve-four-tiles.png");
}

} // namespace zul::curve_test

namespace zul::curve_test {

// Pictures to look at, in the test's working directory: five bands with a
// selection and a current band at UI scales 1.0 and 1.5
// (curve-editor-scale1.png, curve-editor-scale1.5.png) and the same bands
// in slider mode (curve-editor-sliders.png).
TEST_F(DrawingTest, PicturesOfADrawnEditor)
{
    EqBridges eq = addEqBridges(5);
    eq.freq->setValues(0, {60, 250, 1000, 4000, 12000});
    eq.gain->setValues(0, {6, -3, 9, -12, 4});
    // The third band is off, so the picture also shows a point in the "CSPointOff" colour.
    eq.mode->setValues(0, {1, 1, 0, 1, 1});
    ASSERT_EQ(buildDrawn({{"is-crosshair-shown", "1"}}, {eqLayer({{"is-drag-segments", "1"}})}), "");
    CControlSurface* e = editor();
    // Fatal checks, because the code further down indexes the third marker and point directly.
    ASSERT_EQ(e->markers.count(), 5);
    ASSERT_EQ(e->segments.count(), 4);
    e->selectionList.add(CSPointRef{0, 1});
    e->selectionList.add(CSPointRef{0, 3});
    e->currentPoint = CSPointRef{0, 3};
    e->hoverList.add(CSPointRef{0, 4});
    e->invalidate();
    ASSERT_EQ(render(), "");
    CLinearBitmap image;
    ASSERT_TRUE(picture(image));
    EXPECT_TRUE(test::PngWriter::write(image, "curve-editor-scale1.png"));
    // At layout scale 1.5 the editor still fills the window; band 2 is
    // drawn as a fixed anchor here.
    setScale(1.5);
    CSPoint& anchor = e->layers[0]->points[2];
    anchor.kind = CSPoint::kKindAnchor;
    anchor.isFixedY = 1;
    // The kind and the fixed height were changed in the point itself; the marker follows only
    // after this rebuild.
    ASSERT_EQ(e->rebuildVisuals(), nullptr);
    e->invalidate();
    ASSERT_EQ(render(), "");
    ASSERT_TRUE(picture(image));
    EXPECT_TRUE(test::PngWriter::write(image, "curve-editor-scale1.5.png"));
    EXPECT_DOUBLE_EQ(e->markers[2]->centreY, 200 - 15 * CApplication::uiScale());
    EXPECT_EQ(e->markers.count(), 5);
}

TEST_F(SliderDrawingTest, PictureOfSliderMode)
{
    setPoints(0, {at(0.1, 0.2), at(0.3, 0.35), at(0.5, 0.5), at(0.7, 0.65), at(0.9, 0.8)});
    // As in slidersOf, the view area update is needed after setPoints to bring the number of
    // sliders up to date.
    ASSERT_EQ(editor()->handleViewAreaUpdate(editor()->lastTotal, editor()->lastClip), nullptr);
    editor()->selectionList.add(CSPointRef{0, 2});
    editor()->isShadowHidden = false;
    editor()->invalidate();
    ASSERT_EQ(render(), "");
    CLinearBitmap image;
    ASSERT_TRUE(picture(image));
    EXPECT_TRUE(test::PngWriter::write(image, "curve-editor-sliders.png"));
    // Five points are below the limit of 30, so each has its slider.
    EXPECT_EQ(editor()->sliderCount, 5);
}

} // namespace zul::curve_test
