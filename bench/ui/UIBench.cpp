// The editor's two doors to the instance under load.
//
// Exchange: one answer of 32 meters and 4 spectra of 1,025 values (36 names,
// 1 to 4 listeners each; the spectra stamped two answers ahead, so a backlog
// waits in the queue), handed to processVizData, against reading the same
// batch with CAudioVizData::read into a plain vector in the same run. The
// closing table gives the ratio and the heap calls per item of both.
//
// Bridge: one write whose echo reaches 32 listeners of "param-change",
// against resolving the bridge's client by path alone and against a cached
// pointer (the share path resolution takes of a write).
//
// UI parameters: the echo of one write fanned out to 32 UI parameters on the
// bridge (an EQ band list) through their owner's update handler, against the
// same write and echo followed by a plain loop calling the same hook 32
// times; and 10,000 held element indices (2,000 changes of 5) sent as runs at
// unhold, against collecting the same changes in a vector, sorting it and
// cutting the runs.
#include "HeapCallCounter.h"
#include "RunTimeReporter.h"

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Audio/InterfaceClient/CAudioInterfaceClientConnector.h"
#include "Audio/Params/AudioCreators.h"
#include "Audio/Params/CAudioParamInfo.h"
#include "Audio/Viz/CAudioVizData.h"
#include "Audio/Viz/CAudioVizDataMeter.h"
#include "Audio/Viz/CAudioVizDataSpectrum.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CNotifyServer.h"
#include "Core/CStdEventBridge.h"
#include "Core/CTarget.h"
#include "UI/CWindowClass.h"
#include "UI/Params/CParamBridgeAudio.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/CUIParamUpdateHandler.h"
#include "UI/Params/CVizExchange.h"
#include "UI/Params/CVizListener.h"
#include "UI/Params/UIParamsCreators.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace zul;

// One answer holds 32 + 4 = 36 items. These figures also stand in the text of the checks and
// tables, so a change here has to reach those too.
constexpr int kMeters = 32;
constexpr int kSpectra = 4;
constexpr int kSpectrumValues = 1025;
constexpr int kItemsPerAnswer = kMeters + kSpectra;
// Distinct batches made ahead. An answer's number modulo this picks its batch, so the batches
// repeat after 256 answers.
constexpr int kAnswers = 256;
constexpr double kFrame = 1.0 / 30;

// Processor time per iteration by benchmark name, filled by the reporter in main. No benchmark
// here sets a unit, so the values are in the library's default, nanoseconds. An iteration is one
// answer just in the two exchange benchmarks; elsewhere it is a write, a lookup or a whole hold
// and unhold.
std::map<std::string, double> g_nsPerAnswer;
// Keyed "read" and "exchange" by report(). The library may call a benchmark several times with
// growing iteration counts, and the last call's figure stays.
std::map<std::string, double> g_heapPerItem;

void quietLog(const CString&, void*) {}

// Adds up the time stamps it is handed, so each delivery touches its item and leaves a result that
// can be kept from the optimizer.
class CCountingListener : public CVizListener {
public:
    void clearVizData() override {}
    void handleVizData(const CString&, CAudioVizData* item) override { sum += item->time; }
    double sum = 0.0;
};

std::string nameOf(int index)
{
    // Index 0 gives modMeter0, 31 gives modMeter31, 32 gives modSpectrum0 and 35 gives
    // modSpectrum3.
    return index < kMeters ? "modMeter" + std::to_string(index) : "modSpectrum" + std::to_string(index - kMeters);
}

