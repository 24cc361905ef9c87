// The lamp meter's frames: buildDrawList and draw into every tile the meter
// covers, two channels on a 24 x 320 meter at UI scales 1 and 1.25, for the
// ordinary display, smooth density and an alternating worst case (every
// lamp its own run). Against it, in the same batches, a plain lamp-by-lamp
// fill of the same tiles (one rectangle per lamp, as a meter without strips
// would paint). Then rebuildLayout (lamps, strips, colours) for meter
// columns of 100 .. 1000 pixels, against the same plain fill of one column.
#include "Audio/Viz/CAudioVizDataMeter.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Graphics/CColor.h"
#include "Graphics/CLinearBitmap.h"
#include "UI/Controls/Meters/CLevelMeter.h"
#include "UI/Controls/Meters/CLevelMeterListener.h"
#include "UI/Controls/Meters/MetersCreators.h"
#include "UI/Controls/Rulers/RulersCreators.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaSolver.h"
#include "UI/Params/CVizExchange.h"
#include "UI/Params/UIParamsCreators.h"
#include "UI/Views/CViewClip.h"

#include "BatchTimer.h"
#include "MetersBenchSetup.h"
#include "RatioReporter.h"
#include "WindowBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace zul::bench {

namespace {

void quietLog(const CString&, void*) {}

// An empty table for a first setUpMeters call that brings no classes of its own.
const CCreatorRecord kNoCreators[] = {
    ZUL_CREATOR_TABLE_END,
};

// The values are the second benchmark argument, the index into the label names and the numbers
// explained in the table's title, so all of these change together.
enum Mode { kOrdinary, kSmoothDensity, kAlternatingDensity };

// An editor whose root view holds a range, the scale ruler and the meter
// with one listener of two channels at -12 and -3 dB.
struct LampEditor {
    // Owns the editor; the raw pointers below refer to objects inside it. meter stays null if the
    // build stops early, which the benchmarks test before using it.
    std::unique_ptr<EditorTree> tree = std::make_unique<EditorTree>();
    CVizExchange* exchange = nullptr;
    CView* rootView = nullptr;
    CLevelMeter* meter = nullptr;

    // Children are finished before their parents: the ruler and the listener, then the meter, then
    // the root view. The ruler and the meter name each other by path, so both names must stay in
    // step with those given here.
    LampEditor(double scale, int height, bool density)
    {
        CObject& ui = *tree->ui;
        CObject* made = nullptr;
        CError::logAndDelete(ui.addChild(made, CString("ui:viz-exchange"), CString("viz-exchange"), false));
        exchange = dynamic_cast<CVizExchange*>(made);
        finish(add(ui, "ui:min-max", "range", {{"min", "-60"}, {"max", "6"}, {"scale-power", "1"}}));
        rootView = dynamic_cast<CView*>(
            add(ui, "ui:view", "root", {{"is-root-view", "1"}, {"width", "400"}, {"height", "1200"}}));
        if (!rootView)
            return;
        // Set before the ruler and the meter are added and before the first layout, so they are
        // measured at the scale under test.
        rootView->area->store().setUIScale(scale);
        finish(add(
            *rootView, "ui:ruler", "scale",
            {{"placement", "left"}, {"ruled-view", "ui.root.meter"}, {"min-max", "ui.range"}, {"ruler-size", "20"}}));
        made = add(*rootView, "ui:level-meter", "meter",
                   {{"placement", "overlay"},
                    {"alignment-h", "left"},
                    {"alignment-v", "top"},
                    {"outer-border", "L100 T10"},
                    {"width", "24"},
                    {"height", std::to_string(height)},
                    {"color", "LevelMeter"},
                    {"is-vertical", "true"},
                    {"lamp-size", "4"},
                    {"zone-yellow", "-12"},
                    {"zone-red", "0"},
                    {"is-peak-shown", "true"},
                    {"is-update-ruler-scale", "true"},
                    {"ruler-scale", "ui.root.scale"},
                    {"min-max", "ui.range"},
                    {"combo-mode", "max"},
                    {"is-density-mode", density ? "true" : "false"}});
        // The viz-name is the key under which the levels are dispatched below; with another name
        // the listener would not be addressed.
        if (made)
            finish(add(*made, "ui:level-meter-listener", "listener", {{"viz-name", "meter"}}));
        finish(made);
        finish(rootView);
        meter = dynamic_cast<CLevelMeter*>(made);
        if (!meter)
            return;
        // Linear levels, level1 and then level2 for each channel: 0.25 is about -12 dB and 0.7079
        // about -3 dB, while 0.5 and 1.0 are about -6 and 0 dB.
        const double values[2][2] = {{0.25, 0.5}, {0.7079, 1.0}};
        for (int channel = 0; channel < 2; ++channel) {
            auto* item = new CAudioVizDataMeter;
            item->channel = channel;
            item->time = 1.0;
            item->level1 = values[channel][0];
            item->level2 = values[channel][1];
            if (exchange)
                exchange->dispatchVizItem(CString("meter"), item);
            // The item is released here only after the dispatch has finished with the call.
            item->release();
        }
        layout();
    }

