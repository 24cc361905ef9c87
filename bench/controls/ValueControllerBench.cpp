// One scale-mode drag move of the value controller over 32 elements with
// multichange over 8 groups (256 writes a move), without and with the
// update timer (which queues the 32 values instead), against a plain loop
// that reads and writes the same 256 values through the bridge. Contenders
// run in alternating batches; the counters give each one's time per move,
// the ratios to the plain loop and the bridge writes per move.
#include "BatchTimer.h"

#include "Core/CCoreCreators.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CObjectDefinition.h"
#include "Core/CStringList.h"
#include "Core/CTimerClass.h"
#include "Support/UI/CHeadlessRenderer.h"
#include "UI/Controls/Values/CUIParamController.h"
#include "UI/Controls/Values/ValuesCreators.h"
#include "UI/Params/Base/TestBridges.h"
#include "UI/Params/CUIParamUpdateHandler.h"
#include "UI/Params/CValueList.h"
#include "UI/Params/UIParamsCreators.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Views/ViewsCreators.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zul;

// The two sizes multiply to the 256 writes of a move. They set the bridge's value count, the group
// list and the plain loop together, so all contenders keep the same amount of work when they
// change.
constexpr int kElements = 32;
constexpr int kGroups = 8;

// Counts the writes; reads give a value in the middle, so that no value
// reaches an end.
class CCountingBridge : public uiparams_test::CListBridge {
public:
    void getNormalizedValues(int, int, double* out) override { out[0] = 0.5; }
    bool isSingleGroup() override { return false; }
    // Counts the write and drops the value, so neither the drag nor the plain loop pays for
    // storing it. DoNotOptimize keeps the compiler from removing the work that produced the value.
    void setNormalizedValue(int, int, CUIParamValue value) override
    {
        ++writes;
        benchmark::DoNotOptimize(value);
    }
    // Runs on for the life of the bridge and is not reset between batches, so it has to be divided
    // by the moves of the whole run.
    long writes = 0;
};

// Parent of the parameter and its controller: a view that is also an update handler. It adds no
// members of its own.
class CBenchHolder : public CView, public CUIParamUpdateHandler {};

// Both hooks succeed without doing anything, so a timer made from this definition gets no
// attributes and no children.
class CTimerDefinition : public CObjectDefinition {
public:
    CTimerDefinition() : CObjectDefinition(CString("core:timer")) {}
    CError* applyAttributes(CObject&) const override { return nullptr; }
    CError* buildChildren(CObject&) const override { return nullptr; }
};

// The holder's entry is written out because it pairs its own factory with the member registration
// of CView.
const CCreatorRecord kBenchCreators[] = {
    ZUL_CREATOR("test:headless-renderer", CHeadlessRenderer),
    ZUL_CREATOR("test:counting-bridge", CCountingBridge),
    {"test:holder", &createObjectOf<CBenchHolder>, &CView::registerMembers},
    ZUL_CREATOR_TABLE_END,
};

// Takes the log lines and drops them, so that output does not disturb the timing.
void quietLog(const CString&, void*) {}

// Creates the child, sets its attributes and runs init, createChilds and initChilds in that order.
// After the first error the remaining steps are skipped, and the caller gets null.
CObject* build(CObject& parent, const char* tag, const char* name,
               const std::vector<std::pair<const char*, std::string>>& attrs)
{
    CObject* child = nullptr;
    CError* error = parent.addChild(child, CString(tag), CString(name), false);
    for (const auto& [key, value] : attrs)
        if (!error)
            error = child->setAttrString(CString(key), CString(value.c_str()), false);
    if (!error)
        error = child->init();
    if (!error)
        error = child->createChilds();
    if (!error)
        error = child->initChilds();
    CError::logAndDelete(error);
    return error ? nullptr : child;
}

struct Editor {
    CObject* shared = nullptr;
    CObject* root = nullptr;
    CCountingBridge* bridge = nullptr;
    CUIParamController* controller = nullptr;
    CWindowSharedData* data = nullptr;