// Answer j: the current time j frames, meters due now, spectra two frames
// ahead.
std::vector<uint8_t> answerBytes(int j)
{
    CMemoryWriteBuffer buffer;
    CMemoryWriteBuffer scratch;
    // The order of writes has to match the read loop in BM_ReadIntoVector: the current time, then
    // per name a count, the name and that many records, and a zero count at the end.
    buffer.writeDouble(j * kFrame);
    for (int k = 0; k < kItemsPerAnswer; ++k) {
        buffer.writeInt(1);
        buffer.writeString(CString(nameOf(k).c_str()));
        if (k < kMeters) {
            CAudioVizDataMeter meter;
            // One millisecond before the answer's own time, so the meter is already due when it
            // arrives.
            meter.time = j * kFrame - 0.001;
            meter.channel = k % 2;
            meter.level1 = 0.5;
            meter.writeRecord(buffer, scratch);
        } else {
            CAudioVizDataSpectrum spectrum;
            // For answer 10 the clock says frame 10 and the spectra say frame 12, so they come due
            // two answers later.
            spectrum.time = (j + 2) * kFrame;
            spectrum.allocateValues(kSpectrumValues);
            // A falling ramp from 0 down to -102.4 at index 1024.
            for (int v = 0; v < kSpectrumValues; ++v)
                spectrum.values()[v] = -double(v) / 10;
            spectrum.writeRecord(buffer, scratch);
        }
    }
    // A count of zero in place of the next name's count ends the answer.
    buffer.writeInt(0);
    CDataBlock block;
    buffer.moveTo(block, false);
    // The bytes are copied out because the block ends with this call.
    return std::vector<uint8_t>(block.data(), block.data() + block.size());
}

const std::vector<std::vector<uint8_t>>& answers()
{
    // Built once, at the first call; later calls and both exchange benchmarks share the same
    // bytes.
    static std::vector<std::vector<uint8_t>> made = [] {
        std::vector<std::vector<uint8_t>> all;
        for (int j = 0; j < kAnswers; ++j)
            all.push_back(answerBytes(j));
        return all;
    }();
    return made;
}

void report(benchmark::State& state, const std::string& name, long heapCalls, long answersRun)
{
    // Takes the heap calls summed over a whole run and spreads them over its items: 720 calls in
    // 10 answers of 36 items give 2.0. A run without answers gives 0 instead of a division by
    // zero.
    state.SetItemsProcessed(state.iterations() * kItemsPerAnswer);
    g_heapPerItem[name] = answersRun ? double(heapCalls) / double(answersRun * kItemsPerAnswer) : 0.0;
}

void BM_ReadIntoVector(benchmark::State& state)
{
    std::vector<CAudioVizData*> items;
    // Room for one answer's items is taken before counting starts, and clear() keeps it, so the
    // vector's own growth does not enter the heap figure.
    items.reserve(kItemsPerAnswer);
    long answersRun = 0;
    g_heapCalls = 0;
    for (auto _ : state) {
        // Fetched before the counter is switched on, so making the batches at the first call is
        // not counted as heap calls of the read.
        const std::vector<uint8_t>& bytes = answers()[size_t(answersRun % kAnswers)];
        g_countHeapCalls = true;
        CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
        double now = 0.0;
        reader.readDouble(now);
        CString name;
        // A failed read or a count of zero ends the loop; the zero that answerBytes writes last is
        // the normal way out.
        for (int32_t count = 0; !reader.readInt(count) && count > 0;) {
            reader.readString(name);
            for (int32_t i = 0; i < count; ++i) {
                CAudioVizData* item = nullptr;
                if (!CAudioVizData::read(reader, item) && item)
                    items.push_back(item);
            }
        }
        benchmark::DoNotOptimize(items.data());
        // Releasing the items lies inside both the timed and the counted stretch, so the reference
        // pays for the end of its items as well as their creation.
        for (CAudioVizData* item : items)
            item->release();
        items.clear();
        g_countHeapCalls = false;
        ++answersRun;
    }
    report(state, "read", g_heapCalls, answersRun);
}
BENCHMARK(BM_ReadIntoVector);

