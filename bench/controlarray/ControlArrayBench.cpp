// The control array's refresh of 48 objects over the 49 items of the
// export-slot list (every object fetches the list's texts, as the refresh
// does), against one text fetch per object from a plain vector of the same
// 49 texts; and the growth of 32 objects from their template and their
// shrink (hidden, then destroyed through the event bridge), against making
// and destroying 32 plain objects with the same attributes. Both sides run
// in alternating batches (BatchTimer), so every ratio is a median of ratios
// measured side by side in one run; the closing table gives them.
#include "Core/CCoreCreators.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CNotifyServer.h"
#include "Core/CObjectDefinition.h"
#include "Platform/CWindowSystem.h"
#include "UI/CWindowClass.h"
#include "UI/Params/CControlArray.h"
#include "UI/Params/CDynListAudioExportSlots.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/UIParamsCreators.h"
#include "UI/Views/ViewsCreators.h"

#include "BatchTimer.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

using namespace zul;

namespace {

using Attrs = std::vector<std::pair<const char*, const char*>>;

// The table titles in main spell out 48 and 32, so they have to change together with these two
// constants.
constexpr int kRefreshed = 48;
constexpr int kGrown = 32;

// Drops each message it is handed; setUp installs it as the log's observer.
void quietLog(const CString&, void*) {}

// The objects' template: a plain view placed in the row.
class CButtonTemplate : public CObjectDefinition {
public:
    CButtonTemplate() : CObjectDefinition(CString("ui:view")) {}
    CError* applyAttributes(CObject& target) const override
    {
        CError* error = target.setAttrString(CString("placement"), CString("inline"), false);
        return error ? error : target.setAttrString(CString("width"), CString("24"), false);
    }
    // The objects have no children, so growing the array measures the cost of the objects alone.
    CError* buildChildren(CObject&) const override { return nullptr; }
};

// Sets the attributes before init, so that the object can read them in each later step. With
// finish false it stops after createChilds, which lets the caller add children before calling
// finishNode. An error is logged and gives null.
CObject* buildNode(CObject& parent, const char* tag, const char* name, const Attrs& attrs, bool finish = true)
{
    CObject* child = nullptr;
    CError* error = parent.addChild(child, CString(tag), CString(name), false);
    for (const auto& [attr, value] : attrs) {
        // This test also protects child, which is not usable when addChild has failed.
        if (!error)
            error = child->setAttrString(CString(attr), CString(value), false);
    }
    if (!error)
        error = child->init();
    if (!error)
        error = child->createChilds();
    if (!error && finish) {
        error = child->initChilds();
        child->setState(CObject::kComplete);
    }
    CError::logAndDelete(error);
    return error ? nullptr : child;
}

// Runs the part that buildNode leaves out when finish is false; call it once the node's children
// are in place.
void finishNode(CObject* object)
{
    CError::logAndDelete(object->initChilds());
    object->setState(CObject::kComplete);
}

// An editor with the exchange (ten slots named), the export-slot list and
// a root view for the arrays.
struct Editor {
    // The two roots are owned here and destroyed by the destructor; ui and rootView belong to the
    // tree under root.
    CObject* shared = nullptr;
    CObject* root = nullptr;
    CObject* ui = nullptr;
    CObject* rootView = nullptr;

    static CObject* newRoot(CNotifyServer* server)
    {
        auto* made = new CObject;
        made->makeRoot();
        made->setNotifyServer(server);
        return made;
    }

    Editor() : shared(newRoot(nullptr)), root(newRoot(new CNotifyServer))
    {
        // Set before any node is built, so that objects can find the shared root from their first
        // step on.
        CObject::setSharedRoot(shared);
        ui = buildNode(*root, "ui:ui-event-bridge", "ui", {});
        buildNode(*ui, "ui:window-shared-data", "window-shared-data", {});
        buildNode(*ui, "ui:dynamic-palette", "palette", {});
        // The slot names are put in before the list is built, so that they are there when it first
        // asks for them.
        nameSlots();
        // Left unfinished because its parameter must exist as a child before the list's own
        // initChilds runs.
        CObject* list = buildNode(*ui, "ui:dynlist-audio-export-slots", "slots", {{"is-import", "0"}}, false);
        // The range 0 to 48 has 49 values, one for each item of the list.
        auto* slot = dynamic_cast<CUIParam*>(
            buildNode(*list, "ui:ui-param", "ui-param-export-slot",
                      {{"is-simple-attr", "1"}, {"simple-min-value", "0"}, {"simple-max-value", "48"}}));
        finishNode(list);
        slot->isActive();
        rootView = buildNode(*ui, "ui:view", "root", {{"is-root-view", "1"}, {"width", "2000"}, {"height", "40"}});
        // A plain object carries the definition. The name "button" given to addTemplate must match
        // the "object-tag" that array sets.
        CObject* templ = buildNode(*ui, "core:object", "button-template", {});
        templ->setDefinition(new CButtonTemplate);
        ui->addTemplate(CString("button"), templ);
    }

