// The curve editor at 1000 x 400 with one editable layer of 32 points (31
// segments between them, drawn with the 3.0 brush), repainted whole in the
// normal and the slider look, and its visual model rebuilt for 32 and 100
// points. The reference, timed in the same run, strokes the same polyline
// once with the same brush and blits one marker image per point straight
// into each of the window's tiles. A group drag of 32 bound bands, 1000
// moves at an update rate of 30 per second, is timed beside the same moves
// applied to the point records alone, and counts its parameter writes. The
// closing lines print the ratios.
#include "Core/CCoreCreators.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CObjectDefinition.h"
#include "Core/CTimerClass.h"
#include "Graphics/CBrush.h"
#include "Graphics/CBrushSet.h"
#include "Graphics/CImage.h"
#include "Graphics/CImageLayer.h"
#include "Graphics/CImageSet.h"
#include "Graphics/CLinearBitmap.h"
#include "Graphics/CPalette.h"
#include "RunTimeReporter.h"
#include "Support/UI/CHeadlessRenderer.h"
#include "UI/Controls/CurveEditor/CControlSurface.h"
#include "UI/Controls/CurveEditor/CCurveTestBridge.h"
#include "UI/Controls/CurveEditor/CurveEditorCreators.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/UIParamsCreators.h"
#include "UI/Resources/CBrushSetObject.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Resources/CPaletteObject.h"
#include "UI/Resources/ResourcesCreators.h"
#include "UI/Views/CViewClip.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Views/ViewsCreators.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zul;

using Attrs = std::vector<std::pair<std::string, std::string>>;

// With kHeight this makes 8 columns and 4 rows of 128-pixel tiles, the last of which reach past
// the edge.
constexpr int kWidth = 1000;
// Sets the length of the parameter bridges, the value of the count parameter, the size of the
// selection and the number of plain records, so both drag benchmarks always move equally many
// points.
constexpr int kDragBands = 32;
constexpr int kDragMoves = 1000;
// At 30 updates per second and a move every millisecond, one flush per 33
// moves.
constexpr int kMovesPerFlush = 33;
constexpr int kHeight = 400;

// Tags for the two test classes that Editor builds by name: the renderer that becomes "window" and
// the bridges behind the bound parameters.
const CCreatorRecord kBenchCreators[] = {
    ZUL_CREATOR("test:headless-renderer", CHeadlessRenderer),
    ZUL_CREATOR("test:curve-bridge", curve_test::CCurveTestBridge),
    ZUL_CREATOR_TABLE_END,
};

// The second half of building an object, kept apart from build so that a caller can add children
// before init runs. It accepts null, and the first error ends the sequence and is logged here.
void finish(CObject* object)
{
    if (!object)
        return;
    CError* error = object->init();
    if (!error)
        error = object->createChilds();
    if (!error)
        error = object->initChilds();
    CError::logAndDelete(error);
}

// A child of parent with the given attributes, initialised unless finish
// is false (its own children added first); null when it cannot be made.
CObject* build(CObject& parent, const char* tag, const std::string& name, const Attrs& attrs, bool finishIt = true)
{
    CObject* child = nullptr;
    CError* error = parent.addChild(child, CString(tag), CString(name.c_str()), false);
    for (const auto& [key, value] : attrs) {
        if (!error)
            error = child->setAttrString(CString(key.c_str()), CString(value.c_str()), false);
    }
    // Null is returned only when the child could not be added or an attribute was refused. An
    // error inside finish is logged there, and the child is still returned.
    if (error) {
        CError::logAndDelete(error);
        return nullptr;
    }
    if (finishIt)
        finish(child);
    return child;
}

// Every shade has the same colour, so the result does not depend on the shade that a layer or a
// fill asks for.
CColor flat(uint8_t red, uint8_t green, uint8_t blue)
{
    CColor color;
    for (int i = 0; i < CColor::kShades; ++i) {
        color.red[i] = red;
        color.green[i] = green;
        color.blue[i] = blue;
    }
    return color;
}