void BM_ProcessVizData(benchmark::State& state)
{
    CLog::setObserver(&quietLog, nullptr);
    CVizExchange exchange;
    // Sized once and never grown, since the exchange is given pointers to the elements.
    std::vector<CCountingListener> listeners(4);
    // Name k gets k % 4 + 1 listeners: name 0 has one, name 3 has four, name 4 one again. Over 36
    // names that makes 90 registrations, and listeners[0] is on each name.
    for (int k = 0; k < kItemsPerAnswer; ++k)
        for (int l = 0; l <= k % 4; ++l)
            exchange.addListener(&listeners[size_t(l)], CString(nameOf(k).c_str()), -1, -1, -1);
    long answersRun = 0;
    g_heapCalls = 0;
    for (auto _ : state) {
        // Answer 256 is batch 0 again, so the time falls from frame 255 to frame 0, while the
        // spectra of batches 254 and 255 are stamped for frames 256 and 257. The first pass has
        // nothing to drop, hence the test for more than zero answers.
        if (answersRun % kAnswers == 0 && answersRun > 0) {
            // The clock starts over with the batches: the backlog goes.
            state.PauseTiming();
            exchange.onOnClear();
            state.ResumeTiming();
        }
        const std::vector<uint8_t>& bytes = answers()[size_t(answersRun % kAnswers)];
        g_countHeapCalls = true;
        CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
        // The counter covers just this call and the reader's construction, the same stretch of
        // work the reference counts for its read.
        CError* error = exchange.processVizData(reader);
        g_countHeapCalls = false;
        if (error)
            state.SkipWithError("processVizData failed");
        delete error;
        ++answersRun;
    }
    benchmark::DoNotOptimize(listeners[0].sum);
    // What is still waiting after the last answer, shown as a counter beside the benchmark's time.
    state.counters["queued"] = exchange.queuedCount();
    report(state, "exchange", g_heapCalls, answersRun);
    CLog::setObserver(nullptr, nullptr);
}
BENCHMARK(BM_ProcessVizData);

// ---- the bridge's write and echo

// The audio side reduced to its echo: every value write comes back as the
// applied change, drained at once on the editor's thread.
class CEchoConnector : public CAudioInterfaceClientConnector {
public:
    bool sendClientData(CDataBlock& message) override
    {
        int32_t type = 0;
        std::memcpy(&type, message.data(), 4);
        // Messages of other types are reported as sent and get no echo.
        if (type != 7)
            return true;
        // 7: type, listener, transaction, change; 32: type, listener, change.
        CDataBlock echo(message.data() + 4, message.size() - 4);
        // The copy starts four bytes in, so it begins as listener, transaction, change. Writing 32
        // over the first slot and the listener over the second leaves type, listener, change, with
        // the bytes of the change where they were.
        const int32_t echoType = 32;
        std::memcpy(echo.data(), &echoType, 4);
        std::memcpy(echo.data() + 4, message.data() + 4, 4);
        queueBaseData(echo);
        return true;
    }
};

class CFanOutListener : public CObject {
public:
    static void declareMembers(CClassInfo* info)
    {
        // The base class's members come first; then the name "on-change", which Editor passes to
        // listenObject, is tied to onChange.
        CObject::declareMembers(info);
        ZUL_MESSAGE_ATTRS_HANDLER(info, CFanOutListener, "on-change", onChange);
    }
    CError* onChange(CAttrMap&)
    {
        ++count;
        return nullptr;
    }
    // Compared with the number of writes after the run, to show that no echo was lost or doubled.
    long count = 0;
};

// The owner of the band list's UI parameters: its hook only counts.
class CBenchParamOwner : public CObject, public CUIParamUpdateHandler {
public:
    // Does as little as it can, so the time measured is that of getting here. A run with first 14
    // and count 5 sets lastEnd to 19, one past its last element.
    CError* updateParamState(CUIParam*, int32_t first, int32_t count) override
    {
        ++calls;
        lastEnd = first + count;
        return nullptr;
    }
    long calls = 0;
    int32_t lastEnd = 0;
};

template <class T> T* add(CObject* parent, const char* tag, const char* name)
{
    // Gives null if no child was made or it is not a T. init() is left to the caller, so that
    // attributes can be set before it.
    CObject* child = nullptr;
    delete parent->addChild(child, CString(tag), CString(name), false);
    return dynamic_cast<T*>(child);
}

