// A full repaint of a described 770 x 630 window (35 tiles, 97 views) with
// 0 %, 10 % and 50 % of its views in a look fade or below full opacity,
// against the same tree painted straight, in the same run; the closing lines
// print the ratios of CPU time (steadier than wall time on a shared
// machine; the pass runs on one thread; see ViewTreeBench.cpp for main). An idle pass is timed too: it resolves no
// colour and paints no tile (its counters say so).
#include "Core/CCoreCreators.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Support/UI/CHeadlessRenderer.h"
#include "Support/UI/CSwatchView.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CColorSlotTable.h"
#include "UI/Views/CDynamicPalette.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Views/ViewsCreators.h"
#include "ViewsBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zul;

using Attrs = std::vector<std::pair<const char*, const char*>>;

// 6 x 8 gives 48 panels; with a knob in each and the one root that makes 97 views, of which
// Window::views holds the 96 below the root.
constexpr int kRows = 6;
constexpr int kPerRow = 8;

// The swatch view is registered with CView's own member list, so it takes the same attribute names
// as a plain view. The end entry must stay last.
const CCreatorRecord kBenchCreators[] = {
    ZUL_CREATOR("test:headless-renderer", CHeadlessRenderer),
    {"test:swatch-view", &createObjectOf<CSwatchView>, &CView::registerMembers},
    ZUL_CREATOR_TABLE_END,
};

// Takes one object through its start-up in a fixed order: attached to the parent, attributes set,
// init, createChilds, then initChilds. The first error skips all later steps, is logged here, and
// makes the result null. Pass finish = false for an object that still gets children by hand; the
// caller must then call initChilds on it once they are in place.
CObject* build(CObject& parent, const char* tag, const char* name, const Attrs& attrs, bool finish = true)
{
    CObject* child = nullptr;
    CError* error = parent.addChild(child, CString(tag), CString(name), false);
    for (const auto& [key, value] : attrs) {
        if (!error)
            error = child->setAttrString(CString(key), CString(value), false);
    }
    if (!error)
        error = child->init();
    if (!error)
        error = child->createChilds();
    if (!error && finish)
        error = child->initChilds();
    CError::logAndDelete(error);
    return error ? nullptr : child;
}

// The window: a root with 6 rows of 8 panels, each panel with a knob.
struct Window {
    CObject* shared = nullptr;
    CObject* root = nullptr;
    CHeadlessRenderer* renderer = nullptr;
    CView* rootView = nullptr;
    std::vector<CView*> views;

    Window()
    {
        // The building benchmarks may have registered the framework's tags.
        if (!CCreatorRegistry::find(CString("core:object")))
            CError::logAndDelete(CCreatorRegistry::registerTable(kCoreCreators));
        // The registry outlives a Window, and the benchmark library may call a benchmark function
        // several times while it settles the iteration count. One tag of each table is looked up
        // to tell whether the whole table is already in.
        if (!CCreatorRegistry::find(CString("ui:view")))
            CError::logAndDelete(CCreatorRegistry::registerTable(kViewsCreators));
        if (!CCreatorRegistry::find(CString("test:swatch-view")))
            CError::logAndDelete(CCreatorRegistry::registerTable(kBenchCreators));
        shared = new CObject;
        shared->makeRoot();
        CObject::setSharedRoot(shared);
        root = new CObject;
        root->makeRoot();
        root->setNotifyServer(new CNotifyServer);
        CObject* ui = build(*root, "ui:ui-event-bridge", "ui", {});
        auto* data = dynamic_cast<CWindowSharedData*>(build(*ui, "ui:window-shared-data", "window-shared-data", {}));
        auto* palette = dynamic_cast<CDynamicPalette*>(build(*ui, "ui:dynamic-palette", "palette", {}));
        // The renderer has to exist before the view tree: the root view's "window" attribute,
        // "ui.window", names this object by its path below the tree root.
        renderer = dynamic_cast<CHeadlessRenderer*>(build(*ui, "test:headless-renderer", "window", {}));
        data->registerRenderer(renderer->fullName());
        for (const auto& [name, color] :
             std::vector<std::pair<const char*, CColor>>{{"Panel", solidColor(120, 120, 120)},
                                                         {"Panel_A", solidColor(200, 90, 30)},
                                                         {"Root", solidColor(30, 30, 40)}})
            CError::logAndDelete(palette->setColor(CString(name), color));
        buildTree(*ui);
        renderer->setRootView(rootView);
        // This first paint happens before any timing starts, so the loops measure repeats only. It
        // still adds to paintedSectors, which the counters below allow for.
        CError::logAndDelete(renderer->render());
    }

