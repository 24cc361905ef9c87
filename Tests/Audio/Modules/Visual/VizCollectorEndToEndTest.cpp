#include "Audio/Interface/CAudioInterfaceMessage.h"
#include "Audio/Interface/InterfaceMessageTypes.h"
#include "Audio/Modules/Visual/VizModulesTest.h"
#include "Audio/Processes/CAudioProcess.h"
#include "Audio/Viz/CAudioVizDataMeter.h"
#include "Audio/Viz/CAudioVizDataSpectrum.h"
#include "Audio/Viz/CAudioVizValuePool.h"
#include "Audio/VizCollector/CAudioVizCollector.h"
#include "Audio/VizCollector/VizCollectorClasses.h"
#include "Core/CDataBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"

#define ZUL_HEAP_COUNTER_SHARED
#include "Support/HeapCallCounter.h"

#if defined(ZUL_ASAN_RUNTIME)
// From the sanitizer runtime's allocator interface: the bytes the program
// holds on the heap now.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <thread>
#include <vector>

using namespace zul;
using namespace zul::test;

namespace {

// The editor's side of the pull, as far as visualisation goes: it asks the
// instance for what was measured (the answer is the visualisation data
// message: its type, then the collector's batch) and reads every item
// back, counting them per name.
class CTestVizClient {
public:
    CTestVizClient(CAudioVizCollector& collector, int32_t id) : m_collector(collector), m_id(id) {}

    void pull()
    {
        CMemoryWriteBuffer answer;
        ASSERT_EQ(messageOf(CAudioInterfaceMessage(kMsgVizData).write(answer)), "");
        ASSERT_EQ(messageOf(m_collector.takePendingData(answer, m_id)), "");
        CDataBlock block;
        ASSERT_EQ(messageOf(answer.moveTo(block, false)), "");
        receive(block);
    }

    void clear()
    {
        counts.clear();
        lastLevel.clear();
        lastTime.clear();
        spectrumValues = 0;
    }

    std::map<std::string, int> counts;
    std::map<std::string, double> lastLevel;
    std::map<std::string, double> lastTime;
    int spectrumValues = 0;

private:
    void receive(const CDataBlock& message)
    {
        CMemoryReader reader(message.data(), static_cast<int32_t>(message.size()));
        uint32_t type = 0;
        double time = 0;
        ASSERT_EQ(messageOf(CAudioInterfaceMessage::readType(reader, type)), "");
        ASSERT_EQ(type, kMsgVizData);
        ASSERT_EQ(messageOf(reader.readDouble(time)), "");
        int32_t n = 0;
        while (true) {
            ASSERT_EQ(messageOf(reader.readInt(n)), "");
            if (n == 0)
                break;
            CString name;
            ASSERT_EQ(messageOf(reader.readString(name)), "");
            for (int32_t i = 0; i < n; ++i)
                readItem(reader, textOf(name));
        }
    }

    void readItem(CMemoryReader& reader, const std::string& name)
    {
        CAudioVizData* item = nullptr;
        ASSERT_EQ(messageOf(CAudioVizData::read(reader, item)), "");
        ASSERT_NE(item, nullptr);
        ++counts[name];
        lastTime[name] = item->time;
        EXPECT_EQ(item->exportSlot, -1);
        if (item->kind == CAudioVizData::kKindMeter)
            lastLevel[name] = static_cast<CAudioVizDataMeter*>(item)->level1;
        if (item->kind == CAudioVizData::kKindSpectrum)
            spectrumValues = static_cast<CAudioVizDataSpectrum*>(item)->count();
        delete item;
    }

