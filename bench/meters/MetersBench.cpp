// The level meter's item path: one tick of the visualisation exchange hands
// a meter base one item per (slot, band) pair; its listener stores and
// combines them and the base exports every slot's text into a value list
// that one object listens to. Against it, the same items held in a plain
// array (the newest value and peak per pair, each slot's maximum over its
// bands). Both run in alternating batches (BatchTimer), so each ratio is a
// median of ratios measured side by side; the closing table gives ns per
// item, ms per tick, the ratio, and the heap calls per item of warm ticks.
#include "Audio/Viz/CAudioVizDataMeter.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Platform/CWindowSystem.h"
#include "UI/Controls/Meters/CLevelMeterBase.h"
#include "UI/Params/CVizExchange.h"

#include "BatchTimer.h"
#include "HeapCallCounter.h"
#include "MetersBenchSetup.h"
#include "RatioReporter.h"
#include "WindowBench.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace zul;

namespace {

// What follows the exported texts: counts the list's announcements.
class CTextsFollower : public CObject {
public:
    static void declareMembers(CClassInfo* info)
    {
        CObject::declareMembers(info);
        ZUL_MESSAGE_HANDLER(info, CTextsFollower, "texts-changed", onTextsChanged);
    }
    CError* onTextsChanged()
    {
        ++seen;
        return nullptr;
    }
    long seen = 0;
};

const CCreatorRecord kBenchCreators[] = {
    ZUL_CREATOR("bench:texts-follower", CTextsFollower),
    ZUL_CREATOR_TABLE_END,
};

CObject* built(CObject& parent, const char* tag, const char* name, const bench::Attrs& attrs)
{
    CObject* made = bench::add(parent, tag, name, attrs);
    bench::finish(made);
    return made;
}

// An editor with a root view, an exchange without a client, the list the
// meter exports into and its follower, and the meter with one listener.
struct Editor {
    std::unique_ptr<bench::EditorTree> tree = std::make_unique<bench::EditorTree>();
    CVizExchange* exchange = nullptr;
    CLevelMeterBase* meter = nullptr;
    CTextsFollower* follower = nullptr;

    Editor()
    {
        CObject& ui = *tree->ui;
        // Without a client and a timer: the items are handed to it as its
        // timer would hand them over.
        CObject* made = nullptr;
        CError::logAndDelete(ui.addChild(made, CString("ui:viz-exchange"), CString("viz-exchange"), false));
        exchange = dynamic_cast<CVizExchange*>(made);
        built(ui, "ui:value-list-manual", "levels", {{"separator-char", ""}});
        follower = dynamic_cast<CTextsFollower*>(built(ui, "bench:texts-follower", "follower", {}));
        follower->listenObject(CString("ui.levels"), CString("values-changed"), CString("texts-changed"));
        CObject* rootView = built(ui, "ui:view", "root", {{"is-root-view", "1"}, {"width", "400"}, {"height", "400"}});
        made = bench::add(*rootView, "ui:level-meter-base", "meter",
                          {{"width", "20"},
                           {"height", "200"},
                           {"combo-mode", "max"},
                           {"out-format", "%.1f"},
                           {"out-value-list", "ui.levels"}});
        if (made)
            built(*made, "ui:level-meter-listener", "listener", {{"viz-name", "meter"}});
        bench::finish(made);
        meter = dynamic_cast<CLevelMeterBase*>(made);
    }

    ~Editor()
    {
        tree.reset();
        CWindowSystem::pumpMessages();
    }
};

void setUp()
{
    bench::setUpMeters(kBenchCreators);
}

// The items of one tick, the same for both sides.
std::vector<CAudioVizDataMeter*> tickItems(int32_t slots, int32_t bands)
{
    std::vector<CAudioVizDataMeter*> items;
    for (int32_t s = 0; s < slots; ++s) {
        for (int32_t b = 0; b < bands; ++b) {
            auto* item = new CAudioVizDataMeter;
            item->channel = s;
            item->band = b;
            item->level1 = 0.25 + 0.01 * double(s + b);
            item->level2 = 0.5 + 0.01 * double(s + b);
            items.push_back(item);
        }
    }
    return items;
}

// The plain reference: newest value and peak per pair, then each slot's
// maximum over its bands, as a meter without cells would show it.
struct PlainMaxHold {
    std::vector<double> values, peaks, slotValues, slotPeaks;
    int32_t bands = 1;

    PlainMaxHold(int32_t slots, int32_t bandCount)
        : values(size_t(slots * bandCount)), peaks(size_t(slots * bandCount)), slotValues(size_t(slots)),
          slotPeaks(size_t(slots)), bands(bandCount)
    {
    }
    void take(const CAudioVizDataMeter& item)
    {
        const size_t at = size_t(item.channel * bands + item.band);
        values[at] = item.level1;
        peaks[at] = item.level2;
        double value = -1e8, peak = -1e8;
        for (int32_t b = 0; b < bands; ++b) {
            value = std::max(value, values[size_t(item.channel * bands + b)]);
            peak = std::max(peak, peaks[size_t(item.channel * bands + b)]);
        }
        slotValues[size_t(item.channel)] = value;
        slotPeaks[size_t(item.channel)] = peak;
    }
};

void BM_MeterTick(benchmark::State& state)
{
    setUp();
    const auto slots = int32_t(state.range(0));
    const auto bands = int32_t(state.range(1));
    Editor editor;
    if (!editor.meter || !editor.exchange) {
        state.SkipWithError("the meter was not built");
        return;
    }
    const CString name("meter");
    std::vector<CAudioVizDataMeter*> items = tickItems(slots, bands);
    PlainMaxHold plain(slots, bands);
    auto meterTick = [&] {
        for (CAudioVizDataMeter* item : items)
            editor.exchange->dispatchVizItem(name, item);
    };
    auto plainTick = [&] {
        for (CAudioVizDataMeter* item : items)
            plain.take(*item);
        benchmark::DoNotOptimize(plain.slotPeaks.data());
    };
    // Warm: every slot, band and text exists before counting.
    for (int i = 0; i < 3; ++i)
        meterTick();
    const long before = g_heapCalls.load();
    g_countHeapCalls = true;
    for (int i = 0; i < 10; ++i)
        meterTick();
    g_countHeapCalls = false;
    const double heapPerItem = double(g_heapCalls.load() - before) / (10.0 * double(items.size()));
    BatchTimer timer;
    timer.add(meterTick, double(items.size()));
    timer.add(plainTick, double(items.size()));
    for (auto _ : state)
        timer.round();
    state.counters["meter_ns"] = timer.median(0);
    state.counters["plain_ns"] = timer.median(1);
    state.counters["tick_ms"] = timer.median(0) * double(items.size()) * 1e-6;
    state.counters["ratio"] = timer.medianRatio(0, 1);
    state.counters["heap"] = heapPerItem;
    if (editor.follower->seen == 0)
        state.SkipWithError("nobody heard the exported texts");
    for (CAudioVizDataMeter* item : items)
        item->release();
}
BENCHMARK(BM_MeterTick)->Args({2, 1})->Args({8, 1})->Args({32, 1})->Args({2, 32})->Args({8, 32});

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    reporter.addTable("BM_MeterTick", "meter items against a plain array max-hold (slots/bands)",
                      {{"meter ns/item", "meter_ns", "%14.0f"},
                       {"plain ns/item", "plain_ns", "%14.1f"},
                       {"ms/tick", "tick_ms", "%10.4f"},
                       {"ratio", "ratio", "%10.0f"},
                       {"heap/item", "heap", "%10.2f"}});
    bench::addLampMeterTables(reporter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
