#pragma once

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Modules/Base/SharedTreeClasses.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/Parameters/ParamTreeSupport.h"
#include "Audio/Processes/Base/ProcessSlot.h"
#include "Audio/Processes/Base/ProcessTestGraph.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"
#include "Audio/Processes/CAudioProcessTerminalBase.h"
#include "Audio/Processes/Defs/ProcessDefsTestSupport.h"
#include "Core/CCompiledTreeBuilder.h"
#include "Core/CResourceIndex.h"
#include "modulesTestResources.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zul::test {

void registerProbeModule();

inline void registerModuleClasses()
{
    registerSharedTreeClasses();
    registerProbeModule();
}

// An input channel a feeder announces.
struct FeedChannel {
    int32_t id;
    int32_t tag;
};

// Feeds blocks from outside the graph into one port of a process.
class ChannelFeeder {
public:
    ChannelFeeder(CAudioProcessBase& target, CTRVEKContext& ctx, const std::vector<FeedChannel>& channels,
                  double rate = 44100.0, int32_t port = 0, int32_t latency = 0)
        : m_ctx(ctx)
    {
        m_list = target.addExternalInput(port, 0, target.processTime());
        reopen(channels, rate, latency);
    }
    void reopen(const std::vector<FeedChannel>& channels, double rate, int32_t latency = 0)
    {
        std::vector<CAudioProcessChannel> heads(channels.size());
        std::vector<const CAudioProcessChunkHead*> pointers;
        for (size_t i = 0; i < channels.size(); ++i) {
            heads[i].clear();
            heads[i].channelId = channels[i].id;
            heads[i].channelTag = channels[i].tag;
            heads[i].latency = latency;
            pointers.push_back(&heads[i]);
        }
        m_queue = CAudioProcessLink::openQueue(*m_list, rate, pointers.data(), int32_t(channels.size()));
    }
    // One chunk per channel, sample i of the channel at position c being value(c, i).
    template <class F> void write(int32_t count, F value)
    {
        for (int32_t c = 0; c < m_queue->ringCount; ++c) {
            const int32_t h = m_ctx.allocSlot(count * 8);
            for (int32_t i = 0; i < count; ++i)
                m_ctx.slotSamples(h)[i] = value(c, i);
            m_queue->ringAt(c)->push(m_ctx, h, count);
            m_lastHandles[c] = h;
        }
    }
    // The buffer of the last chunk written for the channel at position c.
    int32_t lastHandle(int32_t c) const { return m_lastHandles[c]; }

private:
    CTRVEKContext& m_ctx;
    CAudioProcessQueueList* m_list;
    CAudioProcessChunkQueue* m_queue = nullptr;
    int32_t m_lastHandles[32] = {};
};

// Every sample is anti-denormal noise: exactly plus or minus 1e-11.
inline bool isNoise(const Samples& samples, size_t from = 0)
{
    for (size_t i = from; i < samples.size(); ++i)
        if (samples[i] != 1e-11 && samples[i] != -1e-11)
            return false;
    return from < samples.size();
}

// The module tests' fixture: an instance tree and kernel context beside the
// definitions of Modules.xml.
class ModulesTest : public ParamsTest {
protected:
    void SetUp() override
    {
        ParamsTest::SetUp();
        registerProcessClasses();
        registerModuleClasses();
        CResourceIndex::clear();
        ASSERT_TRUE(CResourceIndex::addTable(modulesTestResources));
        ASSERT_EQ(messageOf(CCompiledTreeBuilder::createFromResource(*m_shared, CString("Modules.xml"), false)), "");
        m_environment = CAudioProcessEnvironment{m_env, &m_ctx, m_collector};
    }
    void TearDown() override
    {
        CResourceIndex::clear();
        ParamsTest::TearDown();
    }