// The numbers have gaps, and their range decides the size of the image: below 100 it is 6 x 6,
// from 100 it is 10 x 8 and from 200 it is 8 x 10.
const int32_t kImageIndices[] = {0,  1,  2,  3,  10,  11,  12,  13,  20,  21,  22,  23,  30,  31,  32,  33,
                                 40, 41, 42, 43, 100, 101, 102, 103, 104, 105, 200, 201, 202, 203, 204, 205};

// Gives "I0|I1|I2" and so on up to "I205". The position in the list is the slot number, so numbers
// without an image have to be listed too, or all later names would move to the wrong slot.
std::string colorSlotNames()
{
    std::string names;
    for (int i = 0; i <= 205; ++i)
        names += (i ? "|I" : "I") + std::to_string(i);
    return names;
}

// An opaque image of one layer, encoded for the given colour slot. The pixels are local, so they
// have to be encoded before the function returns. The caller takes over the raw pointer.
CImage* solid(int32_t slot, int32_t width, int32_t height)
{
    const std::vector<uint8_t> opaque(size_t(4 * width * height), 255);
    CImageLayer::Source source;
    source.pixels = opaque.data();
    source.width = width;
    source.rows = height;
    auto* layer = new CImageLayer;
    layer->encode(1.0, slot, source, 1, false);
    auto* image = new CImage;
    image->layers.add(layer);
    return image;
}

// A brush with a single square stamp at full coverage. The centre is half the size, so a stamp of
// 3 has it at 1.5, and with no subpixel bits the storage holds just size * size bytes.
CBrush* squareBrush(double width, int32_t size)
{
    auto* brush = new CBrush;
    brush->width = width;
    brush->stampSize = size;
    brush->stampCenter = size / 2.0;
    brush->subpixelBits = 0;
    const std::vector<uint8_t> full(size_t(size * size), 255);
    brush->stampStorage.assign(full.data(), size * size);
    return brush;
}

// The editor's timers: a plain timer.
class CTimerTemplate : public CObjectDefinition {
public:
    // Neither hook does anything, so timers made from this definition start without attributes or
    // children.
    CTimerTemplate() : CObjectDefinition(CString("core:timer")) {}
    CError* applyAttributes(CObject&) const override { return nullptr; }
    CError* buildChildren(CObject&) const override { return nullptr; }
};

// The skin, the window and the editor "ui.root.curve" with a layer "pts".
struct Editor {
    // The shared tree holds palette, images and brushes, the root tree holds the window. The other
    // pointers lead into the root tree and end with it.
    CObject* shared = nullptr;
    CObject* root = nullptr;
    CHeadlessRenderer* renderer = nullptr;
    CView* rootView = nullptr;
    // Stays null when the surface cannot be made, so a benchmark asks ready() before it uses this.
    CControlSurface* editor = nullptr;

