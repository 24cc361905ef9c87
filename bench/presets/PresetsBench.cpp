// The shared bank item of 20 banks of 100 presets of 150 entries: parsed
// into the bank list and listed as the preset manager lists a bank (titles,
// with the routing check of every preset), against inflating the item's
// stored block and copying the bytes. Each iteration times both on the
// thread's processor clock, so the ratio comes from one run.
#include "Audio/Params/CAudioParamRegistry.h"
#include "Core/CError.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CStringList.h"
#include "RatioReporter.h"
#include "ThreadTime.h"
#include "UI/Params/CSharedBankList.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

using namespace zul;

namespace {

constexpr int kBanks = 20;
constexpr int kPresets = 100;
constexpr int kEntries = 150;

CDataBlock makeItem()
{
    CSharedBankList list;
    const uint8_t bytes[24] = {1, 0, 0, 0, 2, 0, 0, 0};
    for (int b = 0; b < kBanks; ++b) {
        CAudioPresetBank* bank = list.insertBank(b, CString(("Bank " + std::to_string(b)).c_str()));
        for (int p = 0; p < kPresets; ++p) {
            CAudioPreset* preset = bank->insertPreset(p, CString(("y0au:Preset " + std::to_string(p)).c_str()));
            for (int e = 0; e < kEntries; ++e)
                preset->setEntry(CString(("modTavelEQ.band" + std::to_string(e) + ".gain").c_str()),
                                 CDataBlock(bytes, sizeof(bytes)));
            preset->setEntry(CString("ms-pairs"), CDataBlock(bytes, 8));
        }
    }
    CDataBlock content;
    delete list.serialise(content);
    return content;
}

int listAll(const CSharedBankList& list)
{
    int rows = 0;
    for (int32_t k = 0; k < list.count(); ++k) {
        CStringList titles;
        const CAudioPresetBank* bank = list.bank(k);
        for (int32_t j = 0; j < bank->presetCount(); ++j) {
            CString prefix;
            CString title;
            splitPresetName(bank->preset(j)->name(), prefix, title);
            CString row;
            if (!CAudioParamRegistry::isRoutingCompatible(*bank->preset(j), false, false))
                row.append("(n/a) ");
            titles.add(row.append(title));
        }
        rows += titles.count();
    }
    return rows;
}

void BM_SharedBankParse(benchmark::State& state)
{
    const CDataBlock item = makeItem();
    std::vector<uint8_t> compressed(compressBound(uLong(item.size())));
    uLongf compressedSize = uLongf(compressed.size());
    compress(compressed.data(), &compressedSize, item.data(), uLong(item.size()));
    std::vector<uint8_t> inflated(size_t(item.size()));
    std::vector<uint8_t> copy(size_t(item.size()));
    CSharedBankList list;
    double parse = 0.0, inflate = 0.0;
    for (auto _ : state) {
        parse += timed([&] {
            delete list.parse(item);
            benchmark::DoNotOptimize(listAll(list));
        });
        inflate += timed([&] {
            uLongf size = uLongf(inflated.size());
            uncompress(inflated.data(), &size, compressed.data(), compressedSize);
            std::memcpy(copy.data(), inflated.data(), size);
            benchmark::DoNotOptimize(copy.data());
        });
    }
    if (list.count() != kBanks)
        state.SkipWithError("the item did not parse");
    const double runs = double(state.iterations());
    state.counters["bytes"] = double(item.size());
    state.counters["parse_ns"] = parse / runs;
    state.counters["inflate_ns"] = inflate / runs;
    state.counters["ratio"] = inflate > 0 ? parse / inflate : 0.0;
}
BENCHMARK(BM_SharedBankParse)->Arg(kBanks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    reporter.addTable("BM_SharedBankParse",
                      "shared bank item parsed and listed with the routing check, against inflate and copy (ns)",
                      {{"bytes", "bytes", "%12.0f"},
                       {"parse+list", "parse_ns", "%12.0f"},
                       {"inflate+copy", "inflate_ns", "%12.0f"},
                       {"ratio", "ratio", "%12.1f"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
