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
#include "UI/Params/CVizExchange.h"
#include "UI/Params/CVizListener.h"
#include "UI/Params/UIParamsCreators.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Heap calls of the whole process while counting is on, through glibc's own
// entry points.
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);
extern "C" void __libc_free(void* block);

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_heapCalls{0};
void countHeapCall()
{
    if (g_counting.load(std::memory_order_relaxed))
        g_heapCalls.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

extern "C" void* malloc(size_t size)
{
    countHeapCall();
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size)
{
    countHeapCall();
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size)
{
    countHeapCall();
    return __libc_realloc(block, size);
}
extern "C" void free(void* block)
{
    __libc_free(block);
}

namespace {

using namespace zul;

constexpr int kMeters = 32;
constexpr int kSpectra = 4;
constexpr int kSpectrumValues = 1025;
constexpr int kItemsPerAnswer = kMeters + kSpectra;
constexpr int kAnswers = 256;
constexpr double kFrame = 1.0 / 30;

std::map<std::string, double> g_nsPerAnswer;
std::map<std::string, double> g_heapPerItem;

void quietLog(const CString&, void*) {}

class CCountingListener : public CVizListener {
public:
    void clearVizData() override {}
    void handleVizData(const CString&, CAudioVizData* item) override { sum += item->time; }
    double sum = 0.0;
};

std::string nameOf(int index)
{
    return index < kMeters ? "modMeter" + std::to_string(index) : "modSpectrum" + std::to_string(index - kMeters);
}

// Answer j: the current time j frames, meters due now, spectra two frames
// ahead.
std::vector<uint8_t> answerBytes(int j)
{
    CMemoryWriteBuffer buffer;
    CMemoryWriteBuffer scratch;
    buffer.writeDouble(j * kFrame);
    for (int k = 0; k < kItemsPerAnswer; ++k) {
        buffer.writeInt(1);
        buffer.writeString(CString(nameOf(k).c_str()));
        if (k < kMeters) {
            CAudioVizDataMeter meter;
            meter.time = j * kFrame - 0.001;
            meter.channel = k % 2;
            meter.level1 = 0.5;
            meter.writeRecord(buffer, scratch);
        } else {
            CAudioVizDataSpectrum spectrum;
            spectrum.time = (j + 2) * kFrame;
            spectrum.allocateValues(kSpectrumValues);
            for (int v = 0; v < kSpectrumValues; ++v)
                spectrum.values()[v] = -double(v) / 10;
            spectrum.writeRecord(buffer, scratch);
        }
    }
    buffer.writeInt(0);
    CDataBlock block;
    buffer.moveTo(block, false);
    return std::vector<uint8_t>(block.data(), block.data() + block.size());
}

const std::vector<std::vector<uint8_t>>& answers()
{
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
    state.SetItemsProcessed(state.iterations() * kItemsPerAnswer);
    g_heapPerItem[name] = answersRun ? double(heapCalls) / double(answersRun * kItemsPerAnswer) : 0.0;
}

void BM_ReadIntoVector(benchmark::State& state)
{
    std::vector<CAudioVizData*> items;
    items.reserve(kItemsPerAnswer);
    long answersRun = 0;
    g_heapCalls = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& bytes = answers()[size_t(answersRun % kAnswers)];
        g_counting = true;
        CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
        double now = 0.0;
        reader.readDouble(now);
        CString name;
        for (int32_t count = 0; !reader.readInt(count) && count > 0;) {
            reader.readString(name);
            for (int32_t i = 0; i < count; ++i) {
                CAudioVizData* item = nullptr;
                if (!CAudioVizData::read(reader, item) && item)
                    items.push_back(item);
            }
        }
        benchmark::DoNotOptimize(items.data());
        for (CAudioVizData* item : items)
            item->release();
        items.clear();
        g_counting = false;
        ++answersRun;
    }
    report(state, "read", g_heapCalls, answersRun);
}
BENCHMARK(BM_ReadIntoVector);

void BM_ProcessVizData(benchmark::State& state)
{
    CLog::setObserver(&quietLog, nullptr);
    CVizExchange exchange;
    std::vector<CCountingListener> listeners(4);
    for (int k = 0; k < kItemsPerAnswer; ++k)
        for (int l = 0; l <= k % 4; ++l)
            exchange.addListener(&listeners[size_t(l)], CString(nameOf(k).c_str()), -1, -1, -1);
    long answersRun = 0;
    g_heapCalls = 0;
    for (auto _ : state) {
        if (answersRun % kAnswers == 0 && answersRun > 0) {
            // The clock starts over with the batches: the backlog goes.
            state.PauseTiming();
            exchange.onOnClear();
            state.ResumeTiming();
        }
        const std::vector<uint8_t>& bytes = answers()[size_t(answersRun % kAnswers)];
        g_counting = true;
        CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
        CError* error = exchange.processVizData(reader);
        g_counting = false;
        if (error)
            state.SkipWithError("processVizData failed");
        delete error;
        ++answersRun;
    }
    benchmark::DoNotOptimize(listeners[0].sum);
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
        if (type != 7)
            return true;
        // 7: type, listener, transaction, change; 32: type, listener, change.
        CDataBlock echo(message.data() + 4, message.size() - 4);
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
        CObject::declareMembers(info);
        ZUL_MESSAGE_ATTRS_HANDLER(info, CFanOutListener, "on-change", onChange);
    }
    CError* onChange(CAttrMap&)
    {
        ++count;
        return nullptr;
    }
    long count = 0;
};

