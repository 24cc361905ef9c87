// The editor's drawing, each next to a plain per-pixel loop over the same
// pixels timed in the same rounds (BatchTimer):
// - a full-width response curve of 1,000 points stroked over a 128 x 128
//   tile with each built-in brush (UI scale 1.0), against one 8-bit
//   coverage blend of every tile pixel; heap calls of a warm stroke;
// - blendRect over 1024 x 600 against a loop averaging the two bitmaps;
// - drawImageLayer of a 128 x 128 layer (opaque and translucent runs in
//   turn) per pixel form and opacity path (1.0 full, 0.5 weighted), in
//   Mpixel/s, against a loop copying the same number of pixels.
#include "BatchTimer.h"
#include "HeapCallCounter.h"

#include "Core/CError.h"
#include "Core/CResourceIndex.h"
#include "Graphics/CBrushSet.h"
#include "Graphics/CColor.h"
#include "Graphics/CImageLayer.h"
#include "Graphics/CLinearBitmap.h"
#include "Graphics/EmbeddedDataSet.h"

#include "skinResources.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using namespace zul;

constexpr int kTile = 128;

CColor rampColor()
{
    // A grey ramp: each shade index becomes its own red, green and blue level.
    CColor color;
    for (int shade = 0; shade < CColor::kShades; ++shade)
        color.red[shade] = color.green[shade] = color.blue[shade] = static_cast<uint8_t>(shade);
    return color;
}

CLinearBitmap& filled(CLinearBitmap& bitmap, int width, int height, uint8_t value)
{
    // A returned error belongs to the caller, so it is deleted even though the process then
    // aborts.
    if (CError* error = bitmap.resize(width, height)) {
        delete error;
        std::abort();
    }
    // Each row is addressed through pixelAt, so nothing here depends on how far apart rows lie in
    // memory. A pixel takes four bytes, all set to the same value.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 4; ++x)
            bitmap.pixelAt(0, y)[x] = value;
    return bitmap;
}

// The reference of the per-pixel loops: one 8-bit blend of every byte.
void blendEveryPixel(CLinearBitmap& bitmap, uint32_t coverage)
{
    // The two weights add up to 256, so the result fits a byte for coverage from 0 to 256. With
    // coverage 128 a byte of 30 becomes (200 * 128 + 30 * 128) >> 8 = 115.
    for (int y = 0; y < bitmap.height(); ++y) {
        uint8_t* row = bitmap.pixelAt(0, y);
        for (int x = 0; x < bitmap.width() * 4; ++x)
            row[x] = static_cast<uint8_t>((200 * coverage + row[x] * (256 - coverage)) >> 8);
    }
    // Makes the compiler treat the written pixels as observed, so that it can't drop the loop's
    // stores.
    benchmark::ClobberMemory();
}

const CBrushSet& builtInBrushes()
{
    static CBrushSet set(1.0);
    // Runs once, on the first call, and the brushes are then shared by later benchmarks. The
    // resource table has to be added before the brush set is looked up by name.
    static const bool loaded = [] {
        CResourceIndex::addTable(skinResources);
        CError* error = loadEmbeddedDataSet(set, CString("../../../Gfx/Brushes/brushes.bs"));
        delete error;
        return error == nullptr;
    }();
    if (!loaded)
        std::abort();
    return set;
}

void BM_StrokeCurve(benchmark::State& state)
{
    // The argument indexes the set directly, so the set must hold at least the four brushes that
    // DenseRange(0, 3) asks for.
    const CBrush& brush = *builtInBrushes().brushes[static_cast<int>(state.range(0))];
    std::vector<CPointD> points;
    for (int i = 0; i < 1000; ++i) {
        const double t = i / 999.0;
        // A bell curve across the tile: y is about 0.8 * 128 = 102 at both ends and rises to about
        // 0.2 * 128 = 26 near the middle. Dividing by 999 puts the last point exactly at x = 128.
        points.push_back({t * kTile, kTile * (0.8 - 0.6 * std::exp(-std::pow((t - 0.5) * 6.0, 2.0)))});
    }
    const CColor color = rampColor();
    CLinearBitmap tile, reference;
    filled(tile, kTile, kTile, 30);
    filled(reference, kTile, kTile, 30);
    const CRectI clip{0, 0, kTile, kTile};
    auto stroke = [&] {
        if (CError* error = tile.strokePolyline(points.data(), 1000, 0, 0, brush, clip, color, 220, 0.8)) {
            delete error;
            std::abort();
        }
    };
    // This first stroke has to come before the count, so that one-time set-up such as loading or
    // first allocations isn't counted as the cost of a warm stroke.
    stroke();
    const long heapCalls = heapCallsOf(stroke);
    BatchTimer timer;
    // The tile isn't cleared between strokes; each one is drawn over the result of the last.
    timer.add(stroke, 1);
    timer.add([&] { blendEveryPixel(reference, 128); }, 1);
    for (auto _ : state)
        timer.round();
    // The timer's medians are in nanoseconds; dividing by 1000 gives microseconds.
    state.counters["stroke_us"] = timer.median(0) / 1000.0;
    state.counters["tile_loop_us"] = timer.median(1) / 1000.0;
    state.counters["ratio"] = timer.medianRatio(0, 1);
    state.counters["heap_calls"] = static_cast<double>(heapCalls);
}