    CAudioProcessDefBase* def(const char* name)
    {
        CObject* found = m_shared->findObject(CString((std::string("shared::audio.") + name).c_str()));
        auto* typed = dynamic_cast<CAudioProcessDefBase*>(found);
        EXPECT_NE(typed, nullptr) << name;
        return typed;
    }

    // The terminal of the named definition under path (kept alive by the fixture), or null.
    template <class T = CAudioProcessTerminalBase> T* create(const char* defName, ProcessSlot& slot, const char* path)
    {
        m_paths.emplace_back(path);
        CAudioProcessDefBase* d = def(defName);
        if (!d)
            return nullptr;
        EXPECT_EQ(
            messageOf(d->createProcess(&slot.process, m_paths.back(), &m_environment, 0.0, 0, 0, false, false, false)),
            "");
        auto* typed = dynamic_cast<T*>(slot.process);
        EXPECT_NE(typed, nullptr) << defName;
        return typed;
    }

    // A new value of the parameter for one group, handed to the audio side at time.
    void setParam(const char* name, double value, double time, int32_t group = 0)
    {
        CAudioParam* p = param(name);
        ASSERT_NE(p, nullptr) << name;
        const Doubles values{value};
        p->applyChange(floatChange(group, 0, true, values, 1, p->info().revision), nullptr, nullptr);
        m_collector->dispatchEvents(time);
    }

    bool logged(const std::string& line) const
    {
        for (const std::string& entry : m_log)
            if (entry.find(line) != std::string::npos)
                return true;
        return false;
    }

    CTRVEKContext m_ctx;
    CAudioProcessEnvironment m_environment{};
    std::vector<CString> m_paths;
};

// A terminal between a feeder and a recording sink; run(n) feeds n samples
// of ramp(channel, sample) and processes them.
class TerminalGraph {
public:
    TerminalGraph(CAudioProcessBase& process, CTRVEKContext& ctx, const std::vector<FeedChannel>& channels,
                  double rate = 44100.0)
        : m_process(process), m_ctx(ctx), m_sink(ctx), m_feeder(process, ctx, channels, rate)
    {
        m_sink.setProcessTime(process.processTime());
        expectNoError(process.connect(&m_sink, 0, 0));
    }
    ~TerminalGraph() { m_process.disconnect(&m_sink, 0, 0); }

    // Sample i of the input at position c: distinct and never zero.
    static double ramp(int32_t c, int32_t i) { return (c + 1) * 1000.0 + i + 1; }

    // A feeder into a further port, whose sample i at position c is value(c, i) (i counted from the start).
    void addPort(int32_t port, const std::vector<FeedChannel>& channels, std::function<double(int32_t, int32_t)> value,
                 double rate = 44100.0)
    {
        m_ports.push_back(std::make_unique<ChannelFeeder>(m_process, m_ctx, channels, rate, port));
        m_values.push_back(std::move(value));
    }
    void run(int32_t n)
    {
        const int32_t start = m_fed;
        for (size_t p = 0; p < m_ports.size(); ++p) {
            const auto& value = m_values[p];
            m_ports[p]->write(n, [&value, start](int32_t c, int32_t i) { return value(c, start + i); });
        }
        m_feeder.write(n, [start](int32_t c, int32_t i) { return ramp(c, start + i); });
        m_fed += n;
        m_process.processBlock();
        m_sink.processBlock();
    }
    ChannelFeeder& port(size_t index) { return *m_ports[index]; }
    int32_t fed() const { return m_fed; }
    SinkProcess& sink() { return m_sink; }
    ChannelFeeder& feeder() { return m_feeder; }

private:
    CAudioProcessBase& m_process;
    CTRVEKContext& m_ctx;
    SinkProcess m_sink;
    ChannelFeeder m_feeder;
    std::vector<std::unique_ptr<ChannelFeeder>> m_ports;
    std::vector<std::function<double(int32_t, int32_t)>> m_values;
    int32_t m_fed = 0;
};

} // namespace zul::test