    // The exchange, made without a client, takes a names table as the
    // audio side's answer would bring it.
    void nameSlots()
    {
        CObject* made = nullptr;
        // The exchange is only added; the later steps that buildNode runs are left out for it.
        CError::logAndDelete(ui->addChild(made, CString("ui:viz-exchange"), CString("viz-exchange"), false));
        auto* exchange = dynamic_cast<CVizExchange*>(made);
        CMemoryWriteBuffer table;
        // The table is a count followed by pairs of position and name: 0 with "1: Kick (Main)", 4
        // with "5: Kick (Main)", and so on up to 36 with "37: Kick (Main)".
        CError::logAndDelete(table.writeInt(10));
        for (int32_t s = 0; s < 10; ++s) {
            CError::logAndDelete(table.writeInt(s * 4));
            CError::logAndDelete(table.writeString(CString(std::to_string(s * 4 + 1).append(": Kick (Main)").c_str())));
        }
        CDataBlock block;
        CError::logAndDelete(table.moveTo(block, false));
        // The reader is given a bare pointer into block, so block must stay alive until the names
        // have been processed.
        CMemoryReader reader(block.data(), block.size());
        CError::logAndDelete(exchange->processExportSlotNames(reader));
    }

    CControlArray* array(int count)
    {
        // The attribute list holds bare pointers, so this string has to live until buildNode
        // returns.
        const std::string objects = std::to_string(count);
        return dynamic_cast<CControlArray*>(buildNode(*rootView, "ui:control-array", "array",
                                                      {{"placement", "full"},
                                                       {"width", "full"},
                                                       {"height", "full"},
                                                       {"object-tag", "button"},
                                                       {"is-attr-mode", "1"},
                                                       {"object-value", "3"},
                                                       {"object-value-list", "ui.slots"},
                                                       {"object-count", objects.c_str()}}));
    }

