// Points that follow the band parameters, and the writes that carry edits
// back to them.

#include "UI/Controls/CurveEditor/CurveEditorTestSupport.h"

#include "UI/Params/CUIParam.h"

#include <cmath>

namespace zul::curve_test {
namespace {

// Fixture for both directions between bridges and points. A test that drives the points sets
// bridge values and then calls notify with the group, the first element and the number of
// elements; one that drives the bridges changes a point, marks it and flushes. Points hold values
// from 0 to 1, the bridges answer in plain units such as Hz and dB.
class PointSyncTest : public CurveEditorTest {
protected:
    // Looked up at each call because the editor exists only once the test body has run
    // buildEditor; before that there is no layer to return.
    CSLayer* eq() const { return editor()->layerAt(0); }
    std::vector<double> xs() const
    {
        std::vector<double> out;
        for (int i = 0; i < eq()->pointCount; ++i)
            out.push_back(eq()->points[i].x);
        return out;
    }
};

TEST_F(PointSyncTest, CountIsRoundedHalfAwayFromZero)
{
    EqBridges bridges = addEqBridges(0);
    ASSERT_EQ(buildEditor({}, {eqLayer()}), "");
    // The value 2.5 decides the rule: half away from zero gives 3, half to even would give 2. The
    // cases share one editor, so the count also shrinks to 0 and grows again from nothing.
    for (const auto& [value, points] : std::vector<std::pair<double, int>>{{2.5, 3}, {2.4, 2}, {0.0, 0}, {5.0, 5}}) {
        bridges.count->setValues(0, {value});
        ASSERT_EQ(bridges.count->notify(0, 0, 1), nullptr);
        EXPECT_EQ(eq()->pointCount, points) << value;
    }
}

TEST_F(PointSyncTest, GrowingReadsOnlyTheNewElements)
{
    addEqBridges(2);
    ASSERT_EQ(buildEditor({}, {eqLayer()}), "");
    // The bridge does not hold 0.9: bands 0 and 1 have 0 and 1 dB, which read as 24/48 and 25/48.
    // Reading them again while growing would wipe out the 0.9.
    eq()->points[0].y = 0.9;
    eq()->points[1].y = 0.9;
    ASSERT_EQ(editor()->setPointCount(0, 5), nullptr);
    EXPECT_DOUBLE_EQ(eq()->points[0].y, 0.9);
    EXPECT_DOUBLE_EQ(eq()->points[1].y, 0.9);
    // Band i starts with a gain of i dB in a range of -24 to 24, so band 2 reads as 26/48, about
    // 0.542.
    for (int i = 2; i < 5; ++i)
        EXPECT_DOUBLE_EQ(eq()->points[i].y, (i + 24.0) / 48.0) << i;
}

TEST_F(PointSyncTest, NoticeBeyondTheCountReadsEveryPoint)
{
    EqBridges bridges = addEqBridges(5);
    ASSERT_EQ(buildEditor({}, {eqLayer()}), "");
    for (int i = 0; i < 5; ++i)
        eq()->points[i].y = 0.9;
    // Elements 3 to 6 are announced, but the points end at 4. Such a run makes the editor read the
    // whole parameter, so points 0 to 2 lose their 0.9 as well.
    ASSERT_EQ(bridges.gain->notify(0, 3, 4), nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(eq()->points[i].y, (i + 24.0) / 48.0) << i;
    // A run inside the count reads that run only.
    eq()->points[0].y = eq()->points[4].y = 0.9;
    ASSERT_EQ(bridges.gain->notify(0, 1, 3), nullptr);
    EXPECT_DOUBLE_EQ(eq()->points[0].y, 0.9);
    EXPECT_DOUBLE_EQ(eq()->points[4].y, 0.9);
}

TEST_F(PointSyncTest, SortedLayersOrderByPosition)
{
    CCurveTestBridge* x = addBridge("x");
    // The two equal positions test the tie: element 1 comes first, then 0 and 2 in element order.
    // pointOrder lists element indexes.
    x->setValues(0, {0.5, 0.2, 0.5});
    ASSERT_EQ(buildEditor({}, {layer("eq", {{"is-sorted", "1"}, {"point-count", "3"}}, {param("ui-param-x", "x")})}),
              "");
    EXPECT_EQ(std::vector<int>(eq()->pointOrder.begin(), eq()->pointOrder.end()), (std::vector<int>{1, 0, 2}));
}

TEST_F(PointSyncTest, BandSelectionBecomesCurrentAtTheNextPreparation)
{
    EqBridges bridges = addEqBridges(4);
    ASSERT_EQ(buildEditor({}, {eqLayer()}), "");
    CControlSurface* surface = editor();
    // The parameter counts bands from 1 and keeps 0 for none, so 3 means point 2.
    bridges.sel->setValues(0, {3.0});
    ASSERT_EQ(bridges.sel->notify(0, 0, 1), nullptr);
    // The notice just queues the selection; prepareDraw moves it to currentPoint and empties the
    // pending slot. Code that reads currentPoint right after the notice still gets the old one.
    EXPECT_EQ(surface->currentPoint, CSPointRef());
    EXPECT_EQ(surface->pendingCurrentPoint, (CSPointRef{0, 2}));
    surface->prepareDraw();
    EXPECT_EQ(surface->currentPoint, (CSPointRef{0, 2}));
    EXPECT_EQ(surface->pendingCurrentPoint, CSPointRef());
    EXPECT_EQ(surface->getAttrInt(CString("curpos-band-sel"), 99), 2);

    // Going to no band does not wait for prepareDraw: the notice itself clears currentPoint and
    // the attribute.
    bridges.sel->setValues(0, {0.0});
    ASSERT_EQ(bridges.sel->notify(0, 0, 1), nullptr);
    EXPECT_EQ(surface->currentPoint, CSPointRef());
    EXPECT_EQ(surface->getAttrInt(CString("curpos-band-sel"), 99), -1);
}

// The graph's single-band curve follows the selection: it goes when no band
// is selected.
TEST_F(PointSyncTest, NoBandSelectedTakesTheSingleBandCurveAway)
{
    EqBridges bridges = addEqBridges(4);
    ASSERT_EQ(buildEditor({}, {eqLayer()}), "");
    CControlSurface* surface = editor();
    bridges.sel->setValues(0, {3.0});
    ASSERT_EQ(bridges.sel->notify(0, 0, 1), nullptr);
    // Without this call point 2 would still be pending. Taking the curve away further down needs
    // no such call.
    surface->prepareDraw();
    EXPECT_EQ(surface->getAttrInt(CString("current-graph-point"), 99), 2);
    bridges.sel->setValues(0, {0.0});
    ASSERT_EQ(bridges.sel->notify(0, 0, 1), nullptr);
    EXPECT_EQ(surface->getAttrInt(CString("current-graph-point"), 99), -1);
}

// Fewer bands than the selected one (a preset of fewer bands): no band is
// selected any more, rather than one that is gone; a count that keeps the
// selected band keeps the selection.
TEST_F(PointSyncTest, ACountBelowTheSelectedBandLeavesNoBandSelected)
{
    EqBridges bridges = addEqBridges(8);
    ASSERT_EQ(buildEditor({}, {eqLayer()}), "");
    CControlSurface* surface = editor();
    bridges.sel->setValues(0, {7.0});
    ASSERT_EQ(bridges.sel->notify(0, 0, 1), nullptr);
    surface->prepareDraw();
    ASSERT_EQ(surface->currentPoint, (CSPointRef{0, 6}));
    // Counts in falling order: the selection holds while band 7 exists.
    struct Case {
        double count;
        double selectionAfter;
        int graphPointAfter;
    };
    // With 7 bands, point 6 is the last one and stays selected. With 4 the points end at 3, so the
    // selection parameter is written back to 0. Both cases use one editor, so starting with 4
    // would leave no selection for the other case to keep.
    for (const Case& c : {Case{7, 7, 6}, Case{4, 0, -1}}) {
        bridges.count->setValues(0, {c.count});
        ASSERT_EQ(bridges.count->notify(0, 0, 1), nullptr);
        EXPECT_EQ(bridges.sel->plain(0, 0), c.selectionAfter) << c.count;
        EXPECT_EQ(surface->getAttrInt(CString("current-graph-point"), 99), c.graphPointAfter) << c.count;
    }
    EXPECT_EQ(surface->currentPoint, CSPointRef());
}

TEST_F(PointSyncTest, ModeChangesAreAnnouncedPerBand)
{
    EqBridges bridges = addEqBridges(4);
    ASSERT_EQ(buildEditor({}, {eqLayer()}), "");
    auto* recorder =
        dynamic_cast<views_test::CEventRecorder*>(views_test::addObject(*m_ui, "test:event-recorder", "recorder"));
    ASSERT_NE(recorder, nullptr);
    recorder->listenObject(editor()->fullName(), CString("band-mode-changed"), CString("record"));
    // One notice over elements 1 and 2 gives two events, each with the index of its own band, not
    // one event for the run.
    ASSERT_EQ(bridges.mode->notify(0, 1, 2), nullptr);
    ASSERT_EQ(recorder->events.size(), 2u);
    EXPECT_EQ(recorder->events[0]["index"], "1");
    EXPECT_EQ(recorder->events[1]["index"], "2");
}

// Fixture for a layer whose points come from a single bridge with x and y as its two components.
// No count bridge is set up: the number of elements gives the number of points, and removing a
// point shortens the list.
class SimpleXYTest : public PointSyncTest {
protected:
    CCurveTestBridge* xyBridge(const std::vector<CCurveTestBridge::Element>& elements)
    {
        CCurveTestBridge* xy = addBridge("xy", {Range{0, 1}, Range{0, 1}});
        xy->setElements(0, elements);
        xy->journal = &m_journal;
        return xy;
    }
    std::string buildXY()
    {
        return buildEditor({{"is-simple-xy-param-mode", "1"}},
                           {layer("curve", {{"is-editable", "1"}}, {param("ui-param-xy", "xy")})});
    }
};

TEST_F(SimpleXYTest, DefaultPointsShowUntilTheFirstEdit)
{
    CCurveTestBridge* xy = xyBridge({});
    // Read as x, y pairs: (0, 0.25) and (1, 0.75). The fifth number has no partner and makes no
    // point, hence the count of 2.
    xy->setDefaults({0.0, 0.25, 1.0, 0.75, 0.5});
    ASSERT_EQ(buildXY(), "");
    CControlSurface* surface = editor();
    EXPECT_TRUE(surface->isDefaultPointsShown);
    ASSERT_EQ(eq()->pointCount, 2);
    EXPECT_DOUBLE_EQ(eq()->points[1].x, 1.0);
    EXPECT_DOUBLE_EQ(eq()->points[1].y, 0.75);
    EXPECT_EQ(xy->getElementCount(0), 0);

    // The first edit writes the whole curve.
    eq()->points[0].y = 0.5;
    // Point 0 alone is marked, yet the write is "0:0+2", two elements from element 0 of group 0.
    // The bridge was empty, so storing just the edited point would lose point 1.
    surface->markPointForWrite(CSPointRef{0, 0});
    ASSERT_EQ(surface->flushPointWrites(), nullptr);
    EXPECT_EQ(xy->writes, (std::vector<std::string>{"0:0+2"}));
    EXPECT_DOUBLE_EQ(xy->plain(0, 0, 1), 0.5);
    EXPECT_DOUBLE_EQ(xy->plain(0, 1, 0), 1.0);
}

// Equal x values keep their element order; 0.10005 sorts after both 0.1
// (keys made by rounding x * 10000 upwards until free put it between them).
TEST_F(SimpleXYTest, ResortingIsStableAndKeepsTheSelection)
{
    struct Case {
        std::vector<double> x;
        std::vector<double> sorted;
        int selectedBefore;
        int selectedAfter;
    };
    const Case cases[] = {
        {{0.30, 0.10, 0.10}, {0.10, 0.10, 0.30}, 0, 2},
        {{0.10005, 0.10, 0.10}, {0.10, 0.10, 0.10005}, 1, 0},
    };
    for (const Case& c : cases) {
        std::vector<CCurveTestBridge::Element> elements;
        for (size_t i = 0; i < c.x.size(); ++i)
            elements.push_back({c.x[i], double(i), 0, 0});
        CCurveTestBridge* xy = xyBridge(elements);
        ASSERT_EQ(buildXY(), "");
        CControlSurface* surface = editor();
        surface->addToSelection(CSPointRef{0, c.selectedBefore}, true);
        // Marking one point is enough to have the whole list sorted and written. In the first case
        // the selected 0.30 goes from 0 to 2; in the second 0.10005 goes to the end and the
        // selected point 1 moves up to 0.
        surface->markPointForWrite(CSPointRef{0, 0});
        ASSERT_EQ(surface->flushPointWrites(), nullptr);
        std::vector<double> stored;
        for (int i = 0; i < 3; ++i)
            stored.push_back(xy->plain(0, i, 0));
        EXPECT_EQ(stored, c.sorted);
        // Point i of the old order keeps its y, the element index it had.
        EXPECT_DOUBLE_EQ(xy->plain(0, c.selectedAfter, 1), c.selectedBefore);
        ASSERT_EQ(surface->selectionList.count(), 1);
        EXPECT_EQ(surface->selectionList[0], (CSPointRef{0, c.selectedAfter}));
        // The next case builds under the same names, so the views and the bridge have to go first.
        view("ui.root")->destroyTree();
        xy->destroyTree();
    }
}

TEST_F(PointSyncTest, DraggedPointsAreWrittenInRuns)
{
    EqBridges bridges = addEqBridges(8);
    ASSERT_EQ(buildEditor({}, {eqLayer()}), "");
    CControlSurface* surface = editor();
    // Out of order and with 2 twice: the flush sorts and merges them into the runs 2 to 3 and 7,
    // written as start+length. A height of 0.75 is -24 + 0.75 * 48 = 12 dB.
    for (int point : {7, 2, 3, 2}) {
        eq()->points[point].y = 0.75;
        surface->markPointForWrite(CSPointRef{0, point});
    }
    ASSERT_EQ(surface->flushPointWrites(), nullptr);
    EXPECT_EQ(bridges.gain->writes, (std::vector<std::string>{"0:2+2", "0:7+1"}));
    EXPECT_DOUBLE_EQ(bridges.gain->plain(0, 7), 12.0);
    // The queue is empty afterwards.
    bridges.gain->writes.clear();
    ASSERT_EQ(surface->flushPointWrites(), nullptr);
    EXPECT_TRUE(bridges.gain->writes.empty());
}

// Notices that the audio side sends back during the writes neither reorder
// nor lose them; a point queued meanwhile waits for the next flush.
TEST_F(PointSyncTest, NoticesDuringAFlushLoseNoWrite)
{
    EqBridges bridges = addEqBridges(8);
    ASSERT_EQ(buildEditor({}, {eqLayer()}), "");
    CControlSurface* surface = editor();
    // Each write now sends its notice back during the flush. If such a notice read a point whose
    // new height is not written yet, the old gain, 2 dB for point 2, would replace the 12 dB.
    bridges.gain->echoAtOnce = true;
    bridges.freq->echoAtOnce = true;
    for (int point : {2, 3, 7}) {
        eq()->points[point].y = 0.75;
        surface->markPointForWrite(CSPointRef{0, point});
    }
    ASSERT_EQ(surface->flushPointWrites(), nullptr);
    EXPECT_EQ(bridges.gain->writes, (std::vector<std::string>{"0:2+2", "0:7+1"}));
    EXPECT_EQ(bridges.freq->writes, (std::vector<std::string>{"0:2+2", "0:7+1"}));
    for (int point : {2, 3, 7}) {
        EXPECT_DOUBLE_EQ(bridges.gain->plain(0, point), 12.0) << point;
        // The position was not edited but is written along with the gain. Converting it to the 0
        // to 1 scale and back can leave a rounding error, hence the tolerance.
        EXPECT_NEAR(bridges.freq->plain(0, point), 100.0 * (point + 1), 1e-9) << point;
        EXPECT_DOUBLE_EQ(eq()->points[point].y, 0.75) << point;
    }
}

TEST_F(PointSyncTest, LinkedMovesStopAtTheEdges)
{
    CCurveTestBridge* x = addBridge("x");
    x->setValues(0, {0.2, 0.9});
    ASSERT_EQ(buildEditor({}, {layer("eq", {{"point-count", "2"}}, {param("ui-param-x", "x")})}), "");
    CControlSurface* surface = editor();
    // The first number is the horizontal step, the last one the point. Point 0 would go from 0.2
    // to -0.3 and stops at 0, point 1 from 0.9 to 1.4 and stops at 1. The last entry names point
    // 2, past the two that exist, and adds nothing to the write.
    surface->pendingMoves.add(CSPendingMove{-0.5, 0, 1, 0, 0, 0});
    surface->pendingMoves.add(CSPendingMove{0.5, 0, 1, 0, 0, 1});
    surface->pendingMoves.add(CSPendingMove{0.5, 0, 0, 0, 0, 1});
    surface->pendingMoves.add(CSPendingMove{0.5, 0, 1, 0, 0, 2});
    ASSERT_EQ(surface->flushPointWrites(), nullptr);
    EXPECT_EQ(x->writes, (std::vector<std::string>{"0:0+2"}));
    EXPECT_DOUBLE_EQ(x->plain(0, 0), 0.0);
    EXPECT_DOUBLE_EQ(x->plain(0, 1), 1.0);
    EXPECT_TRUE(surface->pendingMoves.isEmpty());
}

// The last band takes the removed band's place with every per-band value,
// its dynamics included, and the count drops by one: one undo step.
TEST_F(PointSyncTest, RemovingABandMovesTheLastBandIntoItsPlace)
{
    EqBridges bridges = addEqBridges(4);
    bridges.mode->setValues(0, {1, 2, 3, 4});
    bridges.prevmode->setValues(0, {0, 0, 5, 6});
    ASSERT_EQ(buildEditor({}, {eqLayer()}), "");
    takeUndoTexts();
    // Point 1 takes over the values of point 3: 100 * (3 + 1) = 400 Hz, 3 dB, mode 4, prevmode 6
    // and dyn 40. The bands therefore do not keep their order.
    ASSERT_EQ(editor()->removePoint(CSPointRef{0, 1}, false, -1), nullptr);
    EXPECT_EQ(takeUndoTexts(), (std::vector<std::string>{"Control point remove"}));
    EXPECT_NEAR(bridges.freq->plain(0, 1), 400.0, 1e-9);
    EXPECT_DOUBLE_EQ(bridges.gain->plain(0, 1), 3.0);
    EXPECT_DOUBLE_EQ(bridges.mode->plain(0, 1), 4.0);
    EXPECT_DOUBLE_EQ(bridges.prevmode->plain(0, 1), 6.0);
    EXPECT_DOUBLE_EQ(bridges.dyn->plain(0, 1), 40.0);
    EXPECT_DOUBLE_EQ(bridges.count->plain(0, 0), 3.0);
    // The count is written last.
    ASSERT_FALSE(m_journal.empty());
    // A journal line reads name group:element=value. Lowering the count any earlier would put the
    // last band outside it while its values are still to be copied.
    EXPECT_EQ(m_journal.back(), "count 0:0=3");

    // Removing the last band copies it onto itself.
    ASSERT_EQ(editor()->removePoint(CSPointRef{0, 2}, false, -1), nullptr);
    EXPECT_DOUBLE_EQ(bridges.dyn->plain(0, 2), 30.0);
    EXPECT_DOUBLE_EQ(bridges.count->plain(0, 0), 2.0);
}

TEST_F(SimpleXYTest, EndPointsAreNotRemoved)
{
    CCurveTestBridge* xy = xyBridge({{0.0, 0.1, 0, 0}, {0.5, 0.5, 0, 0}, {1.0, 0.9, 0, 0}});
    ASSERT_EQ(buildXY(), "");
    // Refusing an end point is no error: the result is null, as it is for a removal that takes
    // place.
    ASSERT_EQ(editor()->removePoint(CSPointRef{0, 0}, false, -1), nullptr);
    EXPECT_EQ(xy->getElementCount(0), 3);
    ASSERT_EQ(editor()->removePoint(CSPointRef{0, 1}, false, -1), nullptr);
    EXPECT_EQ(xy->getElementCount(0), 2);
    // The former end point is now element 1. The undo list below has one entry for two calls, so
    // the refused one left no step.
    EXPECT_DOUBLE_EQ(xy->plain(0, 1, 1), 0.9);
    // A step that changed one parameter is named after it.
    EXPECT_EQ(takeUndoTexts(), (std::vector<std::string>{"xy change"}));
}

} // namespace
} // namespace zul::curve_test
