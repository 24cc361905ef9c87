// A drag of the main window's grip from 770 x 630 to 1600 x 1200 in 40
// applied sizes, each through the window resizer (layout, sector map resize,
// one full render pass, the window resize), on the stand-in surface. The
// reference, timed in the same run, is a full render pass of the same window
// without a resize, at the drag's first and last size. The closing lines
// print the time per applied size, its ratio to the references and the tile
// sections created and destroyed per applied size.
#include "CBenchFill.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Platform/Posix/CStandInGdi.h"
#include "RatioReporter.h"
#include "UI/Controls/CWindowResizer.h"
#include "UI/Controls/ControlsCreators.h"
#include "UI/Views/CView.h"
#include "UI/Windows/CWindowRenderer.h"
#include "WindowBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace {

using zul::CError;
using zul::CObject;
using zul::CString;
using zul::CView;
using zul::CWindowRenderer;
using zul::CWindowResizer;

using namespace zul::bench;

constexpr int kSteps = 40;

double g_createdPerSize = 0;
double g_destroyedPerSize = 0;

// Panels that fill the window at any size: a grid of 6 x 4 panels of 4
// knobs each, sized in percent, and the grip's corner.
void addPanels(CView& window)
{
    for (int p = 0; p < 24; ++p) {
        const Attrs panelAttrs{
            {"placement", "overlay"},
            {"alignment-h", "left"},
            {"alignment-v", "top"},
            {"outer-border", "L" + std::to_string(10 + (p % 6) * 125) + " T" + std::to_string(10 + (p / 6) * 150)},
            {"width", "115"},
            {"height", "140"}};
        CObject* panel = add(window, "bench:fill", "panel", panelAttrs);
        for (int k = 0; k < 4; ++k)
            finish(
                add(*panel, "bench:fill", "knob",
                    {{"placement", "overlay"},
                     {"alignment-h", "left"},
                     {"alignment-v", "top"},
                     {"outer-border", "L" + std::to_string(8 + (k % 2) * 55) + " T" + std::to_string(8 + (k / 2) * 65)},
                     {"width", "45"},
                     {"height", "55"}}));
        finish(panel);
    }
}

// The plug-in's main window (a stand-alone one here) with its resizer.
struct Editor : EditorTree {
    CView* window = nullptr;
    CWindowRenderer* renderer = nullptr;
    CWindowResizer* resizer = nullptr;

    Editor()
    {
        addTimerTemplate();
        window = dynamic_cast<CView*>(add(*ui, "bench:fill", "main",
                                          {{"is-root-view", "1"},
                                           {"width", "770"},
                                           {"height", "630"},
                                           {"window-alignment", "bottom"},
                                           {"min-window-width", "770"},
                                           {"min-window-height", "500"},
                                           {"max-window-width", "9999"},
                                           {"max-window-height", "9999"}}));
        CObject* made = add(*window, "ui:window-renderer", "window", {{"is-main-window", "true"}});
        finish(add(*made, "core:timer", "render-timer", {}));
        CObject* sizer = add(*made, "ui:window-resizer", "window-resizer",
                             {{"root-view", "^^"}, {"timer-tag", "core:timer"}, {"update-fps", "15"}});
        finish(sizer);
        resizer = dynamic_cast<CWindowResizer*>(sizer);
        finish(made);
        renderer = dynamic_cast<CWindowRenderer*>(made);
        addPanels(*window);
        finish(window);
        CError::logAndDelete(renderer->render());
    }
    void applySize(double width, double height) { CError::logAndDelete(resizer->setWindowSize(width, height, true)); }
};

void registerOnce()
{
    static const zul::CCreatorRecord benchCreators[] = {
        {"bench:fill", &zul::createObjectOf<CBenchFill>, &CView::registerMembers},
        ZUL_CREATOR_TABLE_END,
    };
    registerWindowClasses(benchCreators);
    registerWindowClasses(zul::kControlsCreators);
}

std::pair<double, double> dragSize(int step)
{
    return {770.0 + (1600.0 - 770.0) * step / kSteps, 630.0 + (1200.0 - 630.0) * step / kSteps};
}

std::set<zul::BitmapHandle> liveSections()
{
    zul::CStandInGdi& gdi = zul::CStandInGdi::instance();
    std::lock_guard<std::mutex> locked(gdi.lock);
    std::set<zul::BitmapHandle> handles;
    for (const auto& entry : gdi.sections)
        handles.insert(entry.first);
    return handles;
}

// One drag, outside the timing, counting the sections each applied size
// makes and frees.
void countSections(Editor& editor)
{
    long created = 0, destroyed = 0;
    std::set<zul::BitmapHandle> before = liveSections();
    for (int step = 1; step <= kSteps; ++step) {
        const auto [width, height] = dragSize(step);
        editor.applySize(width, height);
        const std::set<zul::BitmapHandle> after = liveSections();
        for (zul::BitmapHandle handle : after)
            created += before.count(handle) == 0;
        for (zul::BitmapHandle handle : before)
            destroyed += after.count(handle) == 0;
        before = after;
    }
    g_createdPerSize = double(created) / kSteps;
    g_destroyedPerSize = double(destroyed) / kSteps;
    editor.applySize(770, 630);
}

void BM_ResizeDrag(benchmark::State& state)
{
    registerOnce();
    Editor editor;
    countSections(editor);
    for (auto _ : state) {
        for (int step = 1; step <= kSteps; ++step) {
            const auto [width, height] = dragSize(step);
            editor.applySize(width, height);
        }
        state.PauseTiming();
        editor.applySize(770, 630);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSteps);
}

// A full pass without a resize, at the drag's first (0) or last (1) size.
void BM_FullPassReference(benchmark::State& state)
{
    registerOnce();
    Editor editor;
    if (state.range(0) == 1)
        editor.applySize(1600, 1200);
    for (auto _ : state) {
        editor.window->invalidate();
        CError::logAndDelete(editor.renderer->render());
    }
}

BENCHMARK(BM_ResizeDrag)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullPassReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(&seconds());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double perSize = seconds()["BM_ResizeDrag"] / kSteps;
    const double first = seconds()["BM_FullPassReference/0"];
    const double last = seconds()["BM_FullPassReference/1"];
    if (first > 0 && last > 0) {
        std::printf("resize drag 770 x 630 -> 1600 x 1200: %.3f ms per applied size\n", perSize);
        std::printf("  %.2f x a full pass at 770 x 630 (%.3f ms), %.2f x one at 1600 x 1200 (%.3f ms)\n",
                    perSize / first, first, perSize / last, last);
        std::printf("  tile sections per applied size: %.2f created, %.2f destroyed\n", g_createdPerSize,
                    g_destroyedPerSize);
    }
    benchmark::Shutdown();
    return 0;
}