    CAudioVizCollector& m_collector;
    int32_t m_id;
};

// The instance's real collector in place of the test sink.
class VizCollectorEndToEnd : public VizModulesTest {
protected:
    void SetUp() override
    {
        VizModulesTest::SetUp();
        registerVizCollectorClasses();
        CObject* audio = m_shared->findObject(CString("audio"));
        ASSERT_NE(audio, nullptr);
        ASSERT_EQ(messageOf(buildCodeNode(*audio, enableDefinitionNode("shared::audio.paramcvt.real"))), "");
        CObject* built = nullptr;
        ASSERT_EQ(messageOf(buildCodeNode(*m_env->parent(),
                                          {"audio:viz-collector",
                                           "viz-collector",
                                           {{"env", "^audio-env"}, {"param-collector", "^param-collector"}},
                                           {}},
                                          &built)),
                  "");
        m_viz = dynamic_cast<CAudioVizCollector*>(built);
        ASSERT_NE(m_viz, nullptr);
        ASSERT_EQ(m_env->vizSink, m_viz);
    }

    // One host block as the instance wrapper runs it.
    void runBlock(CAudioProcessBase& main, Feeder& feeder, int& position)
    {
        m_viz->advance();
        m_collector->dispatchEvents(main.processTime());
        feeder.write(512,
                     [&](int32_t, int32_t i) { return 0.5 * std::sin(2.0 * 3.141592653589793 * (position + i) / 64); });
        main.processBlock();
        position += 512;
    }