    ~Editor()
    {
        // The editor goes first, then the messages it may have left behind are handled while the
        // shared root still exists, and only then is the shared root destroyed.
        root->destroyTree();
        CWindowSystem::pumpMessages();
        shared->destroyTree();
    }
};

void setUp()
{
    // The benchmark library may call a benchmark function several times while it settles the
    // iteration count, but the tables must be registered only once per process.
    static bool done = false;
    if (done)
        return;
    done = true;
    CLog::setObserver(&quietLog, nullptr);
    CError::logAndDelete(CCreatorRegistry::registerTable(kCoreCreators));
    CError::logAndDelete(CCreatorRegistry::registerTable(kViewsCreators));
    CError::logAndDelete(CCreatorRegistry::registerTable(kUIParamsCreators));
    CError::logAndDelete(CWindowClass::instance().init(CString("Bench Control Array ")));
}

void BM_Refresh(benchmark::State& state)
{
    // Must come before the editor, whose nodes need their tags registered.
    setUp();
    Editor editor;
    CControlArray* array = editor.array(kRefreshed);
    // SkipWithError does not leave the function; it keeps the measuring loop below from running.
    if (!array || array->objectCount() != kRefreshed)
        state.SkipWithError("the array was not built");
    std::vector<std::string> texts;
    // Value 5 becomes "5: Kick (Main)" and value 6 just "6".
    for (int v = 0; v <= 48; ++v)
        texts.push_back(v % 4 == 1 ? std::to_string(v) + ": Kick (Main)" : std::to_string(v));
    // The order of the add calls gives the indexes used below: 0 is the refresh and 1 the plain
    // fetch.
    BatchTimer timer;
    timer.add([&] { CError::logAndDelete(array->updateObjects()); }, 1.0);
    timer.add(
        [&] {
            for (int i = 0; i < kRefreshed; ++i) {
                // The copy is the work being measured, and DoNotOptimize keeps the compiler from
                // removing it. With 48 objects the index runs from 0 to 47 and does not wrap.
                std::string fetched = texts[size_t(i % 49)];
                benchmark::DoNotOptimize(fetched);
            }
        },
        1.0);
    // The library's loop only drives the rounds; the figures in the table are the counters taken
    // from the timer.
    for (auto _ : state)
        timer.round();
    state.counters["refresh_ns"] = timer.median(0);
    state.counters["plain_ns"] = timer.median(1);
    state.counters["ratio"] = timer.medianRatio(0, 1);
}
// The argument is not read by the function; it only shows up in the benchmark's name.
BENCHMARK(BM_Refresh)->Arg(kRefreshed);

// The reference: 32 plain objects with the attributes an object gets, made
// through their life cycle and destroyed.
void makePlainObjects(CObject& parent)
{
    for (int i = 0; i < kGrown; ++i) {
        const std::string index = std::to_string(i);
        const std::string incr = std::to_string(i + 1);
        // The temporary name lasts until the end of the whole call, so its pointer stays valid in
        // buildNode. The last object is "object31", with index 31 and incremented index 32.
        buildNode(parent, "core:object", ("object" + index).c_str(),
                  {{"placement", "inline"},
                   {"width", "24"},
                   {"object-index", index.c_str()},
                   {"object-index-incr", incr.c_str()},
                   {"object-title", "?"},
                   {"object-value", "3"},
                   {"object-value-title", "3"},
                   {"object-value-list", "ui.slots"}});
    }
    // Destroying from the end leaves the positions of the remaining children alone. The loop
    // relies on destroyTree taking the child out of its parent.
    while (parent.childCount() > 0)
        parent.childAt(parent.childCount() - 1)->destroyTree();
}

void BM_GrowShrink(benchmark::State& state)
{
    setUp();
    Editor editor;
    // The array starts empty, and each round grows it and then shrinks it back to 0, so the growth
    // always starts from the same state.
    CControlArray* array = editor.array(0);
    CObject* plainParent = buildNode(*editor.ui, "core:object", "plain-parent", {});
    if (!array || !plainParent)
        state.SkipWithError("the array was not built");
    BatchTimer timer;
    timer.add([&] { CError::logAndDelete(array->changeObjectCount(kGrown)); }, 1.0);
    timer.add(
        [&] {
            CError::logAndDelete(array->changeObjectCount(0));
            // The hidden objects are destroyed through the event bridge, so the messages are
            // pumped inside the timed step; otherwise the destruction would be missing from the
            // shrink figure.
            CWindowSystem::pumpMessages();
        },
        1.0);
    timer.add([&] { makePlainObjects(*plainParent); }, 1.0);
    for (auto _ : state)
        timer.round();
    state.counters["grow_ns"] = timer.median(0);
    state.counters["shrink_ns"] = timer.median(1);
    state.counters["plain_ns"] = timer.median(2);
    // Growth and shrink are each compared with the full life of the plain objects, making and
    // destroying together.
    state.counters["grow_ratio"] = timer.medianRatio(0, 2);
    state.counters["shrink_ratio"] = timer.medianRatio(1, 2);
}
BENCHMARK(BM_GrowShrink)->Arg(kGrown);

} // namespace

// Written out in place of the library's standard main because the run needs its own reporter.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // The second entry of each column must equal a counter name set in the benchmark, such as
    // "refresh_ns".
    reporter.addTable(
        "BM_Refresh", "refresh of 48 objects over the 49-item export list against 48 plain fetches (ns)",
        {{"refresh", "refresh_ns", "%12.0f"}, {"plain", "plain_ns", "%12.0f"}, {"ratio", "ratio", "%12.1f"}});
    reporter.addTable("BM_GrowShrink",
                      "growth and shrink of 32 objects against 32 plain objects made and destroyed (ns)",
                      {{"grow", "grow_ns", "%12.0f"},
                       {"shrink", "shrink_ns", "%12.0f"},
                       {"plain", "plain_ns", "%12.0f"},
                       {"grow/plain", "grow_ratio", "%12.1f"},
                       {"shrink/plain", "shrink_ratio", "%12.1f"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
