// Building a described window of 2,000 views (init, first layout, sector
// registration) against the same tree of plain objects with the same
// attribute texts, in the same run; the closing table prints the ratio and
// the heap calls per view of each.
#include "Core/CCoreCreators.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "HeapCallCounter.h"
#include "RunTimeReporter.h"
#include "UI/Views/ViewsCreators.h"
#include "ViewsBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using zul::CError;
using zul::CObject;
using zul::CString;

using Attrs = std::vector<std::pair<CString, CString>>;

constexpr int kPanels = 40;
constexpr int kPerPanel = 49; // 1 + 40 x (1 + 49) = 2,001 views

// Keyed by the label given to runBuild and read by main after the run. Each call of runBuild
// overwrites its entry, so the last call's figure is the one printed.
std::map<std::string, double> g_heapPerObject;

// Everything a build needs around it: a shared root without a notify server, and a tree root with
// its own. One is made and deleted per iteration, so each build starts from an empty tree.
struct Editor {
    CObject* shared = nullptr;
    CObject* root = nullptr;
    Editor()
    {
        shared = new CObject;
        shared->makeRoot();
        shared->setNotifyServer(nullptr);
        CObject::setSharedRoot(shared);
        root = new CObject;
        root->makeRoot();
        root->setNotifyServer(new zul::CNotifyServer);
    }
    ~Editor()
    {
        root->destroyTree();
        shared->destroyTree();
    }
};

// Stops after createChilds, unlike a full start-up, so that the caller can attach children before
// handing the object to finish. The first error skips the remaining steps and gives a null result.
CObject* buildNode(CObject& parent, const CString& tag, const CString& name, const Attrs& attrs)
{
    CObject* child = nullptr;
    CError* error = parent.addChild(child, tag, name, false);
    for (const auto& attr : attrs) {
        if (!error)
            error = child->setAttrString(attr.first, attr.second, false);
    }
    if (!error)
        error = child->init();
    if (!error)
        error = child->createChilds();
    CError::logAndDelete(error);
    return error ? nullptr : child;
}

// The second half of buildNode, to be called once the object's children are attached and finished
// themselves.
void finish(CObject* object)
{
    CError::logAndDelete(object->initChilds());
    object->setState(CObject::kComplete);
}

// The window: a root of 1600 x 1200, panels in rows, each a grid of items.
int buildWindow(CObject& ui, const CString& tag, bool isView)
{
    // The attribute texts are made once per window and passed by reference, so the loops do not
    // construct them again for each of the 2,001 objects.
    const Attrs rootAttrs = {{CString("is-root-view"), CString("1")},
                             {CString("width"), CString("1600")},
                             {CString("height"), CString("1200")}};
    const Attrs panelAttrs = {{CString("placement"), CString("inline")},
                              {CString("width"), CString("190")},
                              {CString("height"), CString("140")},
                              {CString("outer-border"), CString("4")}};
    const Attrs itemAttrs = {{CString("placement"), CString("inline")},
                             {CString("width"), CString("24")},
                             {CString("height"), CString("16")},
                             {CString("outer-border"), CString("L1 T1")}};
    // Starts at 1 for the root; each panel then adds itself and its 49 items, so 40 panels give 1
    // + 40 x 50 = 2,001. The sum follows the plan rather than counting objects one by one; if the
    // root cannot be built it stays 1.
    int count = 1;
    CObject* root = buildNode(ui, tag, CString("root"), rootAttrs);
    for (int p = 0; p < kPanels && root; ++p) {
        CObject* panel = buildNode(*root, tag, CString("panel"), panelAttrs);
        // Items are finished before their panel, and panels before the root.
        for (int i = 0; i < kPerPanel && panel; ++i)
            finish(buildNode(*panel, tag, CString("item"), itemAttrs));
        if (panel)
            finish(panel);
        count += 1 + kPerPanel;
    }
    if (root)
        finish(root);
    (void)isView;
    return count;
}

void registerOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The flag covers repeated calls from here; the look-ups cover the painting benchmarks, which
    // run in the same program and may have registered these tables already.
    if (!zul::CCreatorRegistry::find(CString("core:object")))
        CError::logAndDelete(zul::CCreatorRegistry::registerTable(zul::kCoreCreators));
    if (!zul::CCreatorRegistry::find(CString("ui:view")))
        CError::logAndDelete(zul::CCreatorRegistry::registerTable(zul::kViewsCreators));
}

void runBuild(benchmark::State& state, const char* label, const char* tag, bool isView)
{
    registerOnce();
    long heapCalls = 0;
    long objects = 0;
    for (auto _ : state) {
        // Setup and teardown are kept out of the measured time; only buildWindow runs with the
        // clock on.
        state.PauseTiming();
        auto* editor = new Editor;
        CObject* ui = buildNode(*editor->root, CString("core:object"), CString("ui"), {});
        // The objects that serve the views are added before counting starts, so they do not weigh
        // on the figures per view.
        if (isView) {
            finish(buildNode(*ui, CString("ui:window-shared-data"), CString("window-shared-data"), {}));
            finish(buildNode(*ui, CString("ui:dynamic-palette"), CString("palette"), {}));
        }
        // Reset for each iteration because the total is summed in heapCalls; the counting flag
        // goes off again before the editor is deleted, which keeps teardown out of the count.
        g_heapCalls = 0;
        g_countHeapCalls = true;
        state.ResumeTiming();
        objects += buildWindow(*ui, CString(tag), isView);
        state.PauseTiming();
        g_countHeapCalls = false;
        heapCalls += g_heapCalls;
        delete editor;
        state.ResumeTiming();
    }
    // An average over all iterations: 10 builds make 20,010 objects, so 40,020 heap calls would
    // give 2.0.
    g_heapPerObject[label] = objects ? double(heapCalls) / double(objects) : 0;
    state.counters["heap_calls_per_object"] = g_heapPerObject[label];
}

void BM_BuildViews(benchmark::State& state)
{
    runBuild(state, "views", "ui:view", true);
}

void BM_BuildPlainObjects(benchmark::State& state)
{
    runBuild(state, "plain", "core:object", false);
}

BENCHMARK(BM_BuildViews)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildPlainObjects)->Unit(benchmark::kMillisecond);

} // namespace

// A static inside the function is created on first use, so main, the reporter and printPaintRatios
// share the same two maps without depending on initialisation order between source files.
zul::views_bench::RunTimes& zul::views_bench::runTimes()
{
    static RunTimes times;
    return times;
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The reporter gets pointers to the shared maps, so the times can be read only after the run
    // below has ended.
    RunTimeReporter reporter(&zul::views_bench::runTimes().real, &zul::views_bench::runTimes().cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double views = zul::views_bench::runTimes().real["BM_BuildViews"];
    double plain = zul::views_bench::runTimes().real["BM_BuildPlainObjects"];
    // When a filter leaves out the plain build, its time reads as 0 and the line is skipped rather
    // than dividing by it.
    if (plain > 0)
        std::printf("2,001 views against 2,001 plain objects: %.2f x the time; heap calls per view %.1f, per "
                    "plain object %.1f\n",
                    views / plain, g_heapPerObject["views"], g_heapPerObject["plain"]);
    zul::views_bench::printPaintRatios();
    benchmark::Shutdown();
    return 0;
}
