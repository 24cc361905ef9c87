// The window renderer's pass on the stand-in surface against a reference
// timed in the same run that redraws every view of every sector each pass:
// a full redraw of a 770 x 630 window (35 sectors) and of the same window
// at UI scale 2, and an animation step in which one dynamic meter changes
// over a cached background. The closing lines print the ratios, the sectors
// and bytes of an animation step and its heap calls.
#include "CBenchFill.h"
#include "Core/CCoreCreators.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CTimerClass.h"
#include "HeapCallCounter.h"
#include "RatioReporter.h"
#include "RendererBench.h"
#include "UI/CWindowClass.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaSolver.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CView.h"
#include "UI/Views/ViewsCreators.h"
#include "UI/Windows/CWindowRenderer.h"
#include "UI/Windows/WindowsCreators.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using zul::CError;
using zul::CObject;
using zul::CString;
using zul::CView;
using zul::CWindowRenderer;

using namespace zul::bench;

long g_animationHeapCalls = 0;
long g_animationPasses = 0;
double g_animationBytes = 0;

Attrs box(int x, int y, int width, int height, bool dynamic = false)
{
    return {{"placement", "overlay"},
            {"alignment-h", "left"},
            {"alignment-v", "top"},
            {"outer-border", "L" + std::to_string(x) + " T" + std::to_string(y)},
            {"width", std::to_string(width)},
            {"height", std::to_string(height)},
            {"is-dynamic", dynamic ? "1" : "0"}};
}

// An editor with one stand-alone main window of 770 x 630: a background,
// 6 x 4 panels of 4 knobs each, and a dynamic meter.
struct Editor : EditorTree {
    CView* window = nullptr;
    CView* meter = nullptr;
    CWindowRenderer* renderer = nullptr;

    explicit Editor(double scale)
    {
        window = dynamic_cast<CView*>(
            add(*ui, "bench:fill", "main",
                {{"is-root-view", "1"}, {"width", "770"}, {"height", "630"}, {"window-alignment", "bottom"}}));
        // The size in units is taken again at the new scale.
        window->area->store().setUIScale(scale);
        CError::logAndDelete(window->setAttrString(CString("width"), CString("770"), true));
        CError::logAndDelete(window->setAttrString(CString("height"), CString("630"), true));
        CObject* made = add(*window, "ui:window-renderer", "window", {{"is-main-window", "true"}});
        finish(add(*made, "core:timer", "render-timer", {}));
        finish(made);
        renderer = dynamic_cast<CWindowRenderer*>(made);
        for (int p = 0; p < 24; ++p) {
            CObject* panel = add(*window, "bench:fill", "panel", box(10 + (p % 6) * 125, 10 + (p / 6) * 150, 115, 140));
            for (int k = 0; k < 4; ++k)
                finish(add(*panel, "bench:fill", "knob", box(8 + (k % 2) * 55, 8 + (k / 2) * 65, 45, 55)));
            finish(panel);
        }
        meter = dynamic_cast<CView*>(add(*window, "bench:fill", "meter", box(700, 20, 30, 200, true)));
        finish(meter);
        finish(window);
        CError::logAndDelete(renderer->render());
    }
};

void registerOnce()
{
    static const zul::CCreatorRecord benchCreators[] = {
        {"bench:fill", &zul::createObjectOf<CBenchFill>, &CView::registerMembers},
        ZUL_CREATOR_TABLE_END,
    };
    registerWindowClasses(benchCreators);
}

// The reference: every view of every sector prepared and drawn into the
// sector's tile, every pass, with no cache.
void redrawEverything(Editor& editor, int pass)
{
    zul::CSectorMap& map = *editor.renderer->sectorMap();
    for (int index = 0; index < map.columns() * map.rows(); ++index) {
        zul::CSectorMap::Sector& sector = *map.sectorAt(index);
        for (CView* view : sector.views)
            if (view->isShownInWindow() && view->prepareDrawOnce(pass))
                view->drawSector(*sector.tile, index, zul::CRectI{0, 0, 128, 128});
    }
}

void BM_FullRedraw(benchmark::State& state)
{
    registerOnce();
    Editor editor(double(state.range(0)));
    for (auto _ : state) {
        editor.window->invalidate();
        CError::logAndDelete(editor.renderer->render());
    }
    state.counters["sectors"] = editor.renderer->sectorMap()->columns() * editor.renderer->sectorMap()->rows();
}

void BM_FullRedrawReference(benchmark::State& state)
{
    registerOnce();
    Editor editor(double(state.range(0)));
    int pass = 1000;
    for (auto _ : state)
        redrawEverything(editor, ++pass);
}

void BM_AnimationStep(benchmark::State& state)
{
    registerOnce();
    Editor editor(1.0);
    long heapCalls = 0, passes = 0;
    for (auto _ : state) {
        g_heapCalls = 0;
        g_countHeapCalls = true;
        editor.meter->invalidate();
        CError::logAndDelete(editor.renderer->render());
        g_countHeapCalls = false;
        heapCalls += g_heapCalls;
        ++passes;
    }
    g_animationHeapCalls = heapCalls;
    g_animationPasses = passes;
    const zul::CSectorMap::Range range = editor.renderer->sectorMap()->sectorRange(editor.meter->lastClip);
    state.counters["sectors"] = (range.lastColumn - range.firstColumn + 1) * (range.lastRow - range.firstRow + 1);
    // The meter's clip restored from the background caches, every pixel it
    // touches.
    const zul::CRectD& clip = editor.meter->lastClip;
    g_animationBytes = (std::floor(clip.width) + 1) * (std::floor(clip.height) + 1) * 4;
}

void BM_AnimationStepReference(benchmark::State& state)
{
    registerOnce();
    Editor editor(1.0);
    int pass = 1000;
    for (auto _ : state)
        redrawEverything(editor, ++pass);
}

BENCHMARK(BM_FullRedraw)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRedrawReference)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimationStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimationStepReference)->Unit(benchmark::kMillisecond);

void printRatio(const char* what, const char* name, const char* reference)
{
    const double reference_ = seconds()[reference];
    if (reference_ > 0)
        std::printf("%s: %.3f ms per pass, %.2f x the reference's %.3f ms\n", what, seconds()[name],
                    seconds()[name] / reference_, reference_);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(&zul::bench::seconds());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatio("full redraw 770 x 630", "BM_FullRedraw/1", "BM_FullRedrawReference/1");
    printRatio("full redraw at scale 2", "BM_FullRedraw/2", "BM_FullRedrawReference/2");
    printRatio("animation step", "BM_AnimationStep", "BM_AnimationStepReference");
    zul::bench::printMouseMoveFigures();
    if (g_animationPasses > 0)
        std::printf("animation step: %.0f bytes restored from the caches, %.2f heap calls per pass\n", g_animationBytes,
                    double(g_animationHeapCalls) / g_animationPasses);
    benchmark::Shutdown();
    return 0;
}