    // With bound, the layer's x, y and bandwidth are UI parameters on
    // bridges of 32 elements (ui.freq, ui.gain, ui.bw) and the update timer
    // runs at 30 per second.
    explicit Editor(bool sliders, bool bound = false)
    {
        // Tables and timer class belong to the process, while an Editor is built for each run, so
        // only the first one sets them up.
        static bool registered = false;
        if (!registered) {
            registered = true;
            for (const CCreatorRecord* table : {kCoreCreators, kViewsCreators, kResourcesCreators, kUIParamsCreators,
                                                kCurveEditorCreators, kBenchCreators})
                CError::logAndDelete(CCreatorRegistry::registerTable(table));
            CError::logAndDelete(CTimerClass::instance().init(CString("Curve Bench ")));
        }
        shared = new CObject;
        shared->makeRoot();
        shared->setNotifyServer(nullptr);
        // Has to be in place before the window is built, because the editor names its images and
        // brushes with paths that start with "shared::".
        CObject::setSharedRoot(shared);
        CObject* pal = build(*shared, "core:object", "pal", {});
        auto palette = std::make_unique<CPalette>();
        for (const char* name : {"Default", "Panel", "Disabled", "DisabledText", "CSSelectBG", "CSSelectLine",
                                 "CSSegment", "CSSegmentUnderlay", "CrosshairLine", "GraphCurrentLines"})
            palette->setColor(CString(name), flat(200, 120, 40));
        // Each image's layer is drawn in the colour slot of its own number; every
        // slot has a colour, so that no lookup is logged as missing.
        for (const char* prefix :
             {"Default", "Panel", "CSPointOff", "CSPoint", "CSPointB", "CSPointC", "CSPointOff_Hover", "CSPoint_Hover",
              "CSPointB_Hover", "CSPointC_Hover", "CSSelectLine", "CSSliderBarPit"})
            for (int32_t i = 0; i <= 205; ++i)
                palette->setColor(CString(prefix).append("I").append(CString::fromInt(i)), flat(90, uint8_t(i), 200));
        // Called after all colours are in and before the palette is handed over.
        palette->updateDefaultColor();
        dynamic_cast<CPaletteObject*>(build(*pal, "palette", "bench", {}))->adoptDataSet(std::move(palette));
        auto images = std::make_unique<CImageSet>(1.0);
        for (int32_t i : kImageIndices)
            images->setImage(i, i >= 200 ? solid(i, 8, 10) : i >= 100 ? solid(i, 10, 8) : solid(i, 6, 6));
        dynamic_cast<CImageSetObject*>(build(*shared, "imageset", "curve-images", {}))->adoptDataSet(std::move(images));
        auto brushes = std::make_unique<CBrushSet>();
        // For the width of 3.0 that BM_StrokeAndBlits asks for, the 3.2 brush is closest, 0.2
        // away, against 1.0 for the 4.0 brush and 2.0 for the first.
        brushes->brushes.add(squareBrush(1.0, 1));
        brushes->brushes.add(squareBrush(3.2, 3));
        brushes->brushes.add(squareBrush(4.0, 5));
        dynamic_cast<CBrushSetObject*>(build(*shared, "brushset", "curve-brushes", {}))
            ->adoptDataSet(std::move(brushes));

        root = new CObject;
        root->makeRoot();
        root->setNotifyServer(new CNotifyServer);
        CObject* ui = build(*root, "ui:ui-event-bridge", "ui", {});
        // The template is added as a plain object, gets its definition and is then entered as
        // "timer", the name in the editor's "timer-tag". This comes before the editor is built.
        CObject* timer = nullptr;
        CError::logAndDelete(ui->addChild(timer, CString("core:object"), CString("timer"), false));
        timer->setDefinition(new CTimerTemplate);
        ui->addTemplate(CString("timer"), timer);
        auto* data = dynamic_cast<CWindowSharedData*>(build(*ui, "ui:window-shared-data", "window-shared-data", {}));
        renderer = dynamic_cast<CHeadlessRenderer*>(build(*ui, "test:headless-renderer", "window", {}));
        build(*ui, "ui:dynamic-palette", "palette", {});
        data->registerRenderer(renderer->fullName());
        rootView = dynamic_cast<CView*>(build(*ui, "ui:view", "root",
                                              {{"is-root-view", "1"},
                                               {"window", "ui.window"},
                                               {"palette", "bench"},
                                               {"width", std::to_string(kWidth)},
                                               {"height", std::to_string(kHeight)}}));
        renderer->setRootView(rootView);
        // Left unfinished on purpose: its four colours are children, and they have to be there
        // when finish runs its init.
        CObject* swatch = build(*rootView, "ui:color-swatch", "swatch", {}, false);
        const char* names[] = {"CSPointOff", "CSPoint", "CSPointB", "CSPointC"};
        // The index links a point's colour number to a palette name. Colour 1, which setPoints
        // gives to each point, therefore stands for "CSPoint".
        for (int i = 0; i < 4; ++i)
            build(*swatch, "core:object", "c" + std::to_string(i),
                  {{"is-color", "true"}, {"index", std::to_string(i)}, {"color", names[i]}});
        finish(swatch);
        Attrs attrs{{"placement", "overlay"},
                    {"width", "full"},
                    {"height", "full"},
                    {"image-set", "shared::curve-images"},
                    {"brush-set", "shared::curve-brushes"},
                    {"color-swatch", "ui.root.swatch"},
                    {"control-points-alpha", "1"},
                    {"temp-point-filter-mode", "-1"},
                    {"timer-tag", "timer"},
                    {"color-slots", colorSlotNames()}};
        if (sliders)
            attrs.push_back({"is-slider-mode", "1"});
        // The bridges are made before the layer, whose parameters refer to them by path. Without
        // bound none of this exists, and the points come from setPoints.
        if (bound) {
            attrs.push_back({"update-fps", "30"});
            for (const char* name : {"freq", "gain", "bw"}) {
                auto* bridge = dynamic_cast<curve_test::CCurveTestBridge*>(build(*ui, "test:curve-bridge", name, {}));
                if (!bridge)
                    continue;
                std::vector<double> values;
                // Puts each value in the middle of its band, from 0.5 / 32 = 0.015625 to 31.5 / 32
                // = 0.984375, so none starts at an end of the range. All three bridges get the
                // same values, which places the points on a rising diagonal.
                for (int i = 0; i < kDragBands; ++i)
                    values.push_back((i + 0.5) / kDragBands);
                bridge->setValues(0, values);
                // A bridge that could not be built is skipped, and BM_GroupDrag notices this by
                // the size of the list.
                bridges.push_back(bridge);
            }
            // The number of points is a parameter as well, with a range of 0 to 64 and set to 32.
            // Its bridge is not put into the list, so its writes are not part of the count.
            if (auto* count =
                    dynamic_cast<curve_test::CCurveTestBridge*>(build(*ui, "test:curve-bridge", "count", {}))) {
                count->setComponents({curve_test::CCurveTestBridge::Range{0, 64, false}});
                count->setValues(0, {double(kDragBands)});
            }
        }
        editor = dynamic_cast<CControlSurface*>(build(*rootView, "ui:control-surface", "curve", attrs, false));
        if (editor) {
            // The editor is finished before the layer is added to it. A layer without parameters
            // is finished by build itself, a bound one step by step below.
            finish(editor);
            CObject* layer =
                build(*editor, "ui:control-surface-layer", "pts", {{"name", "pts"}, {"is-editable", "1"}}, !bound);
            if (layer && bound) {
                // The parameters register with a layer that is initialised,
                // as when a description builds them as its children.
                CError* error = layer->init();
                // Parameter name and bridge path for each slot. All start at element 0.
                const char* slots[][2] = {{"ui-param-count", "ui.count"},
                                          {"ui-param-x", "ui.freq"},
                                          {"ui-param-y", "ui.gain"},
                                          {"ui-param-bw", "ui.bw"}};
                for (const auto& slot : slots)
                    if (!error)
                        build(*layer, "ui:ui-param", slot[0],
                              {{"name", slot[0]}, {"bridge", slot[1]}, {"element", "0"}});
                // Follows after the parameters were added, so the layer's remaining two steps run
                // with all four of them in place.
                if (!error)
                    error = layer->createChilds();
                if (!error)
                    error = layer->initChilds();
                CError::logAndDelete(error);
            }
        }
        if (editor && bound)
            CError::logAndDelete(renderer->render());
        CError::logAndDelete(renderer->render());
        // Layer 0 is "pts", the only one built here.
        if (editor && !editor->layers.isEmpty())
            editor->setLayerDragSegments(0, true);
    }

