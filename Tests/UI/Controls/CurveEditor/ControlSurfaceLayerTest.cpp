// The layer objects: binding their parameters by name, building their first
// points, passing their settings to the editor, and the editor's access to
// layers and points.

#include "UI/Controls/CurveEditor/CurveEditorTestSupport.h"

#include "UI/Params/CMinMax.h"
#include "UI/Params/CUIParam.h"

namespace zul::curve_test {
namespace {

// Reads the layer records through the editor rather than through the layer objects, so an
// expectation sees what the editor itself works with. Both helpers look the editor up again on
// every call and therefore follow the tree built last. Neither checks for null, so a tree must
// stand and index must name one of its layers.
class ControlSurfaceLayerTest : public CurveEditorTest {
protected:
    CSLayer* record(int index) const { return editor()->layerAt(index); }
    // Copies the coordinates in storage order, not in the sorted order of pointOrder. The pairs
    // are compared exactly, so the tests use fractions such as 0.25 or values that are passed
    // through unchanged.
    std::vector<std::pair<double, double>> positions(int index) const
    {
        std::vector<std::pair<double, double>> out;
        for (const CSPoint& point : record(index)->points)
            out.emplace_back(point.x, point.y);
        return out;
    }
};

TEST_F(ControlSurfaceLayerTest, NineParametersBindByName)
{
    // The entries of names and slots pair up by position, so a new parameter needs a line at the
    // same place in both arrays and a larger bound in the loop below.
    const char* names[] = {"ui-param-count",
                           "ui-param-xy",
                           "ui-param-x",
                           "ui-param-y",
                           "ui-param-bw",
                           "ui-param-filter-mode",
                           "ui-param-prev-filter-mode",
                           "ui-param-sel",
                           "ui-param-reset"};
    const CSLayer::Slot slots[] = {CSLayer::kCount,
                                   CSLayer::kXY,
                                   CSLayer::kX,
                                   CSLayer::kY,
                                   CSLayer::kBandwidth,
                                   CSLayer::kFilterMode,
                                   CSLayer::kPrevFilterMode,
                                   CSLayer::kSelection,
                                   CSLayer::kReset};
    std::vector<CodeNode> params;
    for (const char* name : names) {
        // The bridge takes the parameter's own name, so param(name, name) refers to "ui.<name>".
        // It has to exist before the editor is built.
        addBridge(name)->setValues(0, {0.0});
        params.push_back(param(name, name));
    }
    // A tenth parameter shares the bridge of "ui-param-x" under a name no slot has. The slot
    // follows from the parameter's name and not from its bridge, so kX must still hold the earlier
    // object.
    params.push_back(param("ui-param-other", "ui-param-x"));
    ASSERT_EQ(buildEditor({}, {layer("eq", {}, params)}), "");
    CSLayer* layer = record(0);
    for (int i = 0; i < 9; ++i) {
        // Parameters are children of the layer object, which gives them full names such as
        // "ui.root.curve.eq.ui-param-x".
        CObject* bound = m_root->findObject(CString("ui.root.curve.eq.").append(names[i]));
        ASSERT_NE(bound, nullptr) << names[i];
        EXPECT_EQ(layer->param(slots[i]), bound) << names[i];
    }
    // The parameter with the unknown name must not land in the spare slot either.
    EXPECT_EQ(layer->param(CSLayer::kUnusedSlot), nullptr);
}

TEST_F(ControlSurfaceLayerTest, PointCountSpreadsThePoints)
{
    struct Case {
        const char* count;
        bool balanced;
        bool vertical;
        std::vector<std::pair<double, double>> points;
    };
    // With balance on, point i of n sits at i / (n - 1): five points give 0, 0.25, 0.5, 0.75 and
    // 1. That formula has no value for n = 1, where the single point goes to the middle at 0.5.
    // The spread runs along y, or along x for a vertical layer; with balance off all points stay
    // at 0.
    const Case cases[] = {
        {"1", true, false, {{0, 0.5}}},
        {"1", false, false, {{0, 0}}},
        {"5", true, false, {{0, 0}, {0, 0.25}, {0, 0.5}, {0, 0.75}, {0, 1}}},
        {"5", true, true, {{0, 0}, {0.25, 0}, {0.5, 0}, {0.75, 0}, {1, 0}}},
        {"3", false, true, {{0, 0}, {0, 0}, {0, 0}}},
        {"0", true, false, {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(buildEditor({}, {layer("eq", {{"point-count", c.count},
                                                {"is-balanced", c.balanced ? "1" : "0"},
                                                {"is-vertical", c.vertical ? "1" : "0"}})}),
                  "");
        EXPECT_EQ(positions(0), c.points) << c.count << c.balanced << c.vertical;
        EXPECT_EQ(record(0)->pointCount, int(c.points.size()));
        // The next pass builds its tree under the same name "ui.root", so this one has to go
        // first.
        view("ui.root")->destroyTree();
    }
}

TEST_F(ControlSurfaceLayerTest, PointChildrenGiveThePoints)
{
    // No point-count is given here: the three children alone set the count. They mix attributes
    // left out, given and given as -1 to show which values come from the layer.
    ASSERT_EQ(
        buildEditor({}, {layer("eq", {{"color", "4"}, {"base-point-num", "A"}, {"is-balanced", "1"}},
                               {csPoint({{"color", "-1"}}), csPoint({{"color", "2"}, {"x", "0.3"}, {"kind", "anchor"}}),
                                csPoint({{"is-eraseable", "0"}, {"is-fixed-y", "1"}})})}),
        "");
    CSLayer* layer = record(0);
    ASSERT_EQ(layer->pointCount, 3);
    // This pointer goes straight into the array's storage and is good only while the array keeps
    // its size, as it does in the rest of this test.
    const CSPoint* points = layer->points.data();
    // A colour of -1 takes the layer's 4, just as a missing colour does for point 2, while point 1
    // keeps its own 2.
    EXPECT_EQ(points[0].color, 4);
    EXPECT_EQ(points[1].color, 2);
    EXPECT_EQ(points[2].color, 4);
    EXPECT_EQ(points[1].kind, CSPoint::kKindAnchor);
    EXPECT_EQ(points[0].kind, CSPoint::kKindPoint);
    EXPECT_EQ(points[2].isEraseable, 0);
    EXPECT_EQ(points[2].isFixedY, 1);
    // Balance spreads y over the three children as 0, 0.5 and 1. The x of 0.3 given to the middle
    // one survives, because the spread of a layer that is not vertical leaves x alone.
    EXPECT_EQ(positions(0), (std::vector<std::pair<double, double>>{{0, 0}, {0.3, 0.5}, {0, 1}}));
    // Point children label from '1' whatever the layer's base.
    for (const CSPoint& point : layer->points)
        EXPECT_EQ(point.numberBase, '1');
    EXPECT_EQ(layer->pointDefaults.numberBase, 'A');
}

TEST_F(ControlSurfaceLayerTest, KindIsMatchedExactly)
{
    ASSERT_EQ(buildEditor({}, {layer("a", {{"kind", "Anchor"}, {"point-count", "1"}}),
                               layer("b", {{"kind", "anchor"}, {"point-count", "1"}})}),
              "");
    // The capital letter makes "Anchor" an unknown kind, which falls back to an ordinary point
    // without a build error.
    EXPECT_EQ(record(0)->points[0].kind, CSPoint::kKindPoint);
    EXPECT_EQ(record(1)->points[0].kind, CSPoint::kKindAnchor);
}

TEST_F(ControlSurfaceLayerTest, NumberLabelsFollowTheBaseAndTheLimits)
{
    addBridge("freq")->setValues(0, std::vector<double>(12, 0.5));
    // A limit of 9 labels the points 0 to 8. The label is the base character moved on by the
    // point's index, so base 'A' gives 'C' for point 2 and 'I' for point 8, the last one shown.
    ASSERT_EQ(buildEditor({{"max-point-number-shown", "9"}, {"max-point-number-shown-groups", "1"}},
                          {layer("eq", {{"point-count", "12"}, {"base-point-num", "A"}}, {param("ui-param-x", "freq")}),
                           layer("plain", {{"point-count", "2"}})}),
              "");
    CControlSurface* surface = editor();
    // A fresh string for each query keeps the text of an earlier point from passing for an empty
    // label.
    auto textAt = [&](int layerIndex, int point) {
        CString text;
        surface->getPointNumberText(CSPointRef{layerIndex, point}, text);
        return textOf(text);
    };
    EXPECT_EQ(textAt(0, 0), "A");
    EXPECT_EQ(textAt(0, 2), "C");
    EXPECT_EQ(textAt(0, 8), "I");
    EXPECT_EQ(textAt(0, 9), "");
    // Index 12 is one past the twelve points and yields an empty text instead of a failure.
    EXPECT_EQ(textAt(0, 12), "");
    // A layer without position parameters has no group, so no numbers.
    EXPECT_EQ(textAt(1, 0), "");
    // Group 0 is not below a limit of 0.
    surface->maxPointNumbersGroups = 0;
    EXPECT_EQ(textAt(0, 0), "");
}

TEST_F(ControlSurfaceLayerTest, LayersOfLaterGroupsShowNoNumbers)
{
    // The values go to group 2, the group the selector below stands at.
    addBridge("freq")->setValues(2, std::vector<double>(3, 0.5));
    ASSERT_NE(views_test::addObject(*m_ui, "test:group-source", "groups"), nullptr);
    // The group must be set before the editor is built, since the parameters take it when they
    // start. The setter returns an error object that the caller has to free; deleting null does
    // nothing.
    delete m_root->findObject(CString("ui.groups"))->setAttrInt(CString("group"), 2, true);
    CodeNode x = param("ui-param-x", "freq");
    x.attrs.push_back({"group-selector", "ui.groups"});
    // A limit of 2 lets the groups 0 and 1 show numbers, so group 2 stays blank. Raising the limit
    // to 3 below admits it, and point 0 then reads "1", the default base.
    ASSERT_EQ(buildEditor({{"max-point-number-shown", "9"}, {"max-point-number-shown-groups", "2"}},
                          {layer("eq", {{"point-count", "3"}}, {x})}),
              "");
    EXPECT_EQ(editor()->getLayerGroup(0), 2);
    CString text;
    editor()->getPointNumberText(CSPointRef{0, 0}, text);
    EXPECT_EQ(textOf(text), "");
    editor()->maxPointNumbersGroups = 3;
    editor()->getPointNumberText(CSPointRef{0, 0}, text);
    EXPECT_EQ(textOf(text), "1");
}

TEST_F(ControlSurfaceLayerTest, ReplacedPointsKeepTheirFreeCoordinates)
{
    ASSERT_EQ(buildEditor({}, {layer("eq", {{"point-count", "2"}})}), "");
    CSLayer* layer = record(0);
    // Four different old values make it visible which coordinate of which point was kept.
    layer->points[0].x = 0.1;
    layer->points[0].y = 0.2;
    layer->points[1].x = 0.3;
    layer->points[1].y = 0.4;
    CArray<CSPoint, 1> fresh;
    // Only the first fresh point has a 1 in its sixth field, and only its x of 0.9 replaces the
    // old one, while y stays at 0.2. The second point keeps both old coordinates. The third has no
    // predecessor and so brings its own 0.7.
    fresh.add(CSPoint{0, 49, 0, 0, 1, 1, 0, 0.9, 0.9});
    fresh.add(CSPoint{0, 49, 0, 0, 1, 0, 0, 0.8, 0.8});
    fresh.add(CSPoint{0, 49, 0, 0, 1, 0, 0, 0.7, 0.7});
    // A hover on an existing point is set so that its reset can be seen: after the replacement the
    // old reference must not linger.
    editor()->hoveredPoint = CSPointRef{0, 1};
    editor()->replaceLayerPoints(0, fresh);
    EXPECT_EQ(positions(0), (std::vector<std::pair<double, double>>{{0.9, 0.2}, {0.3, 0.4}, {0.7, 0.7}}));
    EXPECT_EQ(editor()->hoveredPoint, CSPointRef());
    EXPECT_TRUE(editor()->isPointsRedrawPending);
}

TEST_F(ControlSurfaceLayerTest, PointRecordsGrowFromTheDefaults)
{
    ASSERT_EQ(buildEditor({}, {layer("eq", {{"color", "7"}, {"point-count", "3"}})}), "");
    CControlSurface* surface = editor();
    ASSERT_EQ(surface->setPointCount(0, 8), nullptr);
    CSLayer* layer = record(0);
    // Cutting the array to three records leaves the layer's count at 8, so the records now lag
    // behind the count. The editor is expected to make the missing ones on demand.
    ASSERT_TRUE(layer->points.resize(3));
    // Asking for point 5 grows the array just far enough, to 6 records and not to the full 8. The
    // new records 3, 4 and 5 take the layer's colour 7.
    CSPoint* fifth = surface->getPointRecord(CSPointRef{0, 5});
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(layer->points.count(), 6);
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(layer->points[i].color, 7) << i;
    // Index 8 equals the point count and is the first one refused. Refused references must not
    // grow the array either, which the count of 6 at the end confirms.
    EXPECT_EQ(surface->getPointRecord(CSPointRef{0, 8}), nullptr);
    EXPECT_EQ(surface->getPointRecord(CSPointRef{0, -1}), nullptr);
    EXPECT_EQ(surface->getPointRecord(CSPointRef{1, 0}), nullptr);
    EXPECT_EQ(surface->getPointRecord(CSPointRef{-1, 0}), nullptr);
    EXPECT_EQ(layer->points.count(), 6);
}

TEST_F(ControlSurfaceLayerTest, RangeSubscriptionsMoveWithTheRange)
{
    ASSERT_NE(views_test::addObject(*m_ui, "ui:min-max", "first"), nullptr);
    ASSERT_NE(views_test::addObject(*m_ui, "ui:min-max", "second"), nullptr);
    ASSERT_EQ(buildEditor({}, {layer("eq", {{"min-max-x", "ui.first"}})}), "");
    CControlSurfaceLayer* layerObj = layerObject("eq");
    CSLayer* layer = record(0);
    EXPECT_EQ(layer->minMaxX, m_root->findObject(CString("ui.first")));
    // Naming the same range again must not subscribe twice; the count of 1 below would otherwise
    // become 2.
    ASSERT_EQ(layerObj->setAttrString(CString("min-max-x"), CString("ui.first"), true), nullptr);
    // This refers to the editor's own table, so the later checks see its changes without fetching
    // it again.
    auto& subscriptions = editor()->eventSubscriptions();
    ASSERT_TRUE(subscriptions.contains(CString("ui.first")));
    EXPECT_EQ(subscriptions.find(CString("ui.first"))->value.count(), 1);
    ASSERT_EQ(layerObj->setAttrString(CString("min-max-x"), CString("ui.second"), true), nullptr);
    // The entry of the old range may be gone altogether or remain without this event; both count
    // as unsubscribed. contains() comes first because find() is dereferenced right after it.
    EXPECT_FALSE(subscriptions.contains(CString("ui.first")) &&
                 subscriptions.find(CString("ui.first"))->value.contains(CString("min-max-update")));
    EXPECT_TRUE(subscriptions.contains(CString("ui.second")));
    // The alternative range is only read.
    ASSERT_EQ(layerObj->setAttrString(CString("min-max-y-alt"), CString("ui.first"), true), nullptr);
    EXPECT_EQ(layer->minMaxYAlt, m_root->findObject(CString("ui.first")));
    EXPECT_FALSE(subscriptions.contains(CString("ui.first")) &&
                 subscriptions.find(CString("ui.first"))->value.contains(CString("min-max-update")));
    // A missing object changes nothing.
    EXPECT_EQ(messageOf(layerObj->setAttrString(CString("min-max-x"), CString("ui.none"), true)),
              "Name attribute 'min-max-x' refers to a non-existent object 'ui.none' ('ui.none')");
    // The failed assignment keeps the previous range instead of clearing it.
    EXPECT_EQ(layer->minMaxX, m_root->findObject(CString("ui.second")));
}

TEST_F(ControlSurfaceLayerTest, LayersAreFoundByExactName)
{
    // Two layers share the name "eq", and the search must answer with the lower index, 0.
    ASSERT_EQ(buildEditor({}, {layer("eq", {}), layer("gain", {}), layer("eq", {})}), "");
    CControlSurface* surface = editor();
    // The name holds a character beyond ASCII and is stored wide. It has to be found through a
    // narrow string with the byte E4 as well as through a wide one, so the comparison may not
    // depend on how either string is stored.
    const char16_t wide[] = {'b', 0xE4, 'n', 'd', 0};
    surface->layers[1]->name.assignWide(wide);
    EXPECT_EQ(surface->findLayerByName(CString("eq")), 0);
    EXPECT_EQ(surface->findLayerByName(CString("eq").toWide()), 0);
    EXPECT_EQ(surface->findLayerByName(CString("b\xE4nd")), 1);
    EXPECT_EQ(surface->findLayerByName(CString().assignWide(wide)), 1);
    EXPECT_EQ(surface->findLayerByName(CString("EQ")), -1);
    // An empty name is no wildcard: it matches nothing until a layer's own name is empty, as layer
    // 2's is below.
    EXPECT_EQ(surface->findLayerByName(CString()), -1);
    surface->layers[2]->name = CString();
    EXPECT_EQ(surface->findLayerByName(CString()), 2);
}

TEST_F(ControlSurfaceLayerTest, SettersRequestLayoutOnlyOnChange)
{
    ASSERT_EQ(buildEditor({}, {layer("eq", {{"is-editable", "1"}, {"point-count", "3"}})}), "");
    CControlSurface* surface = editor();
    CViewAreaSolver& store = surface->area->store();
    // Building the tree can leave layout requests behind. Taking and freeing the list gives an
    // empty start, so whatever appears later comes from the setter under test.
    delete store.takeChanged();
    // The layer is already editable from its attribute, so this call changes nothing and must
    // request nothing.
    surface->setLayerEditable(0, true);
    EXPECT_EQ(store.changedList(), nullptr);
    surface->setLayerEditable(0, false);
    EXPECT_NE(store.changedList(), nullptr);

    // Sorting on rebuilds the order at once; off leaves it.
    CSLayer* layer = record(0);
    // The x values 0.5, 0.2 and 0.5 sort to the order 1, 0, 2: the smallest comes first, and the
    // two equal points keep their index order.
    layer->points[0].x = 0.5;
    layer->points[1].x = 0.2;
    layer->points[2].x = 0.5;
    surface->setLayerSorted(0, true);
    EXPECT_EQ(std::vector<int>(layer->pointOrder.begin(), layer->pointOrder.end()), (std::vector<int>{1, 0, 2}));
    surface->setLayerSorted(0, false);
    EXPECT_EQ(std::vector<int>(layer->pointOrder.begin(), layer->pointOrder.end()), (std::vector<int>{1, 0, 2}));
}

// A layer object whose init failed holds the index -1; the setters refuse
// any index that names no layer.
TEST_F(ControlSurfaceLayerTest, SettersRefuseIndicesOfNoLayer)
{
    // The layer sits directly under the window root instead of in an editor, so its init refuses
    // the parent. The object remains in the tree and can still be looked up.
    EXPECT_EQ(build(views_test::rootNode({}, {layer("stray", {{"is-editable", "1"}})})),
              "Incompatible type of object '^' ('ui.root')");
    auto* stray = dynamic_cast<CControlSurfaceLayer*>(m_root->findObject(CString("ui.root.stray")));
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(stray->layerIndex(), -1);
    // Even with the index -1 the attribute can be set without an error.
    EXPECT_EQ(stray->setAttrString(CString("is-sorted"), CString("1"), true), nullptr);
    view("ui.root")->destroyTree();

    ASSERT_EQ(buildEditor({}, {layer("eq", {{"point-count", "2"}})}), "");
    CControlSurface* surface = editor();
    // With a single layer, -1 lies before the valid range, 1 is the first index past it and 1000
    // is far beyond.
    for (int32_t index : {-1, 1, 1000}) {
        surface->setLayerColorSwatch(index, nullptr);
        surface->setLayerDragSegments(index, true);
        surface->setLayerEditable(index, true);
        surface->setLayerSorted(index, true);
        surface->setLayerVertical(index, true);
        surface->setLayerVisible(index, false);
        surface->setLayerLinkedLayer(index, CString("x"));
        surface->setLayerMinMaxX(index, nullptr);
        surface->setLayerMinMaxY(index, nullptr);
        surface->replaceLayerPoints(index, CArray<CSPoint, 1>());
        surface->updateLayerActivity(index);
        surface->deactivateLayer(index);
        surface->refreshLayer(index);
        // A refused index is not reported as an error here, and the group query answers -1. The
        // calls without a result are judged by the unchanged layer and point count after the loop.
        EXPECT_EQ(surface->setPointCount(index, 4), nullptr);
        EXPECT_EQ(surface->getLayerGroup(index), -1);
    }
    EXPECT_EQ(surface->layers.count(), 1);
    EXPECT_EQ(record(0)->pointCount, 2);
}

// A tree whose build failed part way is destroyed without leaving the ranges
// a subscription to the destroyed editor (the sanitizers watch the rest).
TEST_F(ControlSurfaceLayerTest, FailedTreeLeavesNothingSubscribed)
{
    CObject* range = views_test::addObject(*m_ui, "ui:min-max", "range");
    ASSERT_NE(range, nullptr);
    // min-max-x names a range that exists and stands before the failing min-max-y, so the build
    // can break off with a subscription already made. The ruler's missing object is not the error
    // reported first.
    EXPECT_EQ(buildEditor({{"ruler", "ui.no-ruler"}},
                          {layer("eq", {{"min-max-x", "ui.range"}, {"min-max-y", "ui.missing"}})}),
              "Name attribute 'min-max-y' refers to a non-existent object 'ui.missing' ('ui.missing')");
    view("ui.root")->destroyTree();
    // A subscription left behind would now deliver this event to the destroyed editor.
    EXPECT_EQ(range->sendEvent(CString("min-max-update"), false), nullptr);
    // A new editor under the same names must build cleanly after the failure.
    EXPECT_EQ(buildEditor({}, {}, {}), "");
}

// Only the first sliders exist; a tracker of a later point must not reach
// past them.
TEST_F(ControlSurfaceLayerTest, SliderAccessStaysWithinTheSliders)
{
    ASSERT_EQ(buildEditor({{"is-slider-mode", "1"}}, {layer("eq", {{"point-count", "40"}})}), "");
    CControlSurface* surface = editor();
    // The markers the build made are replaced by exactly one for each of the 40 points, in index
    // order, so that tracker i belongs to point i.
    while (!surface->markers.isEmpty())
        surface->markers.removeAt(surface->markers.count() - 1);
    for (int i = 0; i < 40; ++i) {
        auto* marker = new CSPointMarker;
        marker->point = CSPointRef{0, i};
        surface->markers.add(marker);
    }
    // Raising the count by hand asks for 40 trackers, whatever number of slider views exists.
    surface->sliderCount = 40;
    surface->syncSliderTrackers();
    for (CSPoint& point : record(0)->points)
        point.y += 0.5;
    // The first pass set the trackers up; this one has to pick up the moved points. They started
    // at y = 0, so tracker 35 now reads 0.5.
    surface->syncSliderTrackers();
    EXPECT_EQ(surface->sliderTrackers.count(), 40);
    EXPECT_DOUBLE_EQ(surface->sliderTrackers[35]->y, 0.5);
}

} // namespace
} // namespace zul::curve_test
