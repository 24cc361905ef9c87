// The equalizer's band structure as a graph: an input router, a grouped
// stack of switches (24 per group) and an output router, inside one
// composite, for 2, 8 and 16 channels in 1, 4 and 8 groups. The switches'
// items are bands of three kinds ("band"): 0 a bench gain process, 1 a bench
// biquad process (one section per channel), 2 the gain module in its
// terminal process. A block of 512 frames is timed with no events and with a
// gain event for every group every 1, 16 and 64 samples, next to the same
// band kernels run alone (one job per band and channel on the whole block)
// in the same iteration: over_kernels is the ratio.
//
// The rebuilds, on gain-module bands: 0 a bypass toggle of the band stack, 1
// the band count 1 to 24 and back, 2 every band's type switched to biquad
// and back. Both directions are timed; the reference is the steady block of
// the full graph in the same iteration.
//
// A port carries 16 channel indices, so 16 channels is the widest one
// router can serve.

#include "Audio/Kernels/CTRVEKBiquadKernels.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Modules/ModuleCreators.h"
#include "Audio/Params/AudioCreators.h"
#include "Audio/Params/CAudioEnv.h"
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamInfo.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Params/CAudioParamValueRow.h"
#include "Audio/Processes/CAudioProcessBase.h"
#include "Audio/Processes/CAudioProcessChunkQueue.h"
#include "Audio/Processes/CAudioProcessChunkRing.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"
#include "Audio/Processes/CAudioProcessLink.h"
#include "Audio/Processes/CAudioProcessParamRef.h"
#include "Audio/Processes/CAudioProcessPort.h"
#include "Audio/Processes/ProcessCreators.h"
#include "Core/CCoreCreators.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"

#include "BenchGraph.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace zul;
using zul::bench::Drain;
using zul::bench::runGain;