    void buildTree(CObject& ui)
    {
        // Left unfinished until all panels are attached; the initChilds call at the end of this
        // method completes it.
        rootView = dynamic_cast<CView*>(build(ui, "test:swatch-view", "root",
                                              {{"is-root-view", "1"},
                                               {"window", "ui.window"},
                                               {"width", "770"},
                                               {"height", "630"},
                                               {"inner-border", "5"},
                                               {"color", "Root"}},
                                              false));
        for (int i = 0; i < kRows * kPerRow; ++i) {
            // A panel stays open until its knob is inside, so initialisation runs from the
            // innermost view outwards: knob, panel, and at last the root.
            auto* panel = dynamic_cast<CView*>(
                build(*rootView, "test:swatch-view", "panel",
                      {{"placement", "inline"}, {"width", "85"}, {"height", "95"}, {"outer-border", "5"}}, false));
            auto* knob = dynamic_cast<CView*>(build(*panel, "test:swatch-view", "knob",
                                                    {{"placement", "overlay"}, {"width", "40"}, {"height", "40"}}));
            CError::logAndDelete(panel->initChilds());
            // Panels land on even indices and knobs on odd ones; alter depends on this order when
            // it picks views by stride.
            views.push_back(panel);
            views.push_back(knob);
        }
        CError::logAndDelete(rootView->initChilds());
    }

    ~Window()
    {
        // The tree goes first, while the shared root is still set; the shared root is then unset
        // before its own objects are destroyed, so the global never points at a destroyed tree.
        root->destroyTree();
        CObject::setSharedRoot(nullptr);
        shared->destroyTree();
    }

    // Every tenth (or second) view fades between two looks, or is drawn at
    // 0.8 opacity.
    void alter(int percent, bool fade)
    {
        // Integer division turns the share into a stride: 10 gives 10, which picks indices 0, 10
        // ... 90, or 10 of the 96 views; 50 gives 2 and picks 48. Both strides are even, so only
        // panels are altered, no knob. For 0 the stride is 0, which also ends the loop before its
        // first turn instead of spinning forever.
        const int step = percent == 0 ? 0 : 100 / percent;
        for (size_t i = 0; step && i < views.size(); i += step) {
            if (fade) {
                // The fade state is written straight into the view and held at the halfway point,
                // so no look change has to be started and timed to get there.
                views[i]->shownLook.names = "";
                views[i]->targetLook = CViewLook{CString("a"), CString("A"), CString()};
                views[i]->isLookFading = true;
                views[i]->lookFade = 0.5;
            } else {
                views[i]->setOpacity(0.8);
            }
        }
    }
};

void runRepaint(benchmark::State& state, int percent, bool fade)
{
    Window window;
    window.alter(percent, fade);
    for (auto _ : state) {
        // Without this the pass would have nothing to repaint and would measure the same as
        // BM_IdlePass.
        window.rootView->invalidate();
        CError::logAndDelete(window.renderer->render());
    }
    // The added 1 is the paint made by the Window constructor. With 35 tiles and 100 iterations
    // the renderer has counted 3,535 tiles, and 3,535 / 101 gives 35 again.
    state.counters["tiles_per_pass"] = double(window.renderer->paintedSectors()) / double(state.iterations() + 1);
}

void BM_RepaintStraight(benchmark::State& state)
{
    runRepaint(state, 0, false);
}
void BM_RepaintFading10(benchmark::State& state)
{
    runRepaint(state, 10, true);
}
void BM_RepaintFading50(benchmark::State& state)
{
    runRepaint(state, 50, true);
}
void BM_RepaintTranslucent10(benchmark::State& state)
{
    runRepaint(state, 10, false);
}
void BM_RepaintTranslucent50(benchmark::State& state)
{
    runRepaint(state, 50, false);
}

void BM_IdlePass(benchmark::State& state)
{
    Window window;
    // Both counts are taken after the Window is built, so its first paint and colour look-ups are
    // left out. The counters are totals over all iterations, not per pass; a single tile painted
    // in any pass would show.
    const int painted = window.renderer->paintedSectors();
    const int64_t resolutions = CColorSlotTable::resolutionCount();
    for (auto _ : state)
        CError::logAndDelete(window.renderer->render());
    state.counters["tiles_painted"] = window.renderer->paintedSectors() - painted;
    state.counters["colour_resolutions"] = double(CColorSlotTable::resolutionCount() - resolutions);
}

BENCHMARK(BM_RepaintStraight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintFading10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintFading50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintTranslucent10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintTranslucent50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdlePass)->Unit(benchmark::kMicrosecond);

} // namespace

namespace zul::views_bench {

void printPaintRatios()
{
    std::map<std::string, double>& cpu = runTimes().cpu;
    // A benchmark left out by a filter has no entry, and the map's index operator then yields 0;
    // the test below keeps that from becoming a division by zero, so no ratio is printed.
    const double straight = cpu["BM_RepaintStraight"];
    for (const char* name : {"BM_RepaintFading10", "BM_RepaintFading50", "BM_RepaintTranslucent10",
                             "BM_RepaintTranslucent50", "BM_IdlePass"}) {
        // The count check comes before the index operator, which would otherwise insert a missing
        // name and print it as 0.00. A pass of 150 us against a straight one of 100 us prints
        // 1.50.
        if (straight > 0 && cpu.count(name))
            std::printf("%s against a straight full repaint: %.2f x the CPU time\n", name, cpu[name] / straight);
    }
}

} // namespace zul::views_bench