BENCHMARK(BM_StrokeCurve)->DenseRange(0, 3)->Iterations(300);

void BM_BlendRect(benchmark::State& state)
{
    CLinearBitmap target, source;
    filled(target, 1024, 600, 10);
    filled(source, 1024, 600, 240);
    const CRectI all{0, 0, 1024, 600};
    BatchTimer timer;
    timer.add([&] { target.blendRect(source, 0.5, all); }, 1);
    timer.add(
        [&] {
            // Averages with rounding up: 10 and 240 give (10 + 240 + 1) >> 1 = 125. It writes to
            // the same target as blendRect, whose bytes drift towards 240 over the rounds, but the
            // loop does the same work whatever their values.
            for (int y = 0; y < 600; ++y) {
                uint8_t* row = target.pixelAt(0, y);
                const uint8_t* from = source.pixelAt(0, y);
                for (int x = 0; x < 1024 * 4; ++x)
                    row[x] = static_cast<uint8_t>((row[x] + from[x] + 1) >> 1);
            }
            benchmark::ClobberMemory();
        },
        1);
    for (auto _ : state)
        timer.round();
    state.counters["blend_us"] = timer.median(0) / 1000.0;
    state.counters["loop_us"] = timer.median(1) / 1000.0;
    state.counters["ratio"] = timer.medianRatio(0, 1);
}

BENCHMARK(BM_BlendRect)->Iterations(60);

// A 128 x 128 layer whose rows alternate opaque and translucent runs of 16.
CImageLayer stripedLayer(int bytesPerPixel)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kTile) * kTile * 4);
    for (int i = 0; i < kTile * kTile; ++i) {
        uint8_t* pixel = &pixels[static_cast<size_t>(i) * 4];
        pixel[0] = pixel[1] = pixel[2] = static_cast<uint8_t>(i * 7);
        // Pixels 0 to 15 get alpha 140, 16 to 31 get 255, and so on. A row holds eight runs, an
        // even number, so every row starts translucent and the runs line up as vertical stripes.
        pixel[3] = (i / 16) % 2 ? 255 : 140;
    }
    CImageLayer layer;
    CImageLayer::Source source;
    source.pixels = pixels.data();
    source.width = kTile;
    source.rows = kTile;
    if (!layer.encode(1.0, 0, source, bytesPerPixel, false))
        std::abort();
    return layer;
}

void BM_DrawImageLayer(benchmark::State& state)
{
    // The first argument is the layer's bytes per pixel (1, 2 or 4); a nonzero second one selects
    // full opacity, zero selects 0.5.
    const int form = static_cast<int>(state.range(0));
    const double opacity = state.range(1) ? 1.0 : 0.5;
    const CImageLayer layer = stripedLayer(form);
    const CColor color = rampColor();
    CLinearBitmap tile, copy, source;
    filled(tile, kTile, kTile, 60);
    filled(copy, kTile, kTile, 60);
    filled(source, kTile, kTile, 90);
    const CRectI clip{0, 0, kTile, kTile};
    BatchTimer timer;
    timer.add([&] { tile.drawImageLayer(layer, 0, 0, clip, color, opacity); }, 1);
    timer.add(
        [&] {
            for (int y = 0; y < kTile; ++y) {
                // Copies whole 32-bit pixels, which needs rows aligned to four bytes.
                uint32_t* row = reinterpret_cast<uint32_t*>(copy.pixelAt(0, y));
                const uint32_t* from = reinterpret_cast<const uint32_t*>(source.pixelAt(0, y));
                for (int x = 0; x < kTile; ++x)
                    row[x] = from[x];
            }
            benchmark::ClobberMemory();
        },
        1);
    for (auto _ : state)
        timer.round();
    // Pixels per nanosecond times 1000 is Mpixel/s: 16384 pixels in 4096 ns would give 4000.
    state.counters["mpixel_per_s"] = kTile * kTile / timer.median(0) * 1000.0;
    state.counters["copy_mpixel_per_s"] = kTile * kTile / timer.median(1) * 1000.0;
    // A ratio of times, not of the two rates above: over 1 means that drawing the layer takes
    // longer than the copy.
    state.counters["ratio"] = timer.medianRatio(0, 1);
}

// Runs all six combinations of the three pixel forms and two opacity paths.
BENCHMARK(BM_DrawImageLayer)->ArgsProduct({{1, 2, 4}, {1, 0}})->Iterations(400);

} // namespace

BENCHMARK_MAIN();
