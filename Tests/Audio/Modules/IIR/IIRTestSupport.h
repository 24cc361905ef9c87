/*
 * Feeds generated samples through one IIR filter process and records what comes out, on top of a
 * fixture that builds such processes from embedded trees. A test calls create, delivers the values
 * with setBand or setParam, and puts a FilterGraph around the process. Each run then pushes one
 * block per channel into the input queue, lets the process work on it and lets the sink take the
 * result. Blocks travel as slot handles, so the graph has to use the same m_ctx that the fixture's
 * environment gives to the process. The graph's destructor still calls the process, so the graph
 * must go first.
 */
#pragma once

#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Modules/CModFilterIIR.h"
#include "Audio/Modules/ModuleCreators.h"
#include "Audio/Params/Parameters/ParamTreeSupport.h"
#include "Audio/Processes/Base/ProcessSlot.h"
#include "Audio/Processes/Base/ProcessTestGraph.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"
#include "Audio/Processes/Defs/ProcessDefsTestSupport.h"
#include "Core/CCompiledTreeBuilder.h"
#include "Core/CResourceIndex.h"
#include "modulesIIRTestResources.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace zul::test {

// An IIR filter process between a feeder of channels and a recording sink.
class FilterGraph {
public:
    using Signal = std::function<double(int32_t channel, int32_t sample)>;

    FilterGraph(CAudioProcessBase& process, CTRVEKContext& ctx, int32_t channels, double rate, Signal signal)
        : m_process(process), m_ctx(ctx), m_sink(ctx), m_signal(std::move(signal))
    {
        m_list = process.addExternalInput(0, 0, process.processTime());
        // Sized before the loop, so that the addresses collected in pointers stay valid while it
        // runs.
        std::vector<CAudioProcessChannel> heads(static_cast<size_t>(channels));
        std::vector<const CAudioProcessChunkHead*> pointers;
        for (int32_t c = 0; c < channels; ++c) {
            heads[c].clear();
            heads[c].channelId = c;
            heads[c].channelTag = 0;
            pointers.push_back(&heads[c]);
        }
        m_queue = CAudioProcessLink::openQueue(*m_list, rate, pointers.data(), channels);
        m_sink.setProcessTime(process.processTime());
        expectNoError(process.connect(&m_sink, 0, 0));
    }
    ~FilterGraph() { m_process.disconnect(&m_sink, 0, 0); }

    void run(int32_t n)
    {
        for (int32_t c = 0; c < m_queue->ringCount; ++c) {
            // The size is in bytes, 8 for each double: a block of 64 samples takes 512.
            const int32_t h = m_ctx.allocSlot(n * 8);
            // The signal is asked by absolute position: with 512 samples fed, the next block
            // starts at signal(c, 512), so block borders don't show in it.
            for (int32_t i = 0; i < n; ++i)
                m_ctx.slotSamples(h)[i] = m_signal(c, m_fed + i);
            m_queue->ringAt(c)->push(m_ctx, h, n);
            m_lastInputs[c] = h;
        }
        // Moved on only after the last channel, so that the channels of a block share the same
        // sample positions.
        m_fed += n;
        // The process goes first, since the sink takes what it has produced for this block.
        m_process.processBlock();
        m_sink.processBlock();
    }
    // total counts from the graph's start, not from now: with 2048 fed, runTo(2348, 512) runs one
    // block of 300, and a total already reached runs nothing. block must be positive, or the loop
    // wouldn't end.
    void runTo(int32_t total, int32_t block)
    {
        while (m_fed < total)
            run(std::min(block, total - m_fed));
    }

    int32_t fed() const { return m_fed; }
    const Samples& out(int32_t c) const { return m_sink.received[c]; }
    // The buffers the sink received on channel c, and the last one fed in.
    const std::vector<int32_t>& outHandles(int32_t c) const { return m_sink.handles[c]; }
    // Equal to outHandles(c).back() when the process hands its input on by reference, which is how
    // the tests recognise a pass-through.
    int32_t lastInput(int32_t c) const { return m_lastInputs[c]; }

private:
    CAudioProcessBase& m_process;
    CTRVEKContext& m_ctx;
    SinkProcess m_sink;
    Signal m_signal;
    // The list and the queue come from the process's input; the graph uses them but doesn't delete
    // them.
    CAudioProcessQueueList* m_list = nullptr;
    CAudioProcessChunkQueue* m_queue = nullptr;
    int32_t m_fed = 0;
    // Indexed by channel, so a graph takes at most 16.
    int32_t m_lastInputs[16] = {};
};