// A small editor in two trees: the shared one with the value converter, and the root with
// connector, client, bridge and listeners under "ui". The roots are what the destructor takes
// down; the other pointers refer into those trees and must not be used after it.
struct Editor {
    CObject* shared = nullptr;
    CObject* root = nullptr;
    CParamBridgeAudio* bridge = nullptr;
    std::vector<CFanOutListener*> listeners;

    // The UI parameter benchmarks pass 0, so that no plain listener adds its share to the echo.
    explicit Editor(int fanOutListeners = 32)
    {
        // Static, so the pointer handed to registerTable stays valid after the constructor
        // returns.
        static const CCreatorRecord table[] = {
            ZUL_CREATOR("bench:echo-connector", CEchoConnector),
            ZUL_CREATOR("bench:listener", CFanOutListener),
            ZUL_CREATOR("bench:param-owner", CBenchParamOwner),
            ZUL_CREATOR("audio:interface-client", CAudioInterfaceClient),
            ZUL_CREATOR("ui:ui-event-bridge", CStdEventBridge),
            ZUL_CREATOR_TABLE_END,
        };
        // Each benchmark call builds a new Editor, but the creators are registered for the whole
        // process, so this happens once.
        static bool registered = false;
        if (!registered) {
            registered = true;
            delete CCreatorRegistry::registerTable(table);
            delete CCreatorRegistry::registerTable(kAudioCreators);
            delete CCreatorRegistry::registerTable(kUIParamsCreators);
            delete CWindowClass::instance().init(CString("Bench UI "));
        }
        shared = new CObject;
        shared->makeRoot();
        // Set before the bridge exists, because define() names the converter as "shared::real".
        CObject::setSharedRoot(shared);
        add<CObject>(shared, "audio:cvt-real", "real");
        root = new CObject;
        root->makeRoot();
        root->setNotifyServer(new CNotifyServer);
        CObject* ui = add<CObject>(root, "ui:ui-event-bridge", "ui");
        auto* connector = add<CEchoConnector>(ui, "bench:echo-connector", "connector");
        delete connector->init();
        auto* client = add<CAudioInterfaceClient>(ui, "audio:interface-client", "interface-client");
        // The client finds its connector by full name, so the connector has to be in the tree
        // before this and the attribute set before the client's init().
        client->setAttrString(CString("client-connector"), connector->fullName(), true);
        delete client->init();
        bridge = add<CParamBridgeAudio>(ui, "ui:param-bridge", "bridge");
        bridge->setAttrString(CString("interface-client"), CString("ui.interface-client"), false);
        bridge->setAttrString(CString("param"), CString("plugin.gain"), false);
        delete bridge->init();
        delete bridge->createChilds();
        for (int i = 0; i < fanOutListeners; ++i) {
            auto* listener = add<CFanOutListener>(ui, "bench:listener", ("listener" + std::to_string(i)).c_str());
            // Subscribed by the bridge's full name, and before define(), so the listeners are
            // already in place when the bridge gets its definition.
            listener->listenObject(bridge->fullName(), CString("param-change"), CString("on-change"));
            listeners.push_back(listener);
        }
        define();
    }
    // count UI parameters on the bridge, elements 0, 1, ..., under one owner.
    CBenchParamOwner* addUIParams(int count, std::vector<CUIParam*>& params)
    {
        // The owner sits beside the bridge under "ui", and the parameters are its children, which
        // puts its updateParamState behind each of them.
        auto* owner = add<CBenchParamOwner>(bridge->parent(), "bench:param-owner", "owner");
        delete owner->init();
        for (int i = 0; i < count; ++i) {
            auto* param = add<CUIParam>(owner, "ui:ui-param", ("band" + std::to_string(i)).c_str());
            // Bridge and element are set before init(); parameter i stands for element i. The new
            // pointers are appended to params, whose earlier content stays.
            param->setAttrString(CString("bridge"), bridge->fullName(), false);
            param->setAttrInt(CString("element"), i, false);
            delete param->init();
            delete param->createChilds();
            delete param->initChilds();
            params.push_back(param);
        }
        return owner;
    }

