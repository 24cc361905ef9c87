// Picking markers and segments under the pointer, the rubber band, and the
// selection with its sets per parameter group.

#include "UI/Controls/CurveEditor/CurveEditorTestSupport.h"

#include "UI/Layout/CViewArea.h"

namespace zul::curve_test {
namespace {

// Checks how the editor turns a pointer position into a marker, a segment or a selection, without
// sending mouse events. The fixture builds an editor with two layers and empties its marker and
// segment lists; cases then place their own shapes and call the picking and selection methods
// directly. A selected band travels from the selection lists to the `sel` parameter, and a case
// must deliver that parameter and run `prepareDraw` before it reads `currentPoint`. Selection sets
// are stored under `selectionKey`, which is set before `switchSelectionSet` is called.
class HitTestTest : public CurveEditorTest {
protected:
    void SetUp() override
    {
        CurveEditorTest::SetUp();
        bridges = addEqBridges(6);
        // Layer 1 is the contrast to the band layer: its shapes are found when a pick is not
        // limited to pickable layers.
        ASSERT_EQ(buildEditor({}, {eqLayer(), layer("other", {{"point-count", "2"}})}), "");
        surface = editor();
        // Picks and markers use view coordinates while segments are stored in window pixels, so
        // `addSegment` shifts its ends by this origin.
        origin = CPointD{surface->area->total().x, surface->area->total().y};
        // The cases place markers and segments of their own.
        while (!surface->markers.isEmpty())
            surface->markers.removeAt(surface->markers.count() - 1);
        // With both lists empty, the index a pick returns is the order in which the case added its
        // shapes.
        while (!surface->segments.isEmpty())
            surface->segments.removeAt(surface->segments.count() - 1);
    }
    // A marker of point {layer, point} centred at x, y with a square hit
    // rectangle of 2 * half.
    CSPointMarker* addMarker(int layerIndex, int point, double x, double y, double half = 5)
    {
        auto* marker = new CSPointMarker;
        marker->point = CSPointRef{layerIndex, point};
        marker->centreX = x;
        marker->centreY = y;
        marker->imageX = int32_t(x);
        // The rectangle is x, y, width, height: a marker at 100 with half 5 spans 95 to 105.
        marker->hitRect = CRectD{x - half, y - half, 2 * half, 2 * half};
        return surface->markers.add(marker);
    }
    // A segment between view points a and b, stored in window pixels.
    void addSegment(CSPointRef from, CSPointRef to, CPointD a, CPointD b)
    {
        auto* segment = new CSSegment;
        segment->from = from;
        segment->to = to;
        segment->polyline[0] = CPointD{a.x + origin.x, a.y + origin.y};
        segment->polyline[1] = CPointD{b.x + origin.x, b.y + origin.y};
        segment->polylineCount = 2;
        surface->segments.add(segment);
    }