// The product's shared tree with the tests' definitions (ModulesIIR.xml) beside it.
class IIRTest : public ParamsTest {
protected:
    void SetUp() override
    {
        ParamsTest::SetUp();
        registerProcessClasses();
        static bool registered = false;
        // SetUp runs before each test, but the creators are registered only the first time. The
        // flag is set before the call, so a failure is reported once and not tried again.
        if (!registered) {
            registered = true;
            EXPECT_EQ(messageOf(CCreatorRegistry::registerTable(kModuleCreators)), "");
        }
        CResourceIndex::clear();
        ASSERT_TRUE(CResourceIndex::addTable(modulesIIRTestResources));
        ASSERT_EQ(messageOf(CCompiledTreeBuilder::createFromResource(*m_shared, CString("SharedData.xml"), false)), "");
        ASSERT_EQ(messageOf(CCompiledTreeBuilder::createFromResource(*m_shared, CString("ModulesIIR.xml"), false)), "");
        m_environment = CAudioProcessEnvironment{m_env, &m_ctx, m_collector};
    }
    void TearDown() override
    {
        CResourceIndex::clear();
        ParamsTest::TearDown();
    }

    // The filter of the definition at defPath (from the shared root) under path.
    CModFilterIIR* create(const char* defPath, ProcessSlot& slot, const char* path)
    {
        m_paths.emplace_back(path);
        // Null when the object found is of another class as well as when there is none.
        auto* def = dynamic_cast<CAudioProcessDefBase*>(m_shared->findObject(CString(defPath)));
        // ASSERT_NE can't be used in a function that returns a value, so the test goes on after a
        // failure here and has to check the returned pointer itself.
        EXPECT_NE(def, nullptr) << defPath;
        if (!def)
            return nullptr;
        EXPECT_EQ(messageOf(def->createProcess(&slot.process, m_paths.back(), &m_environment, 0.0, 0, 0, false, false,
                                               false)),
                  "");
        auto* typed = dynamic_cast<CModFilterIIR*>(slot.process);
        EXPECT_NE(typed, nullptr) << defPath;
        return typed;
    }

    // name is the parameter's full path, such as plugin.g.freq. The dispatch follows at once, so
    // the value has been delivered before the next block runs.
    void setParam(const std::string& name, double value, double time)
    {
        CAudioParam* p = param(name.c_str());
        ASSERT_NE(p, nullptr) << name;
        const Doubles values{value};
        p->applyChange(floatChange(0, 0, true, values, 1, p->info().revision), nullptr, nullptr);
        m_collector->dispatchEvents(time);
    }

    // A band's four values at once, before or between blocks.
    void setBand(const std::string& path, double index, double f, double gain, double bw, double time = 0.0)
    {
        // Each call dispatches on its own, but no block runs in between, so the process meets the
        // four values together.
        setParam(path + ".index", index, time);
        setParam(path + ".freq", f, time);
        setParam(path + ".gain", gain, time);
        setParam(path + ".bw", bw, time);
    }

    // Part of an entry is enough for a match.
    bool logged(const std::string& line) const
    {
        for (const std::string& entry : m_log)
            if (entry.find(line) != std::string::npos)
                return true;
        return false;
    }
    int32_t loggedCount(const std::string& line) const
    {
        int32_t n = 0;
        // The comparison adds 0 or 1, so an entry that holds the text twice still counts once.
        for (const std::string& entry : m_log)
            n += entry.find(line) != std::string::npos;
        return n;
    }

    // The cast is unchecked: the slot must exist and hold a CModFilterIIRModule. The tests read
    // channel s through slot s.
    static const CModFilterIIRModule& module(const CModFilterIIR& t, int32_t slot = 0)
    {
        return static_cast<const CModFilterIIRModule&>(*t.slots()[slot]->module);
    }

    // The rows of the reference table (each row's fields after "iir").
    static std::vector<std::vector<double>> referenceRows()
    {
        std::string text;
        // An entry with a null record ends the table. If the name isn't found, text stays empty
        // and no rows come back.
        for (const CEmbeddedResource* entry = modulesIIRTestResources; entry->record; ++entry) {
            if (std::string("IIRReference.txt") != entry->name)
                continue;
            const uint8_t* r = entry->record;
            // The record starts with its text's length, lowest byte first: 10 02 00 00 in hex
            // gives 528. The top byte is cast before the shift because from 0x80 on it wouldn't
            // fit a signed int.
            const uint32_t size = r[0] | (r[1] << 8) | (r[2] << 16) | (static_cast<uint32_t>(r[3]) << 24);
            text.assign(reinterpret_cast<const char*>(r + 4), size);
        }
        std::vector<std::vector<double>> rows;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string first;
            if (!(fields >> first) || first != "iir")
                continue;
            // The tests read index, rate, frequency, gain, bandwidth, stage count and length from
            // row[0] to row[6], and the response from row[7] on.
            std::vector<double> row;
            for (std::string field; fields >> field;)
                row.push_back(std::stod(field));
            rows.push_back(row);
        }
        return rows;
    }

    CTRVEKContext m_ctx;
    CAudioProcessEnvironment m_environment{};
    std::vector<CString> m_paths;
};

} // namespace zul::test
