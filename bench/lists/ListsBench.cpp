// A value list's rebuild when nothing changed: 5,000 generated entries of
// the form "Item n;n" collected, copied, split at the separator and compared
// with the stored items, against comparing two std::vector<std::string> of
// the same 5,000 entries in the same run, and the collection alone. The
// closing lines give the ratio and the collection's share.
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CNotifyServer.h"
#include "UI/Params/CValueList.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace zul;

namespace {

constexpr int kItems = 5000;

std::map<std::string, double> g_nsPerRun;

std::string entryText(int n)
{
    return "Item " + std::to_string(n) + ";" + std::to_string(n);
}

// A derived list as the generated lists are: its entries come from
// collectValues.
class CGeneratedList : public CValueList {
public:
    CError* collectValues(CStringList& collected) override
    {
        for (const CString& entry : entries)
            collected.add(entry);
        return nullptr;
    }
    std::vector<CString> entries;
};

void quietLog(const CString&, void*) {}

CGeneratedList* makeList(CObject*& root)
{
    static const CCreatorRecord table[] = {
        ZUL_CREATOR("bench:generated-list", CGeneratedList),
        ZUL_CREATOR_TABLE_END,
    };
    static bool registered = false;
    if (!registered) {
        registered = true;
        delete CCreatorRegistry::registerTable(table);
    }
    root = new CObject;
    root->makeRoot();
    root->setNotifyServer(new CNotifyServer);
    CObject* child = nullptr;
    delete root->addChild(child, CString("bench:generated-list"), CString("list"), false);
    auto* list = dynamic_cast<CGeneratedList*>(child);
    delete list->setAttrString(CString("separator-char"), CString(";"), false);
    for (int n = 0; n < kItems; ++n)
        list->entries.emplace_back(entryText(n).c_str());
    delete list->init();
    delete list->createChilds();
    delete list->initChilds();
    return list;
}

void BM_RebuildUnchanged5000(benchmark::State& state)
{
    CLog::setObserver(&quietLog, nullptr);
    CObject* root = nullptr;
    CGeneratedList* list = makeList(root);
    if (list->texts().count() != kItems)
        state.SkipWithError("the list was not built");
    for (auto _ : state) {
        CError* error = list->updateValues();
        if (error)
            state.SkipWithError("updateValues failed");
        delete error;
    }
    benchmark::DoNotOptimize(list->texts().count());
    root->destroyTree();
    CLog::setObserver(nullptr, nullptr);
}
BENCHMARK(BM_RebuildUnchanged5000);

// The rebuild's first step alone: the 5,000 entries collected into a fresh
// string list (the share that generating the items takes).
void BM_CollectOnly5000(benchmark::State& state)
{
    CLog::setObserver(&quietLog, nullptr);
    CObject* root = nullptr;
    CGeneratedList* list = makeList(root);
    for (auto _ : state) {
        CStringList collected;
        delete list->collectValues(collected);
        benchmark::DoNotOptimize(collected.count());
    }
    root->destroyTree();
    CLog::setObserver(nullptr, nullptr);
}
BENCHMARK(BM_CollectOnly5000);

void BM_CompareVectors5000(benchmark::State& state)
{
    std::vector<std::string> stored;
    for (int n = 0; n < kItems; ++n)
        stored.push_back(entryText(n));
    const std::vector<std::string> collected(stored);
    for (auto _ : state) {
        benchmark::DoNotOptimize(collected == stored);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CompareVectors5000);

class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred)
                g_nsPerRun[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double rebuild = g_nsPerRun["BM_RebuildUnchanged5000"];
    const double vectors = g_nsPerRun["BM_CompareVectors5000"];
    const double collect = g_nsPerRun["BM_CollectOnly5000"];
    std::printf("\nunchanged rebuild of %d items / comparing two vectors: %.1f (%.0f ns vs %.0f ns)\n", kItems,
                vectors > 0 ? rebuild / vectors : 0.0, rebuild, vectors);
    std::printf("collecting the entries alone: %.0f ns (%.0f%% of the rebuild)\n", collect,
                rebuild > 0 ? 100.0 * collect / rebuild : 0.0);
    benchmark::Shutdown();
    return 0;
}