    // The window tree goes first, because the editor in it uses the images, brushes and palette of
    // the shared tree.
    ~Editor()
    {
        root->destroyTree();
        shared->destroyTree();
    }

    // Has to be true before setPoints is called, which takes layer 0 without a check.
    bool ready() const { return editor && !editor->layers.isEmpty(); }

    // The x, y and bandwidth bridges, in that order, and empty unless bound was set. They belong
    // to the root tree, and this list only points to them.
    std::vector<curve_test::CCurveTestBridge*> bridges;

    // count points on a zigzag across the plot, colour 1.
    void setPoints(int32_t count)
    {
        // Replaces the points directly in the layer, past the editor's own editing, so everything
        // derived from them has to be brought up to date here. The order is point order, visual
        // model, layout and paint, each step building on the one before.
        CSLayer* layer = editor->layers[0];
        layer->points.clear();
        for (int32_t i = 0; i < count; ++i) {
            CSPoint point;
            // With 32 points x starts at 0.015625 and grows by 0.03125, while y changes between
            // 0.7 for even and 0.3 for odd points, so each segment crosses the plot.
            point.x = (i + 0.5) / count;
            point.y = i % 2 ? 0.3 : 0.7;
            point.color = 1;
            layer->points.add(point);
        }
        // The count is kept beside the list and has to match it.
        layer->pointCount = count;
        editor->rebuildPointOrder(0);
        CError::logAndDelete(editor->rebuildVisuals());
        // Lays out the new visuals in the area of the last layout, as the size of the editor has
        // not changed.
        CError::logAndDelete(editor->handleViewAreaUpdate(editor->lastTotal, editor->lastClip));
        editor->invalidate();
        // Painting once here keeps the cost of the first paint out of the timed loops.
        CError::logAndDelete(renderer->render());
    }
};

