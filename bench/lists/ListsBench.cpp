// A value list's rebuild when nothing changed: 5,000 generated entries of
// the form "Item n;n" collected and compared with the stored items, against
// comparing two std::vector<std::string> of the same 5,000 entries, and the
// collection alone. Each iteration times all three on the thread's processor
// clock, so the ratio comes from one run; the closing table gives it.
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CNotifyServer.h"
#include "UI/Params/CValueList.h"

#include "ListsTables.h"
#include "ThreadTime.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

using namespace zul;

namespace {

constexpr int kItems = 5000;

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

void BM_UnchangedRebuild(benchmark::State& state)
{
    CLog::setObserver(&quietLog, nullptr);
    CObject* root = nullptr;
    CGeneratedList* list = makeList(root);
    if (list->texts().count() != kItems)
        state.SkipWithError("the list was not built");
    std::vector<std::string> stored;
    for (int n = 0; n < kItems; ++n)
        stored.push_back(entryText(n));
    const std::vector<std::string> collected(stored);
    double rebuild = 0.0, vectors = 0.0, collect = 0.0;
    for (auto _ : state) {
        rebuild += timed([&] { delete list->updateValues(); });
        vectors += timed([&] { benchmark::DoNotOptimize(collected == stored); });
        collect += timed([&] {
            CStringList entries;
            delete list->collectValues(entries);
            benchmark::DoNotOptimize(entries.count());
        });
    }
    const double runs = double(state.iterations());
    state.counters["rebuild_ns"] = rebuild / runs;
    state.counters["vectors_ns"] = vectors / runs;
    state.counters["collect_ns"] = collect / runs;
    state.counters["ratio"] = vectors > 0 ? rebuild / vectors : 0.0;
    root->destroyTree();
    CLog::setObserver(nullptr, nullptr);
}
BENCHMARK(BM_UnchangedRebuild)->Arg(kItems);

} // namespace

void addRebuildTable(RatioReporter& reporter)
{
    reporter.addTable("BM_UnchangedRebuild", "unchanged rebuild against comparing two vectors of strings (ns)",
                      {{"rebuild", "rebuild_ns", "%12.0f"},
                       {"vectors", "vectors_ns", "%12.0f"},
                       {"collect", "collect_ns", "%12.0f"},
                       {"ratio", "ratio", "%12.1f"}});
}