    // The flag changes nothing but "update-fps", 10 or 0. The two editors are otherwise built
    // alike, so a difference between their times comes from the update timer.
    explicit Editor(bool withTimer)
    {
        shared = new CObject;
        shared->makeRoot();
        shared->setNotifyServer(nullptr);
        CObject::setSharedRoot(shared);
        root = new CObject;
        root->makeRoot();
        root->setNotifyServer(new CNotifyServer);
        CObject* ui = build(*root, "ui:ui-event-bridge", "ui", {});
        CObject* timerTemplate = nullptr;
        // The timer template is set up by hand, not through build: it is added, given its
        // definition and then entered under the name that the controller's "timer-tag" uses. That
        // has to be done before the controller is built. If it cannot be made, controller stays
        // null and the benchmark gives up.
        CError::logAndDelete(ui->addChild(timerTemplate, CString("template"), CString("core:timer"), false));
        if (!timerTemplate)
            return;
        timerTemplate->setDefinition(new CTimerDefinition);
        ui->addTemplate(CString("core:timer"), timerTemplate);
        data = dynamic_cast<CWindowSharedData*>(build(*ui, "ui:window-shared-data", "window-shared-data", {}));
        auto* renderer = dynamic_cast<CHeadlessRenderer*>(build(*ui, "test:headless-renderer", "window", {}));
        data->registerRenderer(renderer->fullName());
        build(*ui, "ui:global-settings", "global-settings", {});
        build(*ui, "ui:dynamic-palette", "palette", {});
        bridge = dynamic_cast<CCountingBridge*>(build(*ui, "test:counting-bridge", "bridge", {}));
        // The length is what matters here, one entry for each element. The zeros are not what a
        // read returns, as reads are overridden to give 0.5.
        bridge->values.assign(kElements, 0.0);
        auto* groups = dynamic_cast<CValueList*>(build(*ui, "ui:value-list-manual", "groups", {}));
        CStringList items;
        // Groups are numbered from 1, and each item has its name and its value around a semicolon,
        // so the third one reads "Group 3;3".
        for (int g = 1; g <= kGroups; ++g)
            items.add(CString(("Group " + std::to_string(g) + ";" + std::to_string(g)).c_str()));
        CError::logAndDelete(groups->setItems(items));
        CObject* view = build(*ui, "ui:view", "root",
                              {{"is-root-view", "1"}, {"window", "ui.window"}, {"width", "100"}, {"height", "100"}});
        renderer->setRootView(dynamic_cast<CView*>(view));
        CObject* holder = build(*view, "test:holder", "holder", {});
        // Built ahead of the controller, which refers to it as "^ui-param".
        build(*holder, "ui:ui-param", "ui-param", {{"bridge", "ui.bridge"}});
        controller = dynamic_cast<CUIParamController*>(build(*holder, "ui:ui-param-controller", "ui-param-controller",
                                                             {{"ui-param", "^ui-param"},
                                                              {"active-audio-groups", "ui.groups"},
                                                              {"timer-tag", "core:timer"},
                                                              {"update-fps", withTimer ? "10" : "0"}}));
        controller->setMultichange(true);
        // The gesture is opened once here and stays open until the destructor, so a timed move
        // contains the drag step alone. Multichange is switched on before it starts.
        controller->beginGesture(CUIParamController::kModeScale, -1, -1, nullptr);
    }
    ~Editor()
    {
        // The open gesture is closed while the controller still exists, since it goes away with
        // the root tree in the next step.
        if (controller)
            controller->endGesture();
        root->destroyTree();
        // Window messages that are still waiting are handled after the window tree is gone and
        // before the shared tree follows.
        CWindowSystem::pumpMessages();
        shared->destroyTree();
    }
    // The pointer one pixel further, then the move.
    void move(int step)
    {
        CWindowSharedData::PointerRecord& pointer = data->pointer();
        // The position runs from 0 to 19 and then starts again, so step 19 gives 19 and step 20
        // gives 0. However long the run lasts, the drag stays within 20 pixels.
        pointer.y = pointer.dragY = double(step % 20);
        controller->dragMove(false, false, false);
    }
};

// The benchmark function can be entered several times in one process, while the log observer, the
// creator tables and the timer class are set up once.
void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    CLog::setObserver(&quietLog, nullptr);
    for (const CCreatorRecord* table : {kCoreCreators, kViewsCreators, kUIParamsCreators, kValuesCreators,
                                        static_cast<const CCreatorRecord*>(kBenchCreators)})
        CError::logAndDelete(CCreatorRegistry::registerTable(table));
    delete CTimerClass::instance().init(CString("Bench Values "));
}

void BM_ScaleDragMove(benchmark::State& state)
{
    setUp();
    Editor direct(false);
    if (!direct.controller) {
        state.SkipWithError("the editor was not built");
        return;
    }
    Editor queued(true);
    CCountingBridge plain;
    CCountingBridge* plainBridge = &plain;
    // Shared by both drag contenders and carried on from batch to batch, so the pointer moves on
    // at every call and no move repeats the position of the one before.
    int step = 0;
    // Counts the moves of the direct editor only. It also serves as the divisor for the queued
    // editor, whose batches have the same number of moves.
    long directMoves = 0;
    BatchTimer timer;
    constexpr int kMoves = 50;
    // The order of the add calls fixes the numbers used with median and medianRatio below: 0 is
    // direct, 1 is with the timer, 2 is the plain loop. A contender put in between would shift
    // them. The last argument is the number of moves in a batch.
    timer.add(
        [&] {
            for (int i = 0; i < kMoves; ++i)
                direct.move(++step);
            directMoves += kMoves;
        },
        kMoves);
    timer.add(
        [&] {
            for (int i = 0; i < kMoves; ++i)
                queued.move(++step);
        },
        kMoves);
    timer.add(
        [&] {
            for (int i = 0; i < kMoves; ++i)
                for (int e = 0; e < kElements; ++e)
                    for (int g = 0; g < kGroups; ++g) {
                        // One read and one write for each element and group, 32 * 8 = 256 of each
                        // per move. The value written goes through 0.5, 0.501 and 0.502, so it
                        // differs from one move to the next.
                        CUIParamValue value;
                        plainBridge->getNormalizedValues(g, e, value.components);
                        value[0] = 0.5 + 0.001 * (i % 3);
                        plainBridge->setNormalizedValue(g, e, value);
                    }
        },
        kMoves);
    for (auto _ : state)
        timer.round();
    state.counters["direct_ns"] = timer.median(0);
    state.counters["timer_ns"] = timer.median(1);
    state.counters["plain_ns"] = timer.median(2);
    // Both ratios are taken against contender 2, so a value of 1 means as fast as the plain loop.
    state.counters["direct_ratio"] = timer.medianRatio(0, 2);
    state.counters["timer_ratio"] = timer.medianRatio(1, 2);
    // Should come to 256 when each element is written in all groups on every move. A lower number
    // means that the controller left writes out and that its time does not compare with the plain
    // loop.
    state.counters["writes_per_move"] = directMoves ? double(direct.bridge->writes) / double(directMoves) : 0.0;
    state.counters["queued_writes_per_move"] = double(queued.bridge->writes) / double(directMoves ? directMoves : 1);
}
BENCHMARK(BM_ScaleDragMove);

} // namespace