// The reporter stores a time under each benchmark's name, and main reads them after the run.
std::map<std::string, double>& times()
{
    static std::map<std::string, double> map;
    return map;
}

void BM_EditorRepaint(benchmark::State& state)
{
    // The argument selects the look: 0 is the normal one, 1 the slider mode.
    Editor e(state.range(0) != 0);
    if (!e.ready()) {
        state.SkipWithError("no editor");
        return;
    }
    e.setPoints(32);
    for (auto _ : state) {
        // Each pass has to mark the root view again, or there would be nothing left to paint after
        // the first.
        e.rootView->invalidate();
        CError::logAndDelete(e.renderer->render());
        benchmark::DoNotOptimize(e.renderer->paintedSectors());
    }
    // These counts show whether the picture is the intended one. In the normal look 32 points
    // should give 31 segments and 32 markers.
    state.counters["segments"] = double(e.editor->segments.count());
    state.counters["markers"] = double(e.editor->markers.count());
    state.counters["sliders"] = double(e.editor->sliderCount);
}

void BM_RebuildVisuals(benchmark::State& state)
{
    Editor e(false);
    if (!e.ready()) {
        state.SkipWithError("no editor");
        return;
    }
    e.setPoints(int32_t(state.range(0)));
    // Times the model alone. The points stay the same and nothing is painted, so each pass
    // rebuilds the same visuals.
    for (auto _ : state)
        CError::logAndDelete(e.editor->rebuildVisuals());
    state.counters["markers"] = double(e.editor->markers.count());
}

// The same polyline stroked once with the segment brush and one 6 x 6 blit
// per marker, straight into 128 x 128 tiles covering the editor.
void BM_StrokeAndBlits(benchmark::State& state)
{
    Editor e(false);
    if (!e.ready()) {
        state.SkipWithError("no editor");
        return;
    }
    e.setPoints(32);
    std::vector<CPointD> line;
    for (int i = 0; i < e.editor->segments.count(); ++i) {
        const CSSegment& segment = *e.editor->segments[i];
        // Neighbouring segments share the point where they meet, so every segment after the first
        // leaves out its first point. Two segments of 3 points each give a line of 5, and no point
        // is stroked twice.
        for (int32_t p = i ? 1 : 0; p < segment.polylineCount; ++p)
            line.push_back(segment.polyline[p]);
    }
    // Without a brush the stroke is left out below and only the blits are timed, which makes the
    // reference too small to compare with.
    const CBrush* brush = e.editor->brushSet ? e.editor->brushSet->findNearestBrush(3.0) : nullptr;
    const CImageLayer& marker = *e.editor->imageSet->image(1)->layers[0];
    // The window's own tiles, each cleared and given the whole stroke and
    // every blit, as the views paint them.
    constexpr int kTile = CViewClip::kSectorSize;
    CLinearBitmap tile;
    CError::logAndDelete(tile.resize(kTile, kTile));
    const CRectI clip{0, 0, kTile, kTile};
    const CColor color = flat(200, 120, 40);
    const CColor black = flat(0, 0, 0);
    for (auto _ : state) {
        // Covers the 1000 x 400 area with 8 * 4 = 32 tiles, starting at 0 to 896 across and 0 to
        // 384 down. A single bitmap is used for all, so it is cleared at the start of each tile.
        for (int ty = 0; ty < kHeight; ty += kTile) {
            for (int tx = 0; tx < kWidth; tx += kTile) {
                tile.fillRect(clip, black, 0, 1.0);
                if (brush)
                    CError::logAndDelete(tile.strokePolyline(line.data(), int32_t(line.size()), -tx, -ty, *brush, clip,
                                                             color, 255, 1.0));
                // Positions are moved into the tile by taking off its origin: a marker at x = 130
                // is drawn at 2 in the tile that starts at 128. Markers that lie outside the tile
                // are passed too and left to the clip.
                for (const CSPointMarker* m : e.editor->markers)
                    tile.drawImageLayer(marker, m->imageX - tx, m->imageY - ty, clip, color, 1.0);
                benchmark::DoNotOptimize(tile.pixels());
            }
        }
    }
    // The number of points in the joined line, by which two runs can be checked for the same
    // stroke.
    state.counters["points"] = double(line.size());
}