namespace {

constexpr int32_t kBlock = 512;
constexpr int32_t kBands = 24;
constexpr double kRate = 44100.0;
// Not 1, which the gain module passes through without a job.
constexpr double kGain = 1.001;

using Clock = std::chrono::steady_clock;

double secondsOf(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// A peaking section, as a band of the equalizer would run it.
const CTRVEKBiquadCoefficients kPeak{1.02, -1.9, 0.91, -1.9, 0.93};

// A band: its main port's channels into new buffers, by a gain read from
// allocation 0 (the band's element of the gains), or through a biquad per
// channel (bound to the gains as well, so that their events cut its steps
// too; its coefficients stay as they are).
class BenchBand : public CAudioProcessBase {
public:
    explicit BenchBand(bool biquad) : m_biquad(biquad) { ++liveCount; }
    ~BenchBand() override
    {
        --liveCount;
        if (CTRVEKContext* ctx = context())
            for (int32_t state : m_states)
                ctx->releaseSlot(state);
    }
    void bindParams() override { bindParamByIndex(0, &m_gainView, &m_gainFlags); }
    void prepare() override
    {
        if (!inputChanged())
            return;
        setOutputSampleRate(inputSampleRate());
        clearOutputChannels();
        const CAudioProcessPort* port = mainPort();
        for (int32_t k = 0; k < port->channelCount; ++k)
            CError::logAndDelete(
                addOutputChannel(port->channels[k].channelId, port->channels[k].channelTag, maxInputLatency()));
        openOutputQueues();
        CTRVEKContext& ctx = *context();
        while (m_biquad && int32_t(m_states.size()) < port->channelCount) {
            const int32_t state = ctx.allocSlot(sizeof(CTRVEKBiquadState));
            const int32_t coefficients = ctx.allocSlot(sizeof(CTRVEKBiquadCoefficients));
            *static_cast<CTRVEKBiquadCoefficients*>(ctx.slotData(coefficients)) = kPeak;
            ctx.runKernel2(CTRVEKBiquadKernels::fltbiqi, 0, inputSampleRate(), state, coefficients);
            ctx.releaseSlot(coefficients);
            m_states.push_back(state);
        }
    }
    void processBlock() override
    {
        CTRVEKContext& ctx = *context();
        while (prepareInputs()) {
            const int32_t n = stepCount();
            const CAudioProcessPort* port = mainPort();
            const double gain = m_gainView ? getBoundParamValue(*m_gainView, 1.0) : 1.0;
            for (int32_t k = 0; k < port->channelCount; ++k) {
                const int32_t out = ctx.allocSlot(n * 8);
                const int32_t in = port->currentChunks[k]->handle;
                if (m_biquad && k < int32_t(m_states.size()))
                    ctx.runKernel3(CTRVEKBiquadKernels::fltbiqcommon, n, 0.0, out, m_states[size_t(k)], in);
                else
                    runGain(ctx, out, in, n, gain);
                emitChunk(port->currentChunks[k]->channelId, out, n);
                ctx.releaseSlot(out);
            }
            samples += n;
            advanceTime(n);
            if (consumeInputs())
                return;
        }
    }

    static int32_t liveCount;
    int64_t samples = 0;

private:
    bool m_biquad;
    const CAudioProcessParamRef* m_gainView = nullptr;
    uint32_t m_gainFlags = 0;
    std::vector<int32_t> m_states;
};

int32_t BenchBand::liveCount = 0;

class BenchBandDef : public CAudioProcessDefBase {
public:
    CError* init() override
    {
        if (CError* error = CAudioProcessDefBase::init())
            return error;
        m_biquad = getAttrBool("biquad", false);
        return nullptr;
    }
    CAudioProcessBase* newProcess() override { return new BenchBand(m_biquad); }

private:
    bool m_biquad = false;
};

const CCreatorRecord kBenchCreators[] = {
    ZUL_CREATOR("bench:band", BenchBandDef),
    ZUL_CREATOR_TABLE_END,
};

void registerClasses()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    for (const CCreatorRecord* table :
         {kCoreCreators, kAudioCreators, kProcessCreators, kModuleCreators, kBenchCreators})
        CError::logAndDelete(CCreatorRegistry::registerTable(table));
}

void discardLine(const CString&, void*) {}

// A described object, built as the tree builder builds one.
struct Node {
    std::string tag;
    std::string name;
    std::vector<std::pair<std::string, std::string>> attrs;
    std::vector<Node> children;
};

CObject* build(CObject& parent, const Node& node)
{
    CObject* child = nullptr;
    CError::logAndDelete(parent.addChild(child, CString(node.tag.c_str()), CString(node.name.c_str()), false));
    if (!child)
        return nullptr;
    for (const auto& [name, value] : node.attrs)
        CError::logAndDelete(child->setAttrString(CString(name.c_str()), CString(value.c_str()), false));
    CError::logAndDelete(child->init());
    CError::logAndDelete(child->createChilds());
    for (const Node& grandchild : node.children)
        build(*child, grandchild);
    CError::logAndDelete(child->initChilds());
    child->setState(CObject::kComplete);
    return child;
}

Node paramAlloc(const std::string& name, int index)
{
    return Node{"audio:param-alloc", "alloc-" + name, {{"param-name", name}, {"index", std::to_string(index)}}, {}};
}

Node remap(const std::string& name, const std::string& target)
{
    return Node{"audio:param-remap", "remap-" + name, {{"orig", name}, {"new", target}}, {}};
}

Node router(const char* name, bool isOutput, const char* routing)
{
    return Node{"audio:modRouter",
                name,
                {{"is-output", isOutput ? "true" : "false"},
                 {"use-all-param-groups", "true"},
                 {"use-all-param-elements", "true"}},
                {paramAlloc("routing", 0), paramAlloc("grouping", 1), remap("routing", routing),
                 remap("grouping", "/plugin.grouping")}};
}

// The equalizer: routers around a grouped stack of switch-selected bands,
// the stack bypassed while /plugin.bypass is 1.
Node equalizer()
{
    Node bands{"audio:modProcessSwitch",
               "bands",
               {{"is-stacked", "true"},
                {"is-grouped", "true"},
                {"stack-param", "/plugin.count"},
                {"def-child-name", "mod"},
                {"def-index", "0"},
                {"process-list", "0:.modGain;1:.modBiquad;2:.modModule"},
                {"bypass-state-id", "1"}},
               {paramAlloc("index", 0), remap("index", "/plugin.type"),
                Node{"bench:band",
                     "modGain",
                     {{"is-prototype", "true"}},
                     {paramAlloc("gain", 0), remap("gain", "/plugin.gains")}},
                Node{"bench:band",
                     "modBiquad",
                     {{"is-prototype", "true"}, {"biquad", "true"}},
                     {paramAlloc("gain", 0), remap("gain", "/plugin.gains")}},
                Node{"audio:modGain",
                     "modModule",
                     {{"is-prototype", "true"}, {"xfade-length", "0.015"}},
                     {paramAlloc("gain", 0), remap("gain", "/plugin.gains")}}}};
    return Node{"audio:process-def",
                "eq",
                {},
                {router("in", false, "/plugin.in-routing"), bands, router("out", true, "/plugin.out-routing"),
                 Node{"audio:process-bypass-state", "off", {{"id", "1"}, {"param", "/plugin.bypass"}}, {}}}};
}

class EqGraph {
public:
    EqGraph(int32_t channels, int32_t groups, int32_t bandKind) : m_channels(channels), m_groups(groups)
    {
        registerClasses();
        CLog::setObserver(discardLine, nullptr);
        m_shared = new CObject;
        m_shared->makeRoot();
        m_shared->setNotifyServer(nullptr);
        CObject::setSharedRoot(m_shared);
        m_root = new CObject;
        m_root->makeRoot();
        m_root->setNotifyServer(new CNotifyServer);
        CObject* audio = build(*m_shared, Node{"core:object", "audio", {}, {}});
        m_def = dynamic_cast<CAudioProcessDefBase*>(build(*audio, equalizer()));
        CObject* plugin =
            build(*m_root, Node{"core:object",
                                "plugin",
                                {},
                                {{"audio:audio-env", "audio-env", {{"viz-fps", "30"}}, {}},
                                 {"audio:param-collector", "param-collector", {{"env", "^audio-env"}}, {}}}});
        m_collector = dynamic_cast<CAudioParamCollector*>(plugin->findChild(CString("param-collector")));
        m_environment = CAudioProcessEnvironment{dynamic_cast<CAudioEnv*>(plugin->findChild(CString("audio-env"))),
                                                 &m_ctx, m_collector};
        defineParams(bandKind);
        CError::logAndDelete(m_def->createProcess(&m_eq, m_path, &m_environment, 0.0, 0, 0, false, false, false));
        m_drain = new Drain(m_ctx);
        CError::logAndDelete(m_eq->connect(m_drain, 0, 0));
        m_input = m_eq->addExternalInput(0, 0, 0.0);
        std::vector<CAudioProcessChannel> heads(static_cast<size_t>(channels));
        std::vector<const CAudioProcessChunkHead*> pointers;
        for (int32_t c = 0; c < channels; ++c) {
            heads[size_t(c)].clear();
            heads[size_t(c)].channelId = c;
            pointers.push_back(&heads[size_t(c)]);
        }
        m_queue = CAudioProcessLink::openQueue(*m_input, kRate, pointers.data(), channels);
        m_source = m_ctx.allocSlot(kBlock * 8);
        for (int32_t i = 0; i < kBlock; ++i)
            m_ctx.slotSamples(m_source)[i] = (i % 17) * 0.01;
        for (int i = 0; i < 4; ++i)
            runBlock();
    }
    ~EqGraph()
    {
        m_eq->disconnectAll();
        delete m_eq;
        delete m_drain;
        m_ctx.releaseSlot(m_source);
        m_root->destroyTree();
        m_shared->destroyTree();
        CLog::setObserver(nullptr, nullptr);
    }