template <class T> T* add(CObject* parent, const char* tag, const char* name)
{
    CObject* child = nullptr;
    delete parent->addChild(child, CString(tag), CString(name), false);
    return dynamic_cast<T*>(child);
}

struct Editor {
    CObject* shared = nullptr;
    CObject* root = nullptr;
    CParamBridgeAudio* bridge = nullptr;
    std::vector<CFanOutListener*> listeners;

    Editor()
    {
        static const CCreatorRecord table[] = {
            ZUL_CREATOR("bench:echo-connector", CEchoConnector),
            ZUL_CREATOR("bench:listener", CFanOutListener),
            ZUL_CREATOR("audio:interface-client", CAudioInterfaceClient),
            ZUL_CREATOR("ui:ui-event-bridge", CStdEventBridge),
            ZUL_CREATOR_TABLE_END,
        };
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
        CObject::setSharedRoot(shared);
        add<CObject>(shared, "audio:cvt-real", "real");
        root = new CObject;
        root->makeRoot();
        root->setNotifyServer(new CNotifyServer);
        CObject* ui = add<CObject>(root, "ui:ui-event-bridge", "ui");
        auto* connector = add<CEchoConnector>(ui, "bench:echo-connector", "connector");
        delete connector->init();
        auto* client = add<CAudioInterfaceClient>(ui, "audio:interface-client", "interface-client");
        client->setAttrString(CString("client-connector"), connector->fullName(), true);
        delete client->init();
        bridge = add<CParamBridgeAudio>(ui, "ui:param-bridge", "bridge");
        bridge->setAttrString(CString("interface-client"), CString("ui.interface-client"), false);
        bridge->setAttrString(CString("param"), CString("plugin.gain"), false);
        delete bridge->init();
        delete bridge->createChilds();
        for (int i = 0; i < 32; ++i) {
            auto* listener = add<CFanOutListener>(ui, "bench:listener", ("listener" + std::to_string(i)).c_str());
            listener->listenObject(bridge->fullName(), CString("param-change"), CString("on-change"));
            listeners.push_back(listener);
        }
        define();
    }
    ~Editor()
    {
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
        info.minValues.add(-10.0);
        info.maxValues.add(10.0);
        CMemoryWriteBuffer buffer;
        delete info.save(buffer);
        CDataBlock block;
        delete buffer.moveTo(block, false);
        CMemoryReader reader(block.data(), block.size());
        bridge->onParamInfo(reader);
    }
};

void BM_WriteEchoTo32Listeners(benchmark::State& state)
{
    CLog::setObserver(&quietLog, nullptr);
    Editor editor;
    if (!editor.bridge->isActive())
        state.SkipWithError("bridge not active");
    CUIParamValue value;
    for (auto _ : state) {
        value[0] = value[0] > 5.0 ? 0.0 : value[0] + 0.25;
        editor.bridge->setValue(0, 0, value);
    }
    if (editor.listeners[31]->count != long(state.iterations()) + 8)
        state.SkipWithError("echo missed a listener");
    CLog::setObserver(nullptr, nullptr);
}
BENCHMARK(BM_WriteEchoTo32Listeners);

void BM_ClientByPath(benchmark::State& state)
{
    Editor editor;
    CTarget<CAudioInterfaceClient*> target;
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
        benchmark::DoNotOptimize(cached);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ClientCached);

// Keeps each benchmark's processor time per iteration for the closing
// table (the machine may be shared: wall time would count other work).
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred)
                g_nsPerAnswer[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double read = g_nsPerAnswer["BM_ReadIntoVector"];
    const double exchange = g_nsPerAnswer["BM_ProcessVizData"];
    const double write = g_nsPerAnswer["BM_WriteEchoTo32Listeners"];
    const double byPath = g_nsPerAnswer["BM_ClientByPath"];
    const double cached = g_nsPerAnswer["BM_ClientCached"];
    std::printf("\nprocessVizData / read into a vector: %.2f (%.0f ns vs %.0f ns per answer of %d items)\n",
                read > 0 ? exchange / read : 0.0, exchange, read, kItemsPerAnswer);
    std::printf("heap calls per item: processVizData %.3f, read into a vector %.3f\n", g_heapPerItem["exchange"],
                g_heapPerItem["read"]);
    std::printf("write and echo to 32 listeners: %.0f ns; client by path %.0f ns (%.1f%% of the write), "
                "cached %.1f ns\n",
                write, byPath, write > 0 ? 100.0 * byPath / write : 0.0, cached);
    benchmark::Shutdown();
    return 0;
}