    EqBridges bridges;
    CControlSurface* surface = nullptr;
    CPointD origin;
};

TEST_F(HitTestTest, SegmentsArePickedWithinSixPixelsAwayFromTheirEnds)
{
    addSegment(CSPointRef{0, 0}, CSPointRef{0, 1}, CPointD{100, 100}, CPointD{200, 100});
    // This zero-length segment takes index 1, which no case expects, and makes the one added later
    // index 2.
    addSegment(CSPointRef{0, 1}, CSPointRef{0, 2}, CPointD{100, 100}, CPointD{100, 100});
    struct Case {
        double x, y;
        int32_t found;
    };
    // The line lies at y 100, so 105.9 is 5.9 away and hits, while 106.0 is exactly 6 away and
    // misses. Along the line, x 111.9 is 11.9 from the end at 100 and is refused; 112.1 is
    // accepted.
    const Case cases[] = {
        {150, 105.9, 0},
        {150, 94.1, 0},
        {150, 106.0, -1},
        {150, 94.0, -1},
        // On the line but within 12 pixels of an end.
        {111.9, 100, -1},
        {188.1, 100, -1},
        {112.1, 100, 0},
        // Beyond the ends.
        {90, 100, -1},
        {215, 100, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(surface->findSegmentAt(c.x, c.y, true), c.found) << c.x << "," << c.y;
    // Only segments of pickable layers, unless asked.
    addSegment(CSPointRef{1, 0}, CSPointRef{1, 1}, CPointD{100, 300}, CPointD{200, 300});
    EXPECT_EQ(surface->findSegmentAt(150, 302, true), -1);
    EXPECT_EQ(surface->findSegmentAt(150, 302, false), 2);
    // The point is 2 pixels from segment 0, so the miss comes from the layer being inactive, not
    // from the distance.
    surface->layerAt(0)->isInactive = 1;
    EXPECT_EQ(surface->findSegmentAt(150, 102, true), -1);
}

TEST_F(HitTestTest, NearestMarkerWinsAndTiesGoToTheEarlierOne)
{
    addMarker(0, 0, 100, 100);
    addMarker(0, 1, 104, 100);
    addMarker(0, 2, 100, 104);
    addMarker(1, 0, 102, 102);
    struct Case {
        double x, y;
        bool pickableOnly;
        int32_t found;
    };
    // At 103,101 markers 1 and 3 are both sqrt(2) away, and the lower index wins. At 102,102
    // markers 0, 1 and 2 tie at sqrt(8), yet marker 3 lies right there and wins once its layer
    // counts. The point 95,95 is the corner of marker 0's rectangle and still hits; x 94.9 is just
    // outside.
    const Case cases[] = {
        {101, 100, true, 0},  {103, 100, true, 1},   {102, 100, true, 0},  // tie: 0 before 1
        {102, 102, true, 0},  {103, 101, true, 1},   {103, 101, false, 1}, // tie with 3
        {102, 102, false, 3}, {200, 200, false, -1}, {95, 95, true, 0},    {94.9, 100, true, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(surface->findPointAt(c.x, c.y, c.pickableOnly), c.found) << c.x << "," << c.y;
}

TEST_F(HitTestTest, RubberBandIsGrownBySevenPixels)
{
    struct Case {
        CRectD rect;
        double x, y;
        bool inside;
    };
    // A 1 x 1 rectangle at 10 grows to 3 .. 18, with 18 itself outside. A rectangle without width
    // or height holds nothing, even at points the growth would reach, such as 9,12 for the last
    // case.
    const Case cases[] = {
        {CRectD{10, 10, 1, 1}, 4, 4, true},       {CRectD{10, 10, 1, 1}, 2, 2, false},
        {CRectD{10, 10, 1, 1}, 17.9, 17.9, true}, {CRectD{10, 10, 1, 1}, 18, 18, false},
        {CRectD{10, 10, 0, 0}, 10, 10, false},    {CRectD{10, 10, 0, 5}, 9, 12, false},
    };
    for (const Case& c : cases) {
        surface->selectionRect = c.rect;
        EXPECT_EQ(surface->isInSelectionRect(c.x, c.y), c.inside) << c.x << "," << c.y;
    }
}

TEST_F(HitTestTest, SelectAtTogglesAndMakesTheBandCurrent)
{
    // A first render pass takes up the selection set of the band group.
    surface->prepareDraw();
    addMarker(0, 0, 100, 100);
    addMarker(0, 1, 200, 100);
    addMarker(0, 2, 300, 100);
    // An unselected point is added whether the third argument is false or true, so the three calls
    // add up to three entries.
    ASSERT_EQ(surface->selectAt(100, 100, false, true), nullptr);
    ASSERT_EQ(surface->selectAt(200, 100, false, true), nullptr);
    ASSERT_EQ(surface->selectAt(300, 100, true, true), nullptr);
    EXPECT_EQ(surface->selectionList.count(), 3);
    EXPECT_EQ(surface->markedList.count(), 3);
    // The parameter holds the band number plus one, so point 2 gives 3 and 0 means no band.
    EXPECT_DOUBLE_EQ(bridges.sel->plain(0, 0), 3.0);
    ASSERT_EQ(bridges.sel->deliver(), nullptr);
    surface->prepareDraw();
    EXPECT_EQ(surface->currentPoint, (CSPointRef{0, 2}));
    // The parameter's notice rebuilt the markers from the bands; the hand-
    // placed ones are put back.
    surface->markers.clear();
    addMarker(0, 0, 100, 100);
    addMarker(0, 1, 200, 100);
    addMarker(0, 2, 300, 100);

    // Toggling the current point off also clears the band selection.
    ASSERT_EQ(surface->selectAt(300, 100, true, true), nullptr);
    ASSERT_EQ(surface->selectionList.count(), 2);
    EXPECT_EQ(surface->selectionList[0], (CSPointRef{0, 0}));
    EXPECT_EQ(surface->selectionList[1], (CSPointRef{0, 1}));
    EXPECT_EQ(surface->markedList.count(), 2);
    EXPECT_DOUBLE_EQ(bridges.sel->plain(0, 0), 0.0);
    // Both places still have a marker; the answer differs because point 2 has left the selection.
    EXPECT_TRUE(surface->isOverSelectedPoint(200, 100));
    EXPECT_FALSE(surface->isOverSelectedPoint(300, 100));
}

TEST_F(HitTestTest, SelectAtASegmentSelectsBothEndsUnmarked)
{
    addSegment(CSPointRef{0, 3}, CSPointRef{0, 4}, CPointD{100, 100}, CPointD{200, 100});
    // A nonzero offset set beforehand shows that the x lock takes over the current drag offset
    // instead of starting from 0.
    surface->pointDrag.offsetX = 7;
    ASSERT_EQ(surface->selectAt(150, 103, false, true), nullptr);
    EXPECT_EQ(surface->selectedSegment, 0);
    ASSERT_EQ(surface->selectionList.count(), 2);
    // The two ends go into the selection and the segment end list, but a segment pick marks
    // neither.
    EXPECT_TRUE(surface->markedList.isEmpty());
    ASSERT_EQ(surface->segmentEndList.count(), 2);
    EXPECT_EQ(surface->segmentEndList[1], (CSPointRef{0, 4}));
    EXPECT_TRUE(surface->pointDrag.isXFixed);
    EXPECT_DOUBLE_EQ(surface->pointDrag.fixedX, 7);
}

TEST_F(HitTestTest, SelNextAndPrevWrapInScreenOrder)
{
    // The markers are added out of order on purpose: sorted by x the points run 0, 1, 3, 2, with 1
    // before 3 because it was added first.
    addMarker(0, 2, 300, 100);
    addMarker(0, 0, 100, 100);
    addMarker(0, 1, 200, 100);
    addMarker(0, 3, 200, 150); // the same x as point 1: list order
    // Delivers the written band and runs a draw pass, so that the next step starts from the
    // updated current point.
    auto current = [&]() {
        EXPECT_EQ(bridges.sel->deliver(), nullptr);
        surface->prepareDraw();
        return surface->currentPoint.point;
    };
    // With no current point yet, stepping back lands on the first point in screen order.
    ASSERT_EQ(surface->runEvent(CString("sel-prev")), nullptr);
    EXPECT_EQ(current(), 0);
    std::vector<int32_t> forward;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(surface->runEvent(CString("sel-next")), nullptr);
        forward.push_back(current());
    }
    // Starting from point 0, the fourth step wraps from the last point, 2, to 0.
    EXPECT_EQ(forward, (std::vector<int32_t>{1, 3, 2, 0, 1}));
    ASSERT_EQ(surface->runEvent(CString("sel-prev")), nullptr);
    EXPECT_EQ(current(), 0);
    ASSERT_EQ(surface->runEvent(CString("sel-prev")), nullptr);
    EXPECT_EQ(current(), 2);
    // Each step replaces the selection, so after all of them one entry is left.
    ASSERT_EQ(surface->selectionList.count(), 1);
    EXPECT_EQ(surface->selectionList[0], (CSPointRef{0, 2}));
}

TEST_F(HitTestTest, SelectionsAreKeptPerKeyAndRestoreOnlyExistingPoints)
{
    surface->selectionKey = CString("Group=0,Bridge=ui.freq");
    surface->switchSelectionSet();
    // Point 4 alone is added as marked, to show that the marks are stored with the set too.
    for (int point : {1, 4, 5})
        surface->addToSelection(CSPointRef{0, point}, point == 4);
    surface->selectionKey = CString("Group=1,Bridge=ui.freq");
    surface->switchSelectionSet();
    EXPECT_TRUE(surface->selectionList.isEmpty());
    surface->addToSelection(CSPointRef{0, 0}, false);
    surface->addToSelection(CSPointRef{0, 9}, false); // no such point: ignored
    EXPECT_EQ(surface->selectionList.count(), 1);

    // The first group's band count shrank meanwhile.
    ASSERT_EQ(surface->setPointCount(0, 5), nullptr);
    // Five points leave 0 .. 4 valid, so of the stored 1, 4 and 5 the last is dropped, and point 4
    // comes back still marked.
    surface->selectionKey = CString("Group=0,Bridge=ui.freq");
    surface->switchSelectionSet();
    ASSERT_EQ(surface->selectionList.count(), 2);
    EXPECT_EQ(surface->selectionList[0], (CSPointRef{0, 1}));
    EXPECT_EQ(surface->selectionList[1], (CSPointRef{0, 4}));
    ASSERT_EQ(surface->markedList.count(), 1);
    EXPECT_EQ(surface->markedList[0], (CSPointRef{0, 4}));
}

TEST_F(HitTestTest, SelectionKeyNamesTheGroupAndBridge)
{
    EXPECT_EQ(textOf(surface->selectionKey), "Group=0,Bridge=ui.freq");
}

TEST_F(HitTestTest, CurrentGraphPointNeedsAnActiveFilter)
{
    // Band 1 gets mode 0, which counts as inactive here; the others get 1.
    bridges.mode->setValues(0, {1, 0, 1, 1, 1, 1});
    surface->hoveredPoint = CSPointRef{0, 1};
    ASSERT_EQ(surface->publishCurrentGraphPoint(false), nullptr);
    // The fallback 99 differs from the expected -1, so an attribute that was not set at all would
    // fail the check.
    EXPECT_EQ(surface->getAttrInt(CString("current-graph-point"), 99), -1);
    // Passing true publishes the hovered point even though its filter is inactive.
    ASSERT_EQ(surface->publishCurrentGraphPoint(true), nullptr);
    EXPECT_EQ(surface->getAttrInt(CString("current-graph-point"), 99), 1);
    surface->hoveredPoint = CSPointRef{0, 2};
    ASSERT_EQ(surface->publishCurrentGraphPoint(false), nullptr);
    EXPECT_EQ(surface->getAttrInt(CString("current-graph-point"), 99), 2);
}

} // namespace
} // namespace zul::curve_test
