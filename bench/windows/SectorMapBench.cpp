// The sector map's two hot operations against a plain z-ordered scan of the
// same views, timed in the same run: moving 1,000 views by fractions of a
// pixel (the layout pass's registration), and the hit test over 500 views
// (every pointer event). The closing lines print the ratios.
#include "Core/CCoreCreators.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "RunTimeReporter.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CView.h"
#include "UI/Views/ViewsCreators.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using zul::CError;
using zul::CObject;
using zul::CRectD;
using zul::CString;
using zul::CView;

constexpr int kColumns = 25; // views of 64 x 30 in a 1600 x 1200 window

std::map<std::string, double> g_seconds;

// One whole object: its attributes are set before init, as the tree builder
// sets them; its children come afterwards.
CObject* addObject(CObject& parent, const char* tag, const char* name,
                   const std::vector<std::pair<const char*, const char*>>& attrs)
{
    CObject* child = nullptr;
    CError* error = parent.addChild(child, CString(tag), CString(name), false);
    for (size_t i = 0; !error && i < attrs.size(); ++i)
        error = child->setAttrString(CString(attrs[i].first), CString(attrs[i].second), false);
    for (auto step : {&CObject::init, &CObject::createChilds, &CObject::initChilds}) {
        if (!error)
            error = (child->*step)();
    }
    if (!error)
        child->setState(CObject::kComplete);
    CError::logAndDelete(error);
    return error ? nullptr : child;
}

CRectD placeOf(int index, double shift)
{
    return CRectD{(index % kColumns) * 64 + shift, (index / kColumns) * 30 + shift, 60, 28};
}

// A window of n views over a 13 x 10 sector grid, with several z-indices.
struct Window {
    CObject* shared = nullptr;
    CObject* tree = nullptr;
    CView* root = nullptr;
    std::vector<CView*> views;

    explicit Window(int count)
    {
        static bool registered = false;
        if (!registered) {
            CError::logAndDelete(zul::CCreatorRegistry::registerTable(zul::kCoreCreators));
            CError::logAndDelete(zul::CCreatorRegistry::registerTable(zul::kViewsCreators));
            registered = true;
        }
        shared = new CObject;
        shared->makeRoot();
        shared->setNotifyServer(nullptr);
        CObject::setSharedRoot(shared);
        tree = new CObject;
        tree->makeRoot();
        tree->setNotifyServer(new zul::CNotifyServer);
        CObject* ui = addObject(*tree, "core:object", "ui", {});
        root = dynamic_cast<CView*>(
            addObject(*ui, "ui:view", "root", {{"is-root-view", "1"}, {"width", "1600"}, {"height", "1200"}}));
        // The views' rectangles are set below, without a layout pass.
        for (int i = 0; i < count; ++i) {
            views.push_back(dynamic_cast<CView*>(addObject(*root, "ui:view", "v", {})));
            views.back()->zIndex = i % 7;
        }
        CError::logAndDelete(root->sectorMap->resize(root, 1600, 1200));
        for (int i = 0; i < count; ++i)
            move(i, placeOf(i, 0));
        // The scan's order: z-index, then registration, as drawn.
        std::stable_sort(views.begin(), views.end(), [](CView* a, CView* b) { return a->zIndex < b->zIndex; });
    }
    ~Window()
    {
        tree->destroyTree();
        shared->destroyTree();
    }
    void move(int index, const CRectD& to)
    {
        CView* view = views[index];
        root->sectorMap->updateViewRect(view, view->lastClip, to);
        view->lastClip = to;
    }
    // Without a map: every view, topmost first.
    CView* scanAt(double x, double y) const
    {
        for (auto v = views.rbegin(); v != views.rend(); ++v) {
            if ((*v)->isShownInWindow() && (*v)->clipHolds(x, y))
                return *v;
        }
        return nullptr;
    }
};

std::vector<std::pair<double, double>> queryPoints()
{
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 64; ++i)
        points.emplace_back((i * 397) % 1600 + 0.3, (i * 211) % 1200 + 0.6);
    return points;
}

void BM_MoveWithSectorMap(benchmark::State& state)
{
    Window window(1000);
    int pass = 0;
    for (auto _ : state) {
        const double shift = (++pass % 4) * 0.25;
        for (int i = 0; i < 1000; ++i)
            window.move(i, placeOf(i, shift));
        window.root->sectorMap->clearDirty();
    }
}

// The same new rectangles stored into the plain z-ordered list.
void BM_MoveWithZOrderedScan(benchmark::State& state)
{
    Window window(1000);
    int pass = 0;
    for (auto _ : state) {
        const double shift = (++pass % 4) * 0.25;
        for (int i = 0; i < 1000; ++i)
            window.views[i]->lastClip = placeOf(i, shift);
        benchmark::ClobberMemory();
    }
}

void BM_HitTestSectorMap(benchmark::State& state)
{
    Window window(500);
    const auto points = queryPoints();
    for (auto _ : state) {
        for (const auto& p : points)
            benchmark::DoNotOptimize(window.root->sectorMap->getViewAt(p.first, p.second, false));
    }
}

void BM_HitTestZOrderedScan(benchmark::State& state)
{
    Window window(500);
    const auto points = queryPoints();
    for (auto _ : state) {
        for (const auto& p : points)
            benchmark::DoNotOptimize(window.scanAt(p.first, p.second));
    }
}

BENCHMARK(BM_MoveWithSectorMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveWithZOrderedScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitTestSectorMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitTestZOrderedScan)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's processor time (the median with repetitions): the
// machine is shared, and the wall clock counts the others' work too.
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RunTimeReporter reporter(nullptr, &g_seconds);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double moveMap = g_seconds["BM_MoveWithSectorMap"];
    const double moveScan = g_seconds["BM_MoveWithZOrderedScan"];
    const double hitMap = g_seconds["BM_HitTestSectorMap"];
    const double hitScan = g_seconds["BM_HitTestZOrderedScan"];
    if (moveScan > 0 && hitMap > 0)
        std::printf("1,000 fractional moves: the sector map takes %.1f x the plain list's time; "
                    "hit test over 500 views: the z-ordered scan takes %.1f x the sector map's\n",
                    moveMap / moveScan, hitScan / hitMap);
    benchmark::Shutdown();
    return 0;
}