    ~Editor()
    {
        // The tree that uses the converter goes before the tree that holds it, and the global
        // shared root is cleared last so that it does not point at a destroyed object.
        root->destroyTree();
        shared->destroyTree();
        CObject::setSharedRoot(nullptr);
    }

    // The definition as the audio side would send it, straight to the bridge.
    void define()
    {
        CAudioParamInfo info;
        info.isDefined = true;
        info.visualName = CString("Gain");
        info.elementSize = 1;
        info.revision = 1;
        info.converterNames.add(CString("shared::real"));
        // The benchmarks write values from 0 to 5.25, inside this range of -10 to 10.
        info.minValues.add(-10.0);
        info.maxValues.add(10.0);
        CMemoryWriteBuffer buffer;
        delete info.save(buffer);
        CDataBlock block;
        delete buffer.moveTo(block, false);
        // Saved and read back, so the bridge takes the definition through its own message handler.
        // The reader works on the block's bytes, so the block has to live until onParamInfo
        // returns.
        CMemoryReader reader(block.data(), block.size());
        bridge->onParamInfo(reader);
    }
};

void BM_WriteEchoTo32Listeners(benchmark::State& state)
{
    CLog::setObserver(&quietLog, nullptr);
    Editor editor;
    // A run marked with an error is passed over by RunTimeReporter, so its time reads as 0 in the
    // closing table.
    if (!editor.bridge->isActive())
        state.SkipWithError("bridge not active");
    CUIParamValue value;
    for (auto _ : state) {
        // Steps through 0.25, 0.5 and so on to 5.25, then back to 0, so each write differs from
        // the one before it. Quarters are exact in binary, so no rounding error builds up.
        value[0] = value[0] > 5.0 ? 0.0 : value[0] + 0.25;
        editor.bridge->setValue(0, 0, value);
    }
    // An exact match: 1,000 writes must leave the last listener at 1,008, so a doubled echo fails
    // as well as a missing one. The 8 stands for calls beyond one per write.
    if (editor.listeners[31]->count != long(state.iterations()) + 8)
        state.SkipWithError("echo missed a listener");
    CLog::setObserver(nullptr, nullptr);
}
BENCHMARK(BM_WriteEchoTo32Listeners);