    // Every group's value rows: one element per entry.
    void define(const char* name, const std::vector<double>& row, bool perGroup)
    {
        CAudioParamInfo info;
        info.name = CString("bench");
        info.elementSize = 1;
        info.minValues.add(-1e9);
        info.maxValues.add(1e9);
        for (int32_t g = 0; g < (perGroup ? m_groups : 1); ++g)
            info.defaultGroups.add(new CAudioParamValueRow(row.data(), int(row.size())));
        param(name)->define(info, nullptr, nullptr);
        m_collector->dispatchEvents(m_eq ? m_eq->processTime() : 0.0);
    }
    void defineParams(int32_t bandKind)
    {
        std::vector<double> in, grouping, out;
        for (int32_t c = 0; c < m_channels; ++c) {
            in.push_back(c + 1);
            out.push_back(c + 1);
            grouping.push_back(c * m_groups / m_channels);
        }
        define("plugin.in-routing", in, false);
        define("plugin.out-routing", out, false);
        define("plugin.grouping", grouping, false);
        define("plugin.count", {double(kBands)}, true);
        define("plugin.gains", std::vector<double>(kBands, kGain), true);
        define("plugin.type", std::vector<double>(kBands, double(bandKind)), true);
        define("plugin.bypass", {0.0}, false);
    }
    CAudioParam* param(const char* name) { return m_collector->getParam(CString(name)); }

