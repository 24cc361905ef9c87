// Mouse moves through the renderer's routing over an editor of five windows
// with 500 views, against the bare sector-map hit test of the same points
// timed in the same run. Each routed move finds the window under the point,
// refreshes window positions, hit-tests twice (the view and the hint view),
// builds the view's event map and moves the hover chain. The closing lines
// print microseconds per move, the ratio to the bare hit test and how often
// a move refreshed a window's position.
#include "Platform/CVisibleWindows.h"
#include "RendererBench.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CView.h"
#include "UI/Windows/CWindowRenderer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using zul::CError;
using zul::CObject;
using zul::CString;
using zul::CView;
using zul::CWindowRenderer;

using namespace zul::bench;

long g_publishes = 0;
double g_publishesPerMove = 0;

// Counts the window-position refreshes the routing asks for.
class CCountingRenderer : public CWindowRenderer {
public:
    CError* publishWindowPosition() override
    {
        ++g_publishes;
        return CWindowRenderer::publishWindowPosition();
    }
};

// A view as the UI description makes one: its defaults set, so that no
// read of a missing attribute writes a log line into the timing.
Attrs box(int x, int y, int width, int height)
{
    return {{"redirect-get-view-at", ""},     {"is-click-through", "0"},
            {"is-decorative", "0"},           {"is-focusable", "0"},
            {"is-intercepting", "0"},         {"is-intercepting-allow-childs", "0"},
            {"placement", "overlay"},         {"alignment-h", "left"},
            {"alignment-v", "top"},           {"outer-border", "L" + std::to_string(x) + " T" + std::to_string(y)},
            {"width", std::to_string(width)}, {"height", std::to_string(height)}};
}

// A point of the gesture: the screen point and, for the reference, the
// window under it.
struct Target {
    double x;
    double y;
    CWindowRenderer* window;
};

// The main window 770 x 630 and four secondary windows of 400 x 300 inside
// it, each with 10 panels of 10 views: 500 views that the pointer visits
// in turn, every one at its centre.
struct Editor : EditorTree {
    static constexpr int kWindows = 5;
    static constexpr int kPanels = 10;
    static constexpr int kViewsPerPanel = 10;

    CWindowRenderer* renderers[kWindows] = {};
    std::vector<Target> targets;

    Editor()
    {
        CView* main = openWindow(*ui, 0, 770, 630, true);
        for (int w = 1; w < kWindows; ++w)
            openWindow(*main, w, 400, 300, false);
        // Side by side, clear of each other, as the user would arrange them.
        for (int w = 1; w < kWindows; ++w)
            zul::CVisibleWindows::setWindowPos(renderers[w]->window(), {(w - 1) * 410, 700, (w - 1) * 410 + 400, 1000},
                                               0x714);
        collectTargets();
    }

    CView* openWindow(CObject& parent, int index, int width, int height, bool isMain)
    {
        const std::string name = "w" + std::to_string(index);
        auto* window = dynamic_cast<CView*>(add(parent, "ui:view", name.c_str(),
                                                {{"is-root-view", "1"},
                                                 {"width", std::to_string(width)},
                                                 {"height", std::to_string(height)},
                                                 {"window-alignment", "bottom"},
                                                 {"window-x", "0"},
                                                 {"window-y", "0"},
                                                 {"constrain-y", "-1"}}));
        CObject* made =
            add(*window, "bench:renderer", "window", {{"is-main-window", isMain ? "true" : "false"}, {"title", "w"}});
        finish(add(*made, "core:timer", "render-timer", {}));
        finish(made);
        renderers[index] = dynamic_cast<CWindowRenderer*>(made);
        for (int p = 0; p < kPanels; ++p) {
            CObject* panel = add(*window, "ui:view", "panel", box(5 + (p % 5) * 75, 5 + (p / 5) * 140, 70, 130));
            for (int v = 0; v < kViewsPerPanel; ++v)
                finish(add(*panel, "ui:view", "knob", box(5 + (v % 2) * 30, 5 + (v / 2) * 25, 25, 20)));
            finish(panel);
        }
        finish(window);
        return window;
    }

    void collectTargets()
    {
        for (CWindowRenderer* renderer : renderers) {
            CError::logAndDelete(renderer->publishWindowPosition());
            CView* window = renderer->rootView();
            for (int p = 0; p < window->childCount(); ++p) {
                // The secondary windows' root views are children of the main
                // one's; only panels count here.
                auto* panel = dynamic_cast<CView*>(window->childAt(p));
                if (!panel || panel->nameBase() != CString("panel"))
                    continue;
                for (int v = 0; v < panel->childCount(); ++v) {
                    auto* view = dynamic_cast<CView*>(panel->childAt(v));
                    const zul::CRectD& total = view->area->total();
                    targets.push_back({renderer->screenX() + total.x + total.width / 2,
                                       renderer->screenY() + total.y + total.height / 2, renderer});
                }
            }
        }
    }
};

void registerOnce()
{
    static const zul::CCreatorRecord benchCreators[] = {
        {"bench:renderer", &zul::createObjectOf<CCountingRenderer>, &CWindowRenderer::declareMembers},
        ZUL_CREATOR_TABLE_END,
    };
    registerWindowClasses(benchCreators);
}

// A move as the window procedure makes it, run on the main window's
// renderer (the one with the capture while a button is held).
void BM_RoutedMove(benchmark::State& state)
{
    registerOnce();
    Editor editor;
    size_t next = 0;
    long moves = 0;
    g_publishes = 0;
    for (auto _ : state) {
        const Target& target = editor.targets[next++ % editor.targets.size()];
        zul::CAttrMap attrs;
        attrs.findOrInsert(CString("x"))->setInt(int32_t(target.x));
        attrs.findOrInsert(CString("y"))->setInt(int32_t(target.y));
        for (const char* flag : {"is-button-l", "is-button-r", "is-alt", "is-ctrl", "is-shift"})
            attrs.findOrInsert(CString(flag))->setInt(0);
        CError::logAndDelete(editor.renderers[0]->runEvent(CString("mouse-move"), attrs));
        ++moves;
    }
    g_publishesPerMove = moves ? double(g_publishes) / double(moves) : 0;
    state.counters["views"] = double(editor.targets.size());
}

// The reference: the sector map's hit test of the same points in the
// window known to be under each.
void BM_BareHitTest(benchmark::State& state)
{
    registerOnce();
    Editor editor;
    size_t next = 0;
    for (auto _ : state) {
        const Target& target = editor.targets[next++ % editor.targets.size()];
        zul::CSectorMap* map = target.window->rootView()->sectorMap;
        benchmark::DoNotOptimize(map->getViewAt(int32_t(target.x) - target.window->screenX(),
                                                int32_t(target.y) - target.window->screenY(), false));
    }
}

BENCHMARK(BM_RoutedMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareHitTest)->Unit(benchmark::kMicrosecond);

} // namespace

void zul::bench::printMouseMoveFigures()
{
    const double routed = seconds()["BM_RoutedMove"];
    const double bare = seconds()["BM_BareHitTest"];
    if (bare > 0)
        std::printf("routed mouse move: %.2f us per move, %.1f x the bare hit test's %.3f us; %.2f window position "
                    "refreshes per move\n",
                    routed, routed / bare, bare, g_publishesPerMove);
}
