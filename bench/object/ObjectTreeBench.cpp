// Building object trees and resolving paths in them, at 10,000 and 100,000
// objects. Every step should cost at most n log n, so the 100,000 case may
// take at most about 12 times the 10,000 case; the closing table prints that
// ratio for each benchmark, measured in the same run.
#include "Core/CError.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using zul::CObject;
using zul::CString;

// Children per parent: 10 gives a tree of depth 4 to 5; the "flat" shape
// hangs every object under one parent (the name index and the removal from
// the child list at their widest).
int fanOutOf(bool flat, int count)
{
    return flat ? count : 10;
}

struct Tree {
    CObject* shared = nullptr;
    CObject* root = nullptr;
    std::vector<CObject*> objects;

    Tree()
    {
        shared = new CObject;
        shared->makeRoot();
        shared->setNotifyServer(nullptr);
        CObject::setSharedRoot(shared);
        root = new CObject;
        root->makeRoot();
        root->setNotifyServer(new zul::CNotifyServer);
    }
    ~Tree()
    {
        if (root)
            root->destroyTree();
        shared->destroyTree();
    }
};

const CString kTag("core:object");
const CString kName("node");
const CString kAttrNames[5] = {CString("x"), CString("y"), CString("label"), CString("gain"), CString("mode")};
const CString kAttrTexts[5] = {CString("1"), CString("2.5"), CString("node"), CString("{y}"), CString("true")};

// Breadth first: parent i receives the objects fanOut * i + 1 ... in turn.
void build(Tree& tree, int count, bool flat)
{
    int fanOut = fanOutOf(flat, count);
    tree.objects.clear();
    tree.objects.reserve(count);
    for (int i = 0; i < count; ++i) {
        CObject* parent = i == 0 ? tree.root : tree.objects[(i - 1) / fanOut];
        CObject* child = nullptr;
        zul::CError* error = parent->addChild(child, kTag, kName, false);
        if (error)
            std::abort();
        for (int a = 0; a < 5; ++a)
            delete child->setAttrString(kAttrNames[a], kAttrTexts[a], true);
        tree.objects.push_back(child);
    }
}

void buildTree(benchmark::State& state, bool flat)
{
    int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Tree tree;
        state.ResumeTiming();
        build(tree, count, flat);
        state.PauseTiming();
        tree.root->destroyTree();
        tree.root = nullptr;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void destroyTree(benchmark::State& state, bool flat)
{
    int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Tree tree;
        build(tree, count, flat);
        state.ResumeTiming();
        tree.root->destroyTree();
        tree.root = nullptr;
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void resolvePaths(benchmark::State& state, bool flat)
{
    int count = static_cast<int>(state.range(0));
    Tree tree;
    build(tree, count, flat);
    std::vector<CString> paths;
    uint32_t seed = 12345;
    for (int i = 0; i < 1000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        paths.push_back(tree.objects[seed % tree.objects.size()]->fullName());
    }
    for (auto _ : state) {
        for (const CString& path : paths) {
            CObject* found = tree.root->findObject(path);
            benchmark::DoNotOptimize(found);
            if (!found)
                std::abort();
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_BuildTree(benchmark::State& state)
{
    buildTree(state, false);
}
void BM_BuildFlat(benchmark::State& state)
{
    buildTree(state, true);
}
void BM_DestroyTree(benchmark::State& state)
{
    destroyTree(state, false);
}
void BM_DestroyFlat(benchmark::State& state)
{
    destroyTree(state, true);
}
void BM_Resolve1000Tree(benchmark::State& state)
{
    resolvePaths(state, false);
}
void BM_Resolve1000Flat(benchmark::State& state)
{
    resolvePaths(state, true);
}

BENCHMARK(BM_BuildTree)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_BuildFlat)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DestroyTree)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DestroyFlat)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Resolve1000Tree)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Resolve1000Flat)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Console output, then per benchmark the 100,000 time over the 10,000 time.
class GrowthReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The median of the repetitions stands for the benchmark: other work
        // on the machine makes single runs of the large trees noisy.
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_times[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-22s %14s %14s %8s  (limit 12)\n", "growth", "10000", "100000", "ratio");
        for (const auto& [name, time] : m_times) {
            const std::string suffix = "/10000";
            if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix))
                continue;
            std::string base = name.substr(0, name.size() - suffix.size());
            auto large = m_times.find(base + "/100000");
            if (large != m_times.end() && time > 0)
                std::printf("%-22s %14.3f %14.3f %8.2f\n", base.c_str(), time, large->second, large->second / time);
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    GrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