    // Group g of the parameter becomes values from time on, for every group.
    void setAll(const char* name, const std::vector<double>& values, double time)
    {
        CAudioParam* p = param(name);
        const int32_t groups = p->info().defaultGroups.count();
        for (int32_t g = 0; g < groups; ++g) {
            CAudioParamValueChange change;
            change.group = g;
            change.first = 0;
            change.count = int32_t(values.size());
            change.replace = true;
            change.elementSize = 1;
            change.revision = p->info().revision;
            change.values = values.data();
            p->applyChange(change, nullptr, nullptr);
        }
        m_collector->dispatchEvents(time);
    }

    // Gain events for every group, every spacing samples of the next block.
    void queueGainEvents(int32_t spacing)
    {
        const double start = m_eq->processTime();
        for (int32_t e = 0; e < kBlock / spacing; ++e)
            setAll("plugin.gains", std::vector<double>(kBands, kGain + 1e-6 * (m_tick++ % 7)),
                   start + double(e * spacing) / kRate);
    }

    void runBlock()
    {
        for (int32_t c = 0; c < m_channels; ++c) {
            m_ctx.addRef(m_source);
            m_queue->ringAt(c)->push(m_ctx, m_source, kBlock);
        }
        m_eq->processBlock();
        m_drain->processBlock();
    }

    // The bands' kernel work alone: per group, band and channel one job on the block.
    void runKernelsAlone(int32_t bandKind)
    {
        if (bandKind == 1 && m_states.empty())
            for (int32_t c = 0; c < m_channels * kBands; ++c) {
                const int32_t state = m_ctx.allocSlot(sizeof(CTRVEKBiquadState));
                const int32_t coefficients = m_ctx.allocSlot(sizeof(CTRVEKBiquadCoefficients));
                *static_cast<CTRVEKBiquadCoefficients*>(m_ctx.slotData(coefficients)) = kPeak;
                m_ctx.runKernel2(CTRVEKBiquadKernels::fltbiqi, 0, kRate, state, coefficients);
                m_ctx.releaseSlot(coefficients);
                m_states.push_back(state);
            }
        for (int32_t c = 0; c < m_channels; ++c) {
            int32_t previous = m_source;
            m_ctx.addRef(previous);
            for (int32_t b = 0; b < kBands; ++b) {
                const int32_t out = m_ctx.allocSlot(kBlock * 8);
                if (bandKind == 1)
                    m_ctx.runKernel3(CTRVEKBiquadKernels::fltbiqcommon, kBlock, 0.0, out,
                                     m_states[size_t(c * kBands + b)], previous);
                else
                    runGain(m_ctx, out, previous, kBlock, kGain);
                m_ctx.releaseSlot(previous);
                previous = out;
            }
            m_ctx.releaseSlot(previous);
        }
    }
    void releaseStates()
    {
        for (int32_t state : m_states)
            m_ctx.releaseSlot(state);
        m_states.clear();
    }

