// The layout engine's incremental work against a reference timed in the
// same run that recomputes every cell program and every rectangle of the
// same window: the cold build and first update of a 2,000-view tree, one
// width change in a row of 50 and of 200 children, and one step of a width
// morph (a side bar that the panel's inline rows follow). The closing table gives each case's time as a ratio of the
// reference, the cell programs evaluated per case and the cells the window
// uses of the store's 65,535.
#include "Core/CError.h"
#include "RatioReporter.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaSolver.h"
#include "UI/Layout/CViewAreaUpdateHandler.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using zul::CViewArea;

// 20 panels docked at the top, each with a title, a side bar and 97 inline
// items in rows of 10: 2,001 views. rowLength > 0 adds a panel holding one
// row of that many items.
class Window {
public:
    explicit Window(int rowLength)
    {
        m_root = add(nullptr, CViewArea::kFull);
        m_root->setWidth(1200);
        m_root->setHeight(9000);
        for (int p = 0; p < 20; ++p)
            addPanel(97, 10);
        if (rowLength > 0)
            rowStart = addPanel(rowLength, rowLength);
        side = m_areas[3];
        run(m_root->update());
        delete m_root->store().takeRedraw();
    }
    ~Window()
    {
        for (auto it = m_areas.rbegin(); it != m_areas.rend(); ++it)
            delete *it;
    }

    void update()
    {
        run(m_root->update());
        delete m_root->store().takeRedraw();
    }

    // Every program evaluated and every rectangle recomputed and delivered.
    void recomputeEverything()
    {
        zul::CViewAreaSolver& store = m_root->store();
        for (int i = 0; i < store.cellCount(); ++i)
            if (store.programLength(static_cast<uint16_t>(i)) > 0)
                store.evaluate(static_cast<uint16_t>(i), 0);
        for (CViewArea* area : m_areas)
            area->setUnclipLevel(area->unclipLevel());
        update();
    }

    zul::CViewAreaSolver& store() { return m_root->store(); }
    int usedCells() { return 0xFFFF - store().freeCellCount(); }
    int viewCount() const { return static_cast<int>(m_areas.size()); }

    CViewArea* side = nullptr;
    CViewArea* rowStart = nullptr;

private:
    static void run(zul::CError* error)
    {
        if (error) {
            zul::CError::logAndDelete(error);
            std::abort();
        }
    }

    CViewArea* add(CViewArea* parent, int placement)
    {
        CViewArea* area = nullptr;
        run(CViewArea::create(&m_handler, parent, false, area));
        area->setPlacement(placement);
        m_areas.push_back(area);
        return area;
    }

    CViewArea* addPanel(int items, int perRow)
    {
        CViewArea* panel = add(m_root, CViewArea::kTop);
        panel->setWidthRatio(1);
        panel->setHeightCompact();
        panel->setInnerBorderLeft(4);
        panel->setInnerBorderTop(4);
        CViewArea* title = add(panel, CViewArea::kTop);
        title->setWidthRatio(1);
        title->setHeight(20);
        CViewArea* bar = add(panel, CViewArea::kLeft);
        bar->setWidth(30);
        bar->setHeightRatio(1);
        CViewArea* first = nullptr;
        for (int i = 0; i < items; ++i) {
            CViewArea* item = add(panel, CViewArea::kInline);
            item->setWidth(40);
            item->setHeight(20);
            item->setOuterBorderRight(2);
            item->setNewInlineRow(i % perRow == 0);
            first = first ? first : item;
        }
        return first;
    }

    zul::CViewAreaUpdateHandler m_handler;
    CViewArea* m_root = nullptr;
    std::vector<CViewArea*> m_areas;
};

void report(benchmark::State& state, Window& window, uint64_t evaluationsBefore)
{
    state.counters["evaluations"] =
        static_cast<double>(window.store().evaluationCount() - evaluationsBefore) / state.iterations();
    state.counters["cells"] = window.usedCells();
    state.counters["views"] = window.viewCount();
}

void BM_Reference(benchmark::State& state)
{
    Window window(static_cast<int>(state.range(0)));
    const uint64_t before = window.store().evaluationCount();
    for (auto _ : state)
        window.recomputeEverything();
    report(state, window, before);
}

void BM_ColdBuild(benchmark::State& state)
{
    uint64_t evaluations = 0;
    int cells = 0;
    for (auto _ : state) {
        auto window = std::make_unique<Window>(0);
        state.PauseTiming();
        evaluations += window->store().evaluationCount();
        cells = window->usedCells();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["evaluations"] = static_cast<double>(evaluations) / state.iterations();
    state.counters["cells"] = cells;
}

void BM_RowWidthChange(benchmark::State& state)
{
    Window window(static_cast<int>(state.range(0)));
    const uint64_t before = window.store().evaluationCount();
    int step = 0;
    for (auto _ : state) {
        window.rowStart->setWidth(40 + 2 * (++step & 1));
        window.update();
    }
    report(state, window, before);
}

void BM_MorphStep(benchmark::State& state)
{
    Window window(0);
    const uint64_t before = window.store().evaluationCount();
    int step = 0;
    for (auto _ : state) {
        window.side->setWidth(30 + (++step % 20) * 0.5);
        window.update();
    }
    report(state, window, before);
}

BENCHMARK(BM_Reference)->Arg(0)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ColdBuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RowWidthChange)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MorphStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    reporter.addRatios("Each case against its reference of the same run (us)",
                       {{"cold build + update", "BM_ColdBuild", "BM_Reference/0"},
                        {"row of 50: width", "BM_RowWidthChange/50", "BM_Reference/50"},
                        {"row of 200: width", "BM_RowWidthChange/200", "BM_Reference/200"},
                        {"morph step", "BM_MorphStep", "BM_Reference/0"},
                        {"reference (2,001 views)", "BM_Reference/0", "BM_Reference/0"}},
                       {{"evaluations", "evaluations", "%16.0f"}, {"cells", "cells", "%16.0f"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
