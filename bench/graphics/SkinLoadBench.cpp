// Loading the built-in skin, which the library does at start-up while a
// host's plug-in scan waits: the five palettes, thirty image sets, the
// brush set and the eleven fonts read from the embedded resources (image layers and brush stamps
// referencing their bytes in place),
// against a plain copy of the same bytes, in alternating batches of the same
// rounds. The counters give the median time of each, their ratio, and the C
// heap calls of one warm load (the framework allocator's pools refill from
// the heap, so a warm load costs few). The image sets are also timed against
// an earlier skin's, when one is named.
#include "BatchTimer.h"
#include "HeapCallCounter.h"

#include "Core/CError.h"
#include "Core/CResourceIndex.h"
#include "Graphics/CBrushSet.h"
#include "Graphics/CFont.h"
#include "Graphics/CImageSet.h"
#include "Graphics/CPalette.h"
#include "Graphics/EmbeddedDataSet.h"
#include "UI/Layout/CRectD.h"
#include "UI/Resources/CGradientImage.h"

#include "skinResources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zul;

struct SkinEntry {
    CString name;
    const char* kind;
    CResourceIndex::Entry bytes;
};

std::unique_ptr<CDataSet> newDataSet(const char* kind)
{
    if (std::strcmp(kind, ".pal") == 0)
        return std::unique_ptr<CDataSet>(new CPalette);
    if (std::strcmp(kind, ".bs") == 0)
        return std::unique_ptr<CDataSet>(new CBrushSet(1.0));
    if (std::strcmp(kind, ".fnt") == 0)
        return std::unique_ptr<CDataSet>(new CFont(1.0));
    return std::unique_ptr<CDataSet>(new CImageSet(1.0));
}

std::vector<SkinEntry> skinEntries()
{
    static const bool indexed = CResourceIndex::addTable(skinResources);
    std::vector<SkinEntry> entries;
    for (const CEmbeddedResource* resource = skinResources; indexed && resource->record; ++resource) {
        SkinEntry entry{CString(resource->name), std::strrchr(resource->name, '.'), {}};
        CResourceIndex::find(entry.name, entry.bytes);
        entries.push_back(entry);
    }
    return entries;
}

// Loads every data set and keeps them until the next load, as
// the skin's resource objects keep theirs.
class SkinLoader {
public:
    explicit SkinLoader(const std::vector<SkinEntry>& entries) : m_entries(entries) {}

    void load()
    {
        m_loaded.clear();
        for (const SkinEntry& entry : m_entries) {
            std::unique_ptr<CDataSet> dataSet = newDataSet(entry.kind);
            if (CError* error = loadEmbeddedDataSet(*dataSet, entry.name)) {
                delete error;
                std::abort();
            }
            m_loaded.push_back(std::move(dataSet));
        }
    }

private:
    const std::vector<SkinEntry>& m_entries;
    std::vector<std::unique_ptr<CDataSet>> m_loaded;
};

void BM_SkinLoad(benchmark::State& state)
{
    const std::vector<SkinEntry> entries = skinEntries();
    size_t total = 0;
    for (const SkinEntry& entry : entries)
        total += static_cast<size_t>(entry.bytes.size);
    std::vector<uint8_t> copy(total);
    SkinLoader loader(entries);

    BatchTimer timer;
    timer.add([&] { loader.load(); }, 1);
    timer.add(
        [&] {
            uint8_t* target = copy.data();
            for (const SkinEntry& entry : entries) {
                std::memcpy(target, entry.bytes.data, static_cast<size_t>(entry.bytes.size));
                target += entry.bytes.size;
            }
            benchmark::ClobberMemory();
        },
        1);
    loader.load();
    const long heapCalls = heapCallsOf([&] { loader.load(); });
    for (auto _ : state)
        timer.round();
    state.counters["load_us"] = timer.median(0) / 1000.0;
    state.counters["copy_us"] = timer.median(1) / 1000.0;
    state.counters["ratio"] = timer.medianRatio(0, 1);
    state.counters["heap_calls"] = static_cast<double>(heapCalls);
    state.counters["data_sets"] = static_cast<double>(entries.size());
    state.counters["bytes"] = static_cast<double>(total);
}

