#pragma once

#include "Audio/Modules/ModuleCreators.h"
#include "Audio/Processes/CAudioProcessStack.h"
#include "Audio/Processes/CModProcessSwitch.h"
#include "Audio/Processes/CModRouter.h"
#include "processStructuresTestResources.h"

#define ZUL_PROCESS_TREE_RESOURCES processStructuresTestResources
#include "ProcessTreeTest.h"

#include <memory>
#include <vector>

namespace zul::test {

// Processes made from ProcessStructures.xml, and graphs of them between a
// feeder and a sink. Input channel c carries 1000 (c + 1) + t + 1 at sample t.
class StructureTest : public ProcessTreeTest {
public:
    static double input(int32_t channel, int32_t t) { return 1000.0 * (channel + 1) + t + 1; }

protected:
    // The signal modules' classes come before the tree that names them.
    void SetUp() override
    {
        static bool registered = false;
        if (!registered) {
            registered = true;
            EXPECT_EQ(messageOf(CCreatorRegistry::registerTable(kModuleCreators)), "");
        }
        ProcessTreeTest::SetUp();
    }

    // The processes go before the instance tree that holds their subscriptions.
    void TearDown() override
    {
        m_graph.reset();
        for (ProcessSlot& slot : m_slots)
            slot.clear();
        ProcessTreeTest::TearDown();
    }

    // createProcess of the definition as plugin.<name> in slot i, for group.
    template <class T> T* make(const char* defName, int32_t i = 0, int32_t group = 0)
    {
        m_paths[i] = CString((std::string("plugin.") + defName).c_str());
        EXPECT_EQ(create(defName, m_slots[i], m_paths[i], group), "") << defName;
        T* typed = dynamic_cast<T*>(m_slots[i].process);
        EXPECT_NE(typed, nullptr) << defName;
        return typed;
    }

    // A float parameter of one element per value, one group per row; a
    // parameter defined already takes the rows as new values.
    CAudioParam* defineValues(const char* name, const std::vector<Doubles>& groups)
    {
        CAudioParam* p = param(name);
        if (p->isDefined()) {
            for (size_t g = 0; g < groups.size(); ++g)
                setValues(p, int32_t(g), groups[g], 0.0);
            return p;
        }
        p->define(floatInfo("defs.test", 1, groups), nullptr, nullptr);
        m_collector->dispatchEvents(0.0);
        return p;
    }

    // Group g of p becomes values, on the audio side from time on.
    void setValues(CAudioParam* p, int32_t group, const Doubles& values, double time)
    {
        p->applyChange(floatChange(group, 0, true, values, 1, p->info().revision), nullptr, nullptr);
        m_collector->dispatchEvents(time);
    }

    // feeder -> chain[0] -> ... -> sink.
    class Graph {
    public:
        Graph(CTRVEKContext& ctx, std::vector<CAudioProcessBase*> chain, int32_t channels)
            : m_chain(std::move(chain)), m_sink(ctx), m_feeder(*m_chain[0], ctx, channels), m_channels(channels)
        {
            for (size_t i = 0; i < m_chain.size(); ++i)
                expectNoError(m_chain[i]->connect(next(i), 0, 0));
        }
        ~Graph()
        {
            for (size_t i = 0; i < m_chain.size(); ++i)
                m_chain[i]->disconnect(next(i), 0, 0);
        }
        void run(int32_t n)
        {
            const int32_t start = m_fed;
            m_feeder.write(n, [start](int32_t c, int32_t i) { return input(c, start + i); });
            m_fed += n;
            for (CAudioProcessBase* process : m_chain)
                process->processBlock();
            m_sink.processBlock();
        }
        // What reached the sink on channel id, from sample from on.
        Samples received(int32_t channel, int32_t from = 0) const
        {
            const Samples& all = m_sink.received[channel];
            return from < int32_t(all.size()) ? Samples(all.begin() + from, all.end()) : Samples();
        }
        int32_t fed() const { return m_fed; }
        SinkProcess& sink() { return m_sink; }
        // The feed goes on in a new queue of that rate.
        void reopen(double rate) { m_feeder.reopen(m_channels, rate); }
        // The feed goes on in a new queue of that many channels.
        void reopenChannels(int32_t channels)
        {
            m_channels = channels;
            m_feeder.reopen(channels, 44100.0);
        }

    private:
        CAudioProcessBase* next(size_t i) const
        {
            return i + 1 < m_chain.size() ? m_chain[i + 1] : const_cast<SinkProcess*>(&m_sink);
        }
        std::vector<CAudioProcessBase*> m_chain;
        SinkProcess m_sink;
        Feeder m_feeder;
        int32_t m_channels;
        int32_t m_fed = 0;
    };

    Graph& graph(std::vector<CAudioProcessBase*> chain, int32_t channels)
    {
        m_graph = std::make_unique<Graph>(m_ctx, std::move(chain), channels);
        return *m_graph;
    }

    // gain x input channel c over samples [from, from + n).
    static Samples scaled(int32_t channel, int32_t from, int32_t n, double gain)
    {
        Samples out;
        for (int32_t t = from; t < from + n; ++t)
            out.push_back(gain * input(channel, t));
        return out;
    }

    std::unique_ptr<Graph> m_graph;
    CString m_paths[4];
    ProcessSlot m_slots[4];
};

} // namespace zul::test
