// A drag of the main window's grip from 770 x 630 to 1600 x 1200 in 40
// applied sizes, each through the window resizer (layout, sector map resize,
// one full render pass, the window resize), on the stand-in surface. The
// reference, timed in the same run, is a full render pass of the same window
// without a resize, at the drag's first and last size. The closing lines
// print the time per applied size, its ratio to the references and the tile
// sections created and destroyed per applied size.
#include "Core/CCoreCreators.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CObjectDefinition.h"
#include "Core/CTimerClass.h"
#include "Graphics/CColor.h"
#include "Platform/Posix/CStandInGdi.h"
#include "UI/CWindowClass.h"
#include "UI/Controls/CWindowResizer.h"
#include "UI/Controls/ControlsCreators.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CView.h"
#include "UI/Views/ViewsCreators.h"
#include "UI/Windows/CWindowRenderer.h"
#include "UI/Windows/WindowsCreators.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using zul::CError;
using zul::CObject;
using zul::CString;
using zul::CView;
using zul::CWindowRenderer;
using zul::CWindowResizer;

using Attrs = std::vector<std::pair<std::string, std::string>>;

constexpr int kSteps = 40;

std::map<std::string, double> g_seconds;

// The run-time template the resizer makes its update timer from.
class CTimerTemplate : public zul::CObjectDefinition {
public:
    CTimerTemplate() : CObjectDefinition(CString("core:timer")) {}
    CError* applyAttributes(CObject&) const override { return nullptr; }
    CError* buildChildren(CObject&) const override { return nullptr; }
};
double g_createdPerSize = 0;
double g_destroyedPerSize = 0;

// Fills its clip with one colour.
class CBenchFill : public CView {
public:
    void draw() override
    {
        zul::CColor color;
        for (int i = 0; i < zul::CColor::kShades; ++i) {
            color.red[i] = uint8_t(40 + zIndex % 200);
            color.green[i] = 90;
            color.blue[i] = 160;
        }
        fillClip(0, color, 255);
    }
};

CObject* add(CObject& parent, const char* tag, const char* name, const Attrs& attrs)
{
    CObject* child = nullptr;
    CError* error = parent.addChild(child, CString(tag), CString(name), false);
    for (const auto& attr : attrs)
        if (!error)
            error = child->setAttrString(CString(attr.first.c_str()), CString(attr.second.c_str()), false);
    if (!error)
        error = child->init();
    if (!error)
        error = child->createChilds();
    CError::logAndDelete(error);
    return error ? nullptr : child;
}

void finish(CObject* object)
{
    if (!object)
        return;
    CError::logAndDelete(object->initChilds());
    object->setState(CObject::kComplete);
}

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
struct Editor {
    CObject* shared = nullptr;
    CObject* root = nullptr;
    CView* window = nullptr;
    CWindowRenderer* renderer = nullptr;
    CWindowResizer* resizer = nullptr;

    Editor()
    {
        shared = new CObject;
        shared->makeRoot();
        shared->setNotifyServer(nullptr);
        CObject::setSharedRoot(shared);
        root = new CObject;
        root->makeRoot();
        root->setNotifyServer(new zul::CNotifyServer);
        CObject* ui = add(*root, "ui:ui-event-bridge", "ui", {});
        CObject* timerTemplate = nullptr;
        CError::logAndDelete(ui->addChild(timerTemplate, CString("core:object"), CString("timer"), false));
        timerTemplate->setDefinition(new CTimerTemplate);
        ui->addTemplate(CString("core:timer"), timerTemplate);
        finish(add(*ui, "ui:window-shared-data", "window-shared-data", {}));
        finish(add(*ui, "ui:dynamic-palette", "palette", {}));
        finish(add(*ui, "core:object", "global-settings", {{"builtin-refresh", "0"}}));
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
    ~Editor()
    {
        root->destroyTree();
        shared->destroyTree();
    }
    void applySize(double width, double height) { CError::logAndDelete(resizer->setWindowSize(width, height, true)); }
};

void registerOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    static const zul::CCreatorRecord benchCreators[] = {
        {"bench:fill", &zul::createObjectOf<CBenchFill>, &CView::registerMembers},
        ZUL_CREATOR_TABLE_END,
    };
    CError::logAndDelete(zul::CCreatorRegistry::registerTable(zul::kCoreCreators));
    CError::logAndDelete(zul::CCreatorRegistry::registerTable(zul::kViewsCreators));
    CError::logAndDelete(zul::CCreatorRegistry::registerTable(zul::kWindowsCreators));
    CError::logAndDelete(zul::CCreatorRegistry::registerTable(zul::kControlsCreators));
    CError::logAndDelete(zul::CCreatorRegistry::registerTable(benchCreators));
    CError::logAndDelete(zul::CTimerClass::instance().init(CString("Bench ")));
    CError::logAndDelete(zul::CWindowClass::instance().init(CString("Bench ")));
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

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With repetitions the median stands for the benchmark.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                g_seconds[run.run_name.str()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double perSize = g_seconds["BM_ResizeDrag"] / kSteps;
    const double first = g_seconds["BM_FullPassReference/0"];
    const double last = g_seconds["BM_FullPassReference/1"];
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