// The pointer's position in the window's record (where drags read it), and
// the event with the left button held.
CError* mouseEvent(Editor& e, const char* name, double x, double y)
{
    // Both pairs of the record are set to the same place, so a handler finds the same position
    // whichever pair it reads. The event's attributes below carry it once more, and the error is
    // left to the caller.
    CWindowSharedData::PointerRecord& pointer = *e.editor->getWindowPointerRecord();
    pointer.x = pointer.dragX = x;
    pointer.y = pointer.dragY = y;
    CAttrMap attrs;
    attrs.findOrInsert("x")->setDouble(x);
    attrs.findOrInsert("y")->setDouble(y);
    attrs.findOrInsert("is-button-l")->setInt(1);
    attrs.findOrInsert("button")->setInt('L');
    return e.editor->runEvent(CString(name), attrs);
}

// Back and forth by up to 20 pixels, so that the group stays inside.
double dragStep(int move)
{
    // A triangle wave with a period of 40 moves: move 10 gives 10, move 20 gives 20, move 30 gives
    // 10 again and move 40 gives 0.
    return double(move % 40 < 20 ? move % 40 : 40 - move % 40);
}

void BM_GroupDrag(benchmark::State& state)
{
    Editor e(false, true);
    // Checks the whole setup, since with a missing bridge or marker the drag would still run but
    // its time and write count would mean something else.
    if (!e.ready() || e.bridges.size() != 3 || e.editor->markers.count() != kDragBands) {
        state.SkipWithError("no bound editor");
        return;
    }
    const CSPointMarker& grip = *e.editor->markers[0];
    // The centre is copied once and the marker is not read again, so it does not matter whether
    // the drag rebuilds the markers. The same start fits each pass, because the drag ends where it
    // began.
    const double x0 = grip.centreX, y0 = grip.centreY;
    size_t writes = 0;
    int flushes = 0;
    for (auto _ : state) {
        // Cleared in each pass, so the counters after the loop describe the last pass and do not
        // grow with the number of passes.
        for (curve_test::CCurveTestBridge* bridge : e.bridges)
            bridge->writes.clear();
        // All 32 points are selected before the press on the first one's marker, so that the drag
        // takes the group and not one point.
        e.editor->selectionList.clear();
        for (int i = 0; i < kDragBands; ++i)
            e.editor->addToSelection(CSPointRef{0, i}, true);
        CError::logAndDelete(mouseEvent(e, "mouse-press", x0, y0));
        flushes = 0;
        for (int move = 1; move <= kDragMoves; ++move) {
            CError::logAndDelete(mouseEvent(e, "mouse-move", x0 + dragStep(move), y0 + dragStep(move) / 2));
            // The timer event is sent by hand at fixed moves instead of waiting for a real timer,
            // so each pass has the same number of flushes: 1000 / 33 gives 30 here, and the
            // release adds one more.
            if (move % kMovesPerFlush == 0) {
                CError::logAndDelete(e.editor->runEvent(CString("update-timer")));
                ++flushes;
            }
        }
        // dragStep(1000) is 0, as 1000 is a multiple of 40, so the button is released exactly at
        // the start. That is also why y needs no offset here. Another number of moves would break
        // both.
        CError::logAndDelete(mouseEvent(e, "mouse-release", x0 + dragStep(kDragMoves), y0));
        ++flushes;
        writes = 0;
        for (curve_test::CCurveTestBridge* bridge : e.bridges)
            writes += bridge->writes.size();
    }
    // One write per parameter and run of elements at each flush.
    state.counters["flushes"] = flushes;
    state.counters["writes"] = double(writes);
    state.counters["writes_per_flush"] = double(writes) / flushes;
}