BENCHMARK(BM_SkinLoad)->Iterations(200)->Unit(benchmark::kMillisecond);

// The image sets of a data folder, in name order, as stored bytes.
std::vector<CDataBlock> storedImageSets(const char* folder)
{
    std::vector<std::string> paths;
    if (folder)
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".is")
                paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    std::vector<CDataBlock> blocks;
    for (const std::string& path : paths) {
        std::ifstream file(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        blocks.emplace_back(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    }
    return blocks;
}

// Loads every stored set from memory (layers referencing the bytes in place)
// and keeps them until the next load.
class StoredSetsLoader {
public:
    explicit StoredSetsLoader(const std::vector<CDataBlock>& blocks) : m_blocks(blocks) {}

    void load()
    {
        m_loaded.clear();
        for (const CDataBlock& block : m_blocks) {
            m_loaded.push_back(std::make_unique<CImageSet>(1.0));
            if (CError* error = m_loaded.back()->loadFromBlock(block)) {
                delete error;
                std::abort();
            }
        }
    }

private:
    const std::vector<CDataBlock>& m_blocks;
    std::vector<std::unique_ptr<CImageSet>> m_loaded;
};

// The built-in image sets against those of an earlier skin (the folder of
// .is files that ZUL_EARLIER_SKIN names, an earlier build's
// Sources/Graphics/Skin/Gfx/Imagesets), both loaded from memory in the same
// rounds; skipped without it.
void BM_ImageSetsAgainstEarlierSkin(benchmark::State& state)
{
    const std::vector<CDataBlock> earlier = storedImageSets(std::getenv("ZUL_EARLIER_SKIN"));
    if (earlier.empty()) {
        state.SkipWithError("ZUL_EARLIER_SKIN names no folder of image sets");
        return;
    }
    std::vector<CDataBlock> current;
    size_t currentBytes = 0, earlierBytes = 0;
    for (const SkinEntry& entry : skinEntries())
        if (std::strcmp(entry.kind, ".is") == 0) {
            current.emplace_back(entry.bytes.data, entry.bytes.size);
            currentBytes += static_cast<size_t>(entry.bytes.size);
        }
    for (const CDataBlock& block : earlier)
        earlierBytes += static_cast<size_t>(block.size());
    StoredSetsLoader now(current), before(earlier);
    BatchTimer timer;
    timer.add([&] { now.load(); }, 1);
    timer.add([&] { before.load(); }, 1);
    for (auto _ : state)
        timer.round();
    state.counters["load_us"] = timer.median(0) / 1000.0;
    state.counters["earlier_us"] = timer.median(1) / 1000.0;
    state.counters["ratio"] = timer.medianRatio(0, 1);
    state.counters["bytes"] = static_cast<double>(currentBytes);
    state.counters["earlier_bytes"] = static_cast<double>(earlierBytes);
}

BENCHMARK(BM_ImageSetsAgainstEarlierSkin)->Iterations(200)->Unit(benchmark::kMillisecond);

// The gradient overlay's band made again for a 512-pixel-high view (a window
// resize), against a plain copy of the band's 32 x 512 pixels.
void BM_GradientRebuild(benchmark::State& state)
{
    CGradientImage gradient;
    CRectD empty, tall;
    tall.height = 512;
    std::vector<uint8_t> source(CGradientImage::kWidth * 512 * 4, 255), copy(source.size());
    BatchTimer timer;
    timer.add(
        [&] {
            gradient.update(empty);
            if (!gradient.update(tall))
                std::abort();
        },
        1);
    timer.add(
        [&] {
            std::memcpy(copy.data(), source.data(), source.size());
            benchmark::ClobberMemory();
        },
        1);
    for (auto _ : state)
        timer.round();
    state.counters["rebuild_us"] = timer.median(0) / 1000.0;
    state.counters["copy_us"] = timer.median(1) / 1000.0;
    state.counters["ratio"] = timer.medianRatio(0, 1);
}

BENCHMARK(BM_GradientRebuild)->Iterations(400)->Unit(benchmark::kMicrosecond);

} // namespace