    // The areas are solved first because the lamps are laid out from the meter's resulting size.
    // Needs rootView and meter to be set, which the constructor ensures before calling it.
    void layout()
    {
        CError::logAndDelete(rootView->area->update());
        CError::logAndDelete(meter->rebuildLayout());
    }
};

// The tiles the meter covers, painted in window order.
struct Tiles {
    CLinearBitmap tile;
    int firstColumn = 0, lastColumn = 0, firstRow = 0, lastRow = 0;

    explicit Tiles(const CView& view)
    {
        // One tile's bitmap serves every position in turn, so the memory touched stays the same
        // however many tiles the meter covers.
        tile.resize(CViewClip::kSectorSize, CViewClip::kSectorSize);
        const CRectD& total = view.area->total();
        firstColumn = int(total.x) >> CViewClip::kSectorShift;
        // Takes the last pixel inside the meter, not the edge after it. With sectors of 64 pixels,
        // a meter ending at x 128 has its last pixel at 127, and 127 >> 6 is column 1; 128 >> 6
        // would add a column it does not touch.
        lastColumn = int(total.x + total.width - 1) >> CViewClip::kSectorShift;
        firstRow = int(total.y) >> CViewClip::kSectorShift;
        lastRow = int(total.y + total.height - 1) >> CViewClip::kSectorShift;
    }
    // First and last are both included, hence the + 1.
    int count() const { return (lastColumn - firstColumn + 1) * (lastRow - firstRow + 1); }
};

// A histogram every frame reads: smooth (one hill) or alternating 0 and 1.
void fillHistograms(CLevelMeter& meter, Mode mode)
{
    // Clears the old bins first, so the two added below are bars 0 and 1. Needs a finished layout,
    // since each bar gets one value per lamp.
    meter.resetDensity();
    for (int bar = 0; bar < 2; ++bar) {
        meter.densityBins.add(new CArray<double, 4>);
        CArray<double, 4>& values = *meter.densityBins[bar];
        values.resize(meter.lampCount);
        for (int i = 0; i < meter.lampCount; ++i) {
            // x runs from -0.5 to just under 0.5. With 80 lamps the smooth hill is 0 at lamp 0,
            // 0.75 at lamp 20 and 1 at lamp 40. The alternating values differ between all
            // neighbours, so no two adjacent lamps can share a run.
            const double x = double(i) / meter.lampCount - 0.5;
            values[i] = mode == kAlternatingDensity ? double(i % 2) : 1.0 - 4.0 * x * x;
        }
    }
}

void BM_LampMeterFrame(benchmark::State& state)
{
    setUpMeters(nullptr);
    // Benchmark arguments are integers, so the scale comes in hundredths: 125 becomes 1.25.
    const double scale = double(state.range(0)) / 100.0;
    const auto mode = Mode(state.range(1));
    LampEditor editor(scale, 320, mode != kOrdinary);
    // A lamp height of 0 means the layout produced no lamps, and the plain fill would have nothing
    // to draw for a comparison.
    if (!editor.meter || editor.meter->lampHeight == 0) {
        state.SkipWithError("the meter was not built");
        return;
    }
    CLevelMeter& meter = *editor.meter;
    // Runs after the editor's layout, which determines lampCount.
    if (mode != kOrdinary)
        fillHistograms(meter, mode);
    Tiles tiles(meter);
    const CRectI whole{0, 0, CViewClip::kSectorSize, CViewClip::kSectorSize};
    // The draw list is built once per frame and then used by every tile; beginTile has to select
    // the tile before each draw.
    auto frame = [&] {
        meter.buildDrawList();
        for (int row = tiles.firstRow; row <= tiles.lastRow; ++row)
            for (int column = tiles.firstColumn; column <= tiles.lastColumn; ++column) {
                meter.beginTile(&tiles.tile, column, row, whole);
                meter.draw();
            }
        benchmark::DoNotOptimize(tiles.tile.pixels());
    };
    // The same lamps, one rectangle each, into the same tiles.
    CColor color;
    const CRectD& total = meter.area->total();
    // Lamp height and width come from the meter's own layout, so the plain fill covers the same
    // lamps at either scale.
    const int a = meter.lampHeight;
    auto plain = [&] {
        for (int row = tiles.firstRow; row <= tiles.lastRow; ++row)
            for (int column = tiles.firstColumn; column <= tiles.lastColumn; ++column) {
                // The tile's origin in window pixels, subtracted below to get positions inside the
                // tile.
                const int ox = column * CViewClip::kSectorSize, oy = row * CViewClip::kSectorSize;
                for (int bar = 0; bar < 2; ++bar)
                    for (int lamp = 0; lamp < meter.lampCount; ++lamp) {
                        // Lamps are counted from the bottom. For a meter at y 10 with height 320
                        // and lamps of 4 pixels, lamp 0 starts at 326 and lamp 1 at 322, before
                        // the tile's origin is taken off.
                        const CRectI r{int(total.x) + bar * meter.lampWidth - ox,
                                       int(total.y + total.height) - (lamp + 1) * a - oy, meter.lampWidth, a};
                        // Clips the lamp to the tile: one at x -10 with width 24 keeps the pixels
                        // 0 to 13.
                        const int l = r.x < 0 ? 0 : r.x, t = r.y < 0 ? 0 : r.y;
                        const int rr = r.x + r.width > whole.width ? whole.width : r.x + r.width;
                        const int b = r.y + r.height > whole.height ? whole.height : r.y + r.height;
                        // Lamps wholly outside the tile are skipped. Every third lamp is filled
                        // with a different last argument, so the plain frame is not uniform
                        // either.
                        if (rr > l && b > t)
                            tiles.tile.fillRect(CRectI{l, t, rr - l, b - t}, color, 200, lamp % 3 == 0 ? 1.0 : 0.5);
                    }
            }
        benchmark::DoNotOptimize(tiles.tile.pixels());
    };
    BatchTimer timer;
    // The order of adding gives the index used below: 0 is the meter, 1 the plain fill.
    timer.add(frame, 1.0);
    timer.add(plain, 1.0);
    for (auto _ : state)
        timer.round();
    state.counters["meter_us"] = timer.median(0) * 1e-3;
    state.counters["plain_us"] = timer.median(1) * 1e-3;
    // Size of the list left by the last frame; it shows how far lamps were merged in each mode.
    state.counters["items"] = double(meter.drawItems.count());
    state.counters["tiles"] = double(tiles.count());
    state.counters["ratio"] = timer.medianRatio(0, 1);
    // In the order of Mode, which indexes it.
    const char* names[] = {"ordinary", "smooth density", "alternating"};
    state.SetLabel(std::string(names[mode]) + " at " + (scale > 1.0 ? "1.25" : "1.0"));
}
BENCHMARK(BM_LampMeterFrame)
    ->Args({100, kOrdinary})
    ->Args({125, kOrdinary})
    ->Args({100, kSmoothDensity})
    ->Args({125, kSmoothDensity})
    ->Args({100, kAlternatingDensity})
    ->Args({125, kAlternatingDensity});

void BM_LampMeterRebuild(benchmark::State& state)
{
    setUpMeters(nullptr);
    const int height = int(state.range(0));
    // Always at scale 1, which the fixed 4 pixels in the plain fill rely on, as the editor asks
    // for a lamp size of 4.
    LampEditor editor(1.0, height, false);
    if (!editor.meter || editor.meter->lampHeight == 0) {
        state.SkipWithError("the meter was not built");
        return;
    }
    CLevelMeter& meter = *editor.meter;
    CLinearBitmap column;
    // As wide as one lamp and as tall as the meter, so the plain fill needs neither tiles nor
    // clipping.
    column.resize(meter.lampWidth, height);
    CColor color;
    auto rebuild = [&] { CError::logAndDelete(meter.rebuildLayout()); };
    // Fills one bar from the bottom up: at height 100, lamp 0 covers rows 96 to 99.
    auto plain = [&] {
        for (int lamp = 0; lamp < meter.lampCount; ++lamp)
            column.fillRect(CRectI{0, height - (lamp + 1) * 4, meter.lampWidth, 4}, color, 200, 1.0);
        benchmark::DoNotOptimize(column.pixels());
    };
    BatchTimer timer;
    timer.add(rebuild, 1.0);
    timer.add(plain, 1.0);
    for (auto _ : state)
        timer.round();
    state.counters["rebuild_us"] = timer.median(0) * 1e-3;
    state.counters["plain_us"] = timer.median(1) * 1e-3;
    state.counters["ratio"] = timer.medianRatio(0, 1);
}
// 320 is the height used in the frame benchmark; 1000 still fits the root view of 1200 below the
// top border of 10.
BENCHMARK(BM_LampMeterRebuild)->Arg(100)->Arg(320)->Arg(1000);

} // namespace