// The same 1000 moves of 32 points, applied to the records alone.
void BM_GroupDragRecords(benchmark::State& state)
{
    struct Point {
        double x, y;
    };
    // Start positions are kept apart from the results, so each move is reckoned from the start and
    // not from the previous move, and rounding errors do not add up.
    std::vector<Point> start(kDragBands), points(kDragBands);
    for (int i = 0; i < kDragBands; ++i)
        start[size_t(i)] = Point{(i + 0.5) / kDragBands, 0.5};
    for (auto _ : state) {
        for (int move = 1; move <= kDragMoves; ++move) {
            // Turns the pixel offset into a share of the plot: 20 pixels across are 0.02 and 10
            // pixels down are 0.025.
            const double dx = dragStep(move) / kWidth;
            const double dy = dragStep(move) / 2 / kHeight;
            for (int i = 0; i < kDragBands; ++i) {
                const double x = start[size_t(i)].x + dx;
                // Subtracted because pixels count downwards while the value grows upwards.
                const double y = start[size_t(i)].y - dy;
                // Keeps both coordinates between 0 and 1. This does take effect: the last point
                // starts at 0.984375, and with 0.02 added it would be at 1.004375, so it is held
                // at 1.
                points[size_t(i)] = Point{x < 0 ? 0 : x > 1 ? 1 : x, y < 0 ? 0 : y > 1 ? 1 : y};
            }
            // Together these two force the results of each move to be written to memory. Otherwise
            // the compiler could keep only the last move.
            benchmark::DoNotOptimize(points.data());
            benchmark::ClobberMemory();
        }
    }
}

BENCHMARK(BM_GroupDrag)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroupDragRecords)->Unit(benchmark::kMicrosecond);
// The arguments become part of the benchmark's name, as in "BM_EditorRepaint/0", and main looks
// the times up by exactly these names.
BENCHMARK(BM_EditorRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RebuildVisuals)->Arg(32)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StrokeAndBlits)->Unit(benchmark::kMicrosecond);

} // namespace

// Sends log lines to stderr, apart from the results that main prints to stdout.
void printLog(const CString& line, void*)
{
    std::fprintf(stderr, "%s\n", line.chars8());
}

int main(int argc, char** argv)
{
    // Set before anything is built, so that errors from setting up the editors are seen too.
    CLog::setObserver(&printLog, nullptr);
    benchmark::Initialize(&argc, argv);
    RunTimeReporter reporter(nullptr, &times());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double reference = times()["BM_StrokeAndBlits"];
    // The reference is 0 when a filter left it out, and then no ratio can be formed.
    if (reference > 0) {
        std::printf("reference (one stroke + one blit per marker): %.2f us\n", reference);
        // The names have to match the registered ones with their arguments. A benchmark that did
        // not run appears with a time of 0.
        for (const char* name :
             {"BM_EditorRepaint/0", "BM_EditorRepaint/1", "BM_RebuildVisuals/32", "BM_RebuildVisuals/100"})
            std::printf("%-24s %10.2f us  %6.2f x reference\n", name, times()[name], times()[name] / reference);
    }
    const double records = times()["BM_GroupDragRecords"];
    // Checks only the divisor, so the line is also printed when the records ran without the drag,
    // and then shows 0 for the drag.
    if (records > 0)
        std::printf("group drag (32 bands, 1000 moves): %.2f us, %.1f x the moves on the records alone (%.2f us)\n",
                    times()["BM_GroupDrag"], times()["BM_GroupDrag"] / records, records);
    benchmark::Shutdown();
    return 0;
}