void BM_ClientByPath(benchmark::State& state)
{
    Editor editor;
    CTarget<CAudioInterfaceClient*> target;
    // Bound once outside the loop, so the clock sees getTarget() alone.
    target.bind(editor.bridge, CString("interface-client"), CString(), nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(target.getTarget());
}
BENCHMARK(BM_ClientByPath);

void BM_ClientCached(benchmark::State& state)
{
    Editor editor;
    CTarget<CAudioInterfaceClient*> target;
    target.bind(editor.bridge, CString("interface-client"), CString(), nullptr);
    CAudioInterfaceClient* cached = target.getTarget();
    for (auto _ : state) {
        // The pair makes the compiler take the pointer as used and memory as changed; without it
        // the loop would be empty. What remains is the floor the path lookup is compared with.
        benchmark::DoNotOptimize(cached);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClientCached);

void BM_EchoTo32UIParams(benchmark::State& state)
{
    CLog::setObserver(&quietLog, nullptr);
    Editor editor(0);
    std::vector<CUIParam*> params;
    CBenchParamOwner* owner = editor.addUIParams(32, params);
    CUIParamValue value;
    // Forgets hook calls made while the parameters were set up, so that the check below counts
    // from the first write.
    owner->calls = 0;
    for (auto _ : state) {
        value[0] = value[0] > 5.0 ? 0.0 : value[0] + 0.25;
        editor.bridge->setValue(0, 0, value);
    }
    // A lower bound, unlike the listeners' exact check: 100 writes need at least 3,200 hook calls,
    // and more are accepted.
    if (owner->calls < 32 * long(state.iterations()))
        state.SkipWithError("a UI parameter missed the echo");
    CLog::setObserver(nullptr, nullptr);
}
BENCHMARK(BM_EchoTo32UIParams);

void BM_EchoThenPlainHookLoop(benchmark::State& state)
{
    CLog::setObserver(&quietLog, nullptr);
    Editor editor(0);
    std::vector<CUIParam*> params;
    CBenchParamOwner* owner = editor.addUIParams(32, params);
    // The parameters stay, unsubscribed: the loop below stands for the fan-out.
    for (CUIParam* param : params)
        param->unlistenObject(editor.bridge->fullName(), CString("param-change"));
    CUIParamValue value;
    for (auto _ : state) {
        value[0] = value[0] > 5.0 ? 0.0 : value[0] + 0.25;
        // The write and its echo still run here, so the ratio of the two benchmarks shows the cost
        // of the fan-out and not that of the bridge.
        editor.bridge->setValue(0, 0, value);
        for (CUIParam* param : params)
            delete owner->updateParamState(param, 0, 1);
    }
    benchmark::DoNotOptimize(owner->calls);
    CLog::setObserver(nullptr, nullptr);
}
BENCHMARK(BM_EchoThenPlainHookLoop);

constexpr int kHeldChanges = 2000;
constexpr int kHeldRun = 5;

// 2,000 changes of 5 elements each, two elements apart, in shuffled order:
// 10,000 indices that unhold as 2,000 runs.
const std::vector<CAttrMap*>& heldChanges()
{
    // Made once and shared by both hold benchmarks, which therefore see the same changes in the
    // same order. The maps are kept until the process ends.
    static std::vector<CAttrMap*> changes = [] {
        std::vector<CAttrMap*> made;
        for (int k = 0; k < kHeldChanges; ++k) {
            auto* attrs = new CAttrMap;
            attrs->findOrInsert("group")->setInt(0);
            // A stride of 7 for runs of 5: change 0 covers 0 to 4, change 1 covers 7 to 11. The
            // gap keeps neighbours from merging, so the number of runs stays 2,000.
            attrs->findOrInsert("element-offset")->setInt(k * (kHeldRun + 2));
            attrs->findOrInsert("element-count")->setInt(kHeldRun);
            made.push_back(attrs);
        }
        // The fixed seed gives the same scattered order each time the program runs, so results can
        // be compared.
        std::shuffle(made.begin(), made.end(), std::mt19937(7));
        return made;
    }();
    return changes;
}

void BM_HoldUnhold10k(benchmark::State& state)
{
    Editor editor(0);
    std::vector<CUIParam*> params;
    CBenchParamOwner* owner = editor.addUIParams(1, params);
    CUIParam* param = params[0];
    const std::vector<CAttrMap*>& changes = heldChanges();
    for (auto _ : state) {
        // One iteration is the whole cycle: hold, 2,000 changes taken in, and the unhold that
        // sends the runs to the owner's hook.
        param->holdUpdates();
        for (CAttrMap* attrs : changes)
            delete param->onParamChange(*attrs);
        delete param->unholdUpdates();
    }
    benchmark::DoNotOptimize(owner->calls);
}
BENCHMARK(BM_HoldUnhold10k);

// Made once at start-up, so the reference loop does not build strings for its lookups.
const CString kGroupName("group");
const CString kOffsetName("element-offset");
const CString kCountName("element-count");
const CString kReplacingName("is-replacing");

int32_t intOf(CAttrMap& attrs, const CString& name)
{
    int32_t value = 0;
    // A name that is absent or not readable as an integer counts as 0; "is-replacing" is not set
    // in heldChanges(), so it takes this way.
    CAttrValue* slot = attrs.findValue(name);
    return slot && slot->readInt(value) ? value : 0;
}

void BM_SortedVector10k(benchmark::State& state)
{
    Editor editor(0);
    std::vector<CUIParam*> params;
    CBenchParamOwner* owner = editor.addUIParams(1, params);
    CUIParam* param = params[0];
    const std::vector<CAttrMap*>& changes = heldChanges();
    std::vector<int32_t> held;
    // Room for all 10,000 indices up front, so the loop times collecting and sorting and not the
    // vector's growth.
    held.reserve(kHeldChanges * kHeldRun);
    for (auto _ : state) {
        held.clear();
        for (CAttrMap* attrs : changes) {
            // The same four reads as the parameter's handler.
            benchmark::DoNotOptimize(intOf(*attrs, kGroupName) + intOf(*attrs, kReplacingName));
            const int32_t first = intOf(*attrs, kOffsetName);
            const int32_t count = intOf(*attrs, kCountName);
            for (int32_t i = 0; i < count; ++i)
                held.push_back(first + i);
        }
        std::sort(held.begin(), held.end());
        // The run cutting below expects strictly rising indices: a repeated index is not its
        // neighbour plus one and would split a run in two.
        held.erase(std::unique(held.begin(), held.end()), held.end());
        for (size_t i = 0; i < held.size();) {
            size_t end = i + 1;
            // With 0, 1, 2, 3, 4, 7 in the vector, end stops at 5 because 7 is not 4 + 1. The hook
            // gets first 0 and count 5, and the next run starts at position 5.
            while (end < held.size() && held[end] == held[end - 1] + 1)
                ++end;
            delete owner->updateParamState(param, held[i], int32_t(end - i));
            i = end;
        }
    }
    benchmark::DoNotOptimize(owner->calls);
}
BENCHMARK(BM_SortedVector10k);

// Keeps each benchmark's processor time per iteration for the closing
// table (the machine may be shared: wall time would count other work).
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The first map, for wall time, is left out; the second takes the processor time.
    RunTimeReporter reporter(nullptr, &g_nsPerAnswer);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Looking up a benchmark that was filtered out or failed adds an entry of 0, which is why each
    // ratio below tests its divisor first.
    const double read = g_nsPerAnswer["BM_ReadIntoVector"];
    const double exchange = g_nsPerAnswer["BM_ProcessVizData"];
    const double write = g_nsPerAnswer["BM_WriteEchoTo32Listeners"];
    const double byPath = g_nsPerAnswer["BM_ClientByPath"];
    const double cached = g_nsPerAnswer["BM_ClientCached"];
    std::printf("\nprocessVizData / read into a vector: %.2f (%.0f ns vs %.0f ns per answer of %d items)\n",
                read > 0 ? exchange / read : 0.0, exchange, read, kItemsPerAnswer);
    std::printf("heap calls per item: processVizData %.3f, read into a vector %.3f\n", g_heapPerItem["exchange"],
                g_heapPerItem["read"]);
    // The share sets one lookup against one whole write: 50 ns of 1,000 ns prints as 5.0%.
    std::printf("write and echo to 32 listeners: %.0f ns; client by path %.0f ns (%.1f%% of the write), "
                "cached %.1f ns\n",
                write, byPath, write > 0 ? 100.0 * byPath / write : 0.0, cached);
    const double fanOut = g_nsPerAnswer["BM_EchoTo32UIParams"];
    const double hookLoop = g_nsPerAnswer["BM_EchoThenPlainHookLoop"];
    const double holdUnhold = g_nsPerAnswer["BM_HoldUnhold10k"];
    const double sortedVector = g_nsPerAnswer["BM_SortedVector10k"];
    std::printf("echo to 32 UI parameters / echo and a plain hook loop: %.2f (%.0f ns vs %.0f ns per write)\n",
                hookLoop > 0 ? fanOut / hookLoop : 0.0, fanOut, hookLoop);
    // Nanoseconds divided by 1,000 give the microseconds printed; the ratio is taken from the
    // undivided times.
    std::printf("hold and unhold of 10,000 indices / sorted vector: %.2f (%.0f us vs %.0f us)\n",
                sortedVector > 0 ? holdUnhold / sortedVector : 0.0, holdUnhold / 1000.0, sortedVector / 1000.0);
    benchmark::Shutdown();
    return 0;
}