// The first call silences the log and registers the window, parameter, meter and ruler classes.
// Later calls do nothing unless they bring a table, which is then registered alone, so a benchmark
// with its own classes may come after one without.
void setUpMeters(const CCreatorRecord* benchTable)
{
    static bool done = false;
    if (!done) {
        done = true;
        CLog::setObserver(&quietLog, nullptr);
        registerWindowClasses(benchTable ? benchTable : kNoCreators);
        CError::logAndDelete(CCreatorRegistry::registerTable(kUIParamsCreators));
        CError::logAndDelete(CCreatorRegistry::registerTable(kMetersCreators));
        CError::logAndDelete(CCreatorRegistry::registerTable(kRulersCreators));
    } else if (benchTable) {
        registerWindowClasses(benchTable);
    }
}

void addLampMeterTables(::RatioReporter& reporter)
{
    // The second name in each column is a counter set by the benchmark, so renaming one means
    // changing both places.
    reporter.addTable("BM_LampMeterFrame",
                      "lamp meter frames (buildDrawList + draw per tile) against a lamp-by-lamp fill "
                      "(scale x 100 / mode: 0 ordinary, 1 smooth density, 2 alternating)",
                      {{"meter us", "meter_us", "%10.2f"},
                       {"plain us", "plain_us", "%10.2f"},
                       {"items", "items", "%8.0f"},
                       {"tiles", "tiles", "%8.0f"},
                       {"ratio", "ratio", "%8.2f"}},
                      true);
    // The rows are told apart by the benchmark's argument, the meter's height in pixels.
    reporter.addTable(
        "BM_LampMeterRebuild", "rebuildLayout against a lamp-by-lamp fill of one column (px)",
        {{"rebuild us", "rebuild_us", "%10.1f"}, {"plain us", "plain_us", "%10.2f"}, {"ratio", "ratio", "%8.1f"}});
}

} // namespace zul::bench