    CAudioProcessBase* eq() const { return m_eq; }

private:
    int32_t m_channels, m_groups;
    CTRVEKContext m_ctx;
    CObject* m_shared = nullptr;
    CObject* m_root = nullptr;
    CAudioProcessDefBase* m_def = nullptr;
    CAudioParamCollector* m_collector = nullptr;
    CAudioProcessEnvironment m_environment{};
    const CString m_path{"plugin.eq"};
    CAudioProcessBase* m_eq = nullptr;
    Drain* m_drain = nullptr;
    CAudioProcessQueueList* m_input = nullptr;
    CAudioProcessChunkQueue* m_queue = nullptr;
    int32_t m_source = 0;
    int64_t m_tick = 0;
    std::vector<int32_t> m_states;
};

void EqBlock(benchmark::State& state)
{
    const int32_t channels = int32_t(state.range(0));
    const int32_t groups = int32_t(state.range(1));
    const int32_t kind = int32_t(state.range(2));
    const int32_t spacing = int32_t(state.range(3));
    EqGraph graph(channels, groups, kind);
    double graphSeconds = 0, kernelSeconds = 0;
    for (auto _ : state) {
        if (spacing > 0)
            graph.queueGainEvents(spacing);
        const Clock::time_point t0 = Clock::now();
        graph.runBlock();
        const Clock::time_point t1 = Clock::now();
        graph.runKernelsAlone(kind);
        const Clock::time_point t2 = Clock::now();
        graphSeconds += secondsOf(t0, t1);
        kernelSeconds += secondsOf(t1, t2);
        state.SetIterationTime(secondsOf(t0, t1));
    }
    graph.releaseStates();
    const double blocks = double(state.iterations());
    state.counters["bands"] = BenchBand::liveCount;
    state.counters["block_us"] = graphSeconds / blocks * 1e6;
    state.counters["kernels_us"] = kernelSeconds / blocks * 1e6;
    state.counters["over_kernels"] = graphSeconds / kernelSeconds;
}

void EqRebuild(benchmark::State& state)
{
    const int32_t channels = int32_t(state.range(0));
    const int32_t groups = int32_t(state.range(1));
    const int32_t change = int32_t(state.range(2));
    EqGraph graph(channels, groups, 2);
    const char* names[] = {"plugin.bypass", "plugin.count", "plugin.type"};
    const std::vector<double> full[] = {{0.0}, {double(kBands)}, std::vector<double>(kBands, 2.0)};
    const std::vector<double> other[] = {{1.0}, {1.0}, std::vector<double>(kBands, 1.0)};
    double worst = 0, rebuilds = 0, steady = 0, toFull = 0;
    int64_t count = 0;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        graph.runBlock();
        steady += secondsOf(t0, Clock::now());
        double block = 0;
        for (const std::vector<double>* values : {&other[change], &full[change]}) {
            graph.setAll(names[change], *values, graph.eq()->processTime());
            t0 = Clock::now();
            graph.runBlock();
            const double seconds = secondsOf(t0, Clock::now());
            worst = std::max(worst, seconds);
            rebuilds += seconds;
            block += seconds;
            if (values == &full[change])
                toFull += seconds;
        }
        ++count;
        state.SetIterationTime(block);
    }
    const double n = double(count);
    state.counters["worst_us"] = worst * 1e6;
    state.counters["mean_us"] = rebuilds / (2 * n) * 1e6;
    state.counters["to_full_us"] = toFull / n * 1e6;
    state.counters["steady_us"] = steady / n * 1e6;
    state.counters["worst_over_steady"] = worst / (steady / n);
}

void blockArgs(benchmark::internal::Benchmark* b)
{
    for (int32_t channels : {2, 8, 16})
        for (int32_t groups : {1, 4, 8})
            for (int32_t kind : {0, 1, 2})
                for (int32_t spacing : {0, 64, 16, 1})
                    if (groups <= channels)
                        b->Args({channels, groups, kind, spacing});
}

void rebuildArgs(benchmark::internal::Benchmark* b)
{
    for (int32_t channels : {2, 8, 16})
        for (int32_t groups : {1, 8})
            for (int32_t change : {0, 1, 2})
                if (groups <= channels)
                    b->Args({channels, groups, change});
}

} // namespace

BENCHMARK(EqBlock)
    ->ArgNames({"channels", "groups", "band", "event_every"})
    ->Apply(blockArgs)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(EqRebuild)
    ->ArgNames({"channels", "groups", "change"})
    ->Apply(rebuildArgs)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