    CAudioVizCollector* m_viz = nullptr;
};

// Meters and spectra measured on the audio thread reach an editor that
// pulls on its own thread; they stop once it unsubscribes.
TEST_F(VizCollectorEndToEnd, MeterAndSpectrumDataReachTheEditor)
{
    ProcessSlot slot;
    auto* main = create<CAudioProcess>("watched", slot, "plugin.main");
    ASSERT_NE(main, nullptr);
    Feeder feeder(*main, m_ctx, 1);
    CTestVizClient editor(*m_viz, 0);
    m_viz->addClient(0);
    CAudioVizNamedItem* meter = m_viz->getItem(CString("plugin.main.modMeter"));
    CAudioVizNamedItem* spectrum = m_viz->getItem(CString("plugin.main.modSpectrum"));
    m_viz->addSubscription(meter, 0);
    m_viz->addSubscription(spectrum, 0);

    std::atomic<bool> done{false};
    int position = 0;
    std::thread audio([&] {
        for (int block = 0; block < 40; ++block)
            runBlock(*main, feeder, position);
        done = true;
    });
    while (!done)
        editor.pull();
    audio.join();
    editor.pull();
    EXPECT_GT(editor.counts["plugin.main.modMeter"], 0);
    EXPECT_GT(editor.counts["plugin.main.modSpectrum"], 0);
    EXPECT_EQ(editor.spectrumValues, 1025);
    EXPECT_GT(editor.lastLevel["plugin.main.modMeter"], 0.1);

    m_viz->removeSubscription(meter, 0);
    m_viz->removeSubscription(spectrum, 0);
    runBlock(*main, feeder, position);
    editor.pull();
    editor.counts.clear();
    for (int block = 0; block < 20; ++block)
        runBlock(*main, feeder, position);
    editor.pull();
    EXPECT_TRUE(editor.counts.empty());
}

// Editors open and close while the audio runs: one that only takes, one
// that takes after its last unsubscription, one whose connector goes while
// it is subscribed (the interface base then removes the client). None of
// them leaves a pending set behind, nor the memory of one.
TEST_F(VizCollectorEndToEnd, EditorsThatCameAndWentLeaveNothingBehind)
{
    ProcessSlot slot;
    auto* main = create<CAudioProcess>("watched", slot, "plugin.main");
    ASSERT_NE(main, nullptr);
    Feeder feeder(*main, m_ctx, 1);
    CAudioVizNamedItem* meter = m_viz->getItem(CString("plugin.main.modMeter"));
    CAudioVizNamedItem* spectrum = m_viz->getItem(CString("plugin.main.modSpectrum"));
    // One editor stays open throughout, so the producers keep posting.
    CTestVizClient staying(*m_viz, 0);
    m_viz->addSubscription(meter, 0);
    m_viz->addSubscription(spectrum, 0);
    auto openAndClose = [&](int32_t id) {
        CTestVizClient editor(*m_viz, id);
        if (id % 3 != 0) {
            m_viz->addSubscription(spectrum, id);
            editor.pull();
        }
        if (id % 3 == 1)
            m_viz->removeSubscription(spectrum, id);
        editor.pull();
        if (id % 3 == 2)
            m_viz->removeClient(id);
        staying.pull();
    };

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    int position = 0;
    std::thread audio([&] {
        while (!done) {
            runBlock(*main, feeder, position);
            ++blocks;
            // Faster than real time, but leaving the editors room.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    // Each editor sees the audio run at least one block.
    auto whileAudioRuns = [&](int32_t id) {
        const int seen = blocks;
        openAndClose(id);
        while (blocks == seen)
            std::this_thread::yield();
    };
    while (staying.counts["plugin.main.modSpectrum"] == 0)
        whileAudioRuns(1);
    for (int32_t id = 2; id <= 6; ++id)
        whileAudioRuns(id);
    const int32_t clients = m_viz->clientCount();
#if defined(ZUL_ASAN_RUNTIME)
    const size_t before = __sanitizer_get_current_allocated_bytes();
#endif
    for (int32_t id = 7; id < 207; ++id)
        whileAudioRuns(id);
    done = true;
    audio.join();
    staying.pull();
    EXPECT_EQ(clients, 1);
    EXPECT_EQ(m_viz->clientCount(), clients);
#if defined(ZUL_ASAN_RUNTIME)
    // A set left behind holds two rings of 1024 items per name.
    const size_t after = __sanitizer_get_current_allocated_bytes();
    EXPECT_LT(after, before + (256u << 10)) << before << " -> " << after;
#endif
}

// An editor that pulled and then stalls: the analyser goes on at the display
// rate, and the editor's set keeps its newest frames in the blocks the
// analyser's pool made up front, so the audio thread makes no heap call.
TEST_F(VizCollectorEndToEnd, AStalledEditorCostsTheAudioThreadNoHeapCall)
{
    ProcessSlot slot;
    auto* main = create<CAudioProcess>("watched", slot, "plugin.main");
    ASSERT_NE(main, nullptr);
    setParam("plugin.main.modSpectrum.secenable", 1.0, 0.0);
    Feeder feeder(*main, m_ctx, 1);
    CTestVizClient editor(*m_viz, 0);
    CAudioVizNamedItem* meter = m_viz->getItem(CString("plugin.main.modMeter"));
    m_viz->addSubscription(meter, 0);
    CAudioVizNamedItem* spectrum = m_viz->getItem(CString("plugin.main.modSpectrum"));
    m_viz->addSubscription(spectrum, 0);
    int position = 0;
    for (int block = 0; block < 60; ++block) {
        runBlock(*main, feeder, position);
        editor.pull();
    }
    ASSERT_GT(editor.counts["plugin.main.modSpectrum"], 0);
    editor.clear();
    // The framework allocator warm for the meter items a stalled ring keeps,
    // as after any earlier stall.
    {
        std::vector<std::unique_ptr<CAudioVizDataMeter>> meters;
        for (int i = 0; i < 2 * 1024; ++i)
            meters.push_back(std::make_unique<CAudioVizDataMeter>());
    }

    g_allocations = 0;
    g_counting = true;
    // 20 seconds: 600 frames at 30 per second, beyond any pool.
    for (int block = 0; block < 1723; ++block)
        runBlock(*main, feeder, position);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    editor.pull();
    EXPECT_GT(editor.counts["plugin.main.modSpectrum"], 0);
    EXPECT_LE(editor.counts["plugin.main.modSpectrum"] + editor.counts["plugin.main.modSpectrum-sec"],
              CAudioVizValuePool::kMaxBlocks);
    EXPECT_EQ(editor.spectrumValues, 1025);
    // What the editor missed is the oldest: its newest frame is one of the
    // last the analyser made (a post period plus half a window back).
    EXPECT_LT(main->processTime() - editor.lastTime["plugin.main.modSpectrum"], 0.1);
}

} // namespace
