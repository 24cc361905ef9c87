#include "Audio/Modules/CModLatencyUniformer.h"
#include "Audio/Params/CAudioEnv.h"
#include "Audio/Processes/CAudioDelayLine.h"
#include "Audio/Processes/CModOutput.h"
#include "ModulesLayoutTest.h"

#include <cmath>
#include <string>
#include <vector>

namespace zul::test {
namespace {

class LatencyUniformer : public ModulesLayoutTest {
protected:
    // The uniformer's own log lines so far.
    std::vector<std::string> uniformerLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_log)
            if (line.find("LatencyUniformer") != std::string::npos)
                lines.push_back(line);
        return lines;
    }
};

double channelRamp(int32_t c, int32_t i)
{
    return double(i + 1 + 1000 * c);
}

// Samples of channelRamp from the first on, after delay samples of zeros.
Samples delayedRamp(int32_t channel, int32_t delay, int32_t total)
{
    Samples out(size_t(std::min(delay, total)), 0.0);
    for (int32_t i = 0; int32_t(out.size()) < total; ++i)
        out.push_back(channelRamp(channel, i));
    return out;
}

TEST_F(LatencyUniformer, DelaysThePathUpToTheTargetAndAnnouncesIt)
{
    auto* uniformer = make<CModLatencyUniformer>("uniformer", "plugin.uniformer");
    ASSERT_NE(uniformer, nullptr);
    LayoutHarness graph(*uniformer, m_ctx, 2, 44100.0, 150);
    for (int32_t n : {300, 100, 512})
        graph.run(n, channelRamp);
    EXPECT_EQ(graph.sink().maxInputLatency(), 502);
    EXPECT_EQ(graph.received(0), delayedRamp(0, 352, 912));
    EXPECT_EQ(graph.received(1), delayedRamp(1, 352, 912));
    EXPECT_TRUE(uniformerLines().empty());
}

struct RateCase {
    const char* definition;
    double rate;
    int32_t inputLatency;
    int32_t delay;
    int32_t announced;
    const char* logLine;
};

// Rates between entries take the next one up; what cannot be reached is not
// delayed and announces the path's own latency, with a line in the log.
TEST_F(LatencyUniformer, TheTableDecidesTheDelayPerRate)
{
    const RateCase cases[] = {
        {"uniformer", 32000.0, 0, 502, 502, nullptr},
        {"uniformer", 400000.0, 20, 0, 20, "Unsupported sample rate 400000.000000 in LatencyUniformer"},
        {"uniformer", 44100.0, 600, 0, 600, "Too high latency 600 at sample rate 44100.000000 in LatencyUniformer"},
        {"uniformer", 44100.0, 502, 0, 502, nullptr},
        {"uniformer-near", 44100.4, 100, 200, 300, nullptr},
        {"uniformer-near", 44100.5, 100, 300, 400, nullptr},
        {"uniformer-unsorted", 44100.0, 0, 600, 600, nullptr},
        {"uniformer-missing", 44100.0, 7, 0, 7, "Unsupported sample rate 44100.000000 in LatencyUniformer"},
    };
    for (const RateCase& c : cases) {
        m_slots[0].clear();
        m_log.clear();
        auto* uniformer = make<CModLatencyUniformer>(c.definition, "plugin.uniformer");
        ASSERT_NE(uniformer, nullptr);
        LayoutHarness graph(*uniformer, m_ctx, 1, c.rate, c.inputLatency);
        graph.run(400, channelRamp);
        graph.run(400, channelRamp);
        const std::string name = std::string(c.definition) + " " + std::to_string(c.rate);
        EXPECT_EQ(graph.sink().maxInputLatency(), c.announced) << name;
        EXPECT_EQ(graph.received(0), delayedRamp(0, c.delay, 800)) << name;
        const std::vector<std::string> expected =
            c.logLine ? std::vector<std::string>{c.logLine} : std::vector<std::string>{};
        EXPECT_EQ(uniformerLines(), expected) << name;
    }
}

TEST_F(LatencyUniformer, AResetStartsEveryChannelAgainWithTheDelaysZeros)
{
    auto* uniformer = make<CModLatencyUniformer>("uniformer-near", "plugin.uniformer");
    ASSERT_NE(uniformer, nullptr);
    LayoutHarness graph(*uniformer, m_ctx, 2, 44100.0, 250);
    graph.run(100, channelRamp);
    uniformer->reset();
    graph.run(100, channelRamp);
    for (int32_t c = 0; c < 2; ++c) {
        const Samples& out = graph.received(c);
        ASSERT_EQ(out.size(), 200u);
        EXPECT_EQ(out[49], 0.0);
        EXPECT_EQ(out[50], channelRamp(c, 0));
        for (int32_t i = 100; i < 150; ++i)
            EXPECT_EQ(out[size_t(i)], 0.0) << c << " " << i;
        EXPECT_EQ(out[150], channelRamp(c, 100));
    }
}

// A new input latency (another oversampling level) makes a new line that
// starts empty: the output restarts with the new delay's zeros, and from
// then on the path again has the target latency. A channel added beside a
// running one leaves the running one's line alone.
TEST_F(LatencyUniformer, ANewInputLatencyRestartsTheLineOnlyThere)
{
    auto* uniformer = make<CModLatencyUniformer>("uniformer-near", "plugin.uniformer");
    ASSERT_NE(uniformer, nullptr);
    LayoutHarness graph(*uniformer, m_ctx, 1, 44100.0, 100);
    graph.run(400, channelRamp);
    const CAudioDelayLine* line = nullptr;
    ASSERT_EQ(uniformer->runListCount(), 1);
    line = static_cast<const CModLatencyUniformerModule*>(uniformer->runList()[0])->delayLine();

    graph.feeder().reopen(2, 44100.0, 100);
    graph.run(100, channelRamp);
    ASSERT_EQ(uniformer->runListCount(), 2);
    const auto* first = static_cast<const CModLatencyUniformerModule*>(uniformer->runList()[0]);
    EXPECT_EQ(first->delayLine(), line);
    Samples expected = delayedRamp(0, 200, 500);
    EXPECT_EQ(graph.received(0), expected);
    EXPECT_EQ(graph.received(1), delayedRamp(1, 200, 100));

    graph.feeder().reopen(2, 44100.0, 250);
    graph.run(100, channelRamp);
    EXPECT_EQ(graph.sink().maxInputLatency(), 300);
    const Samples& out = graph.received(0);
    ASSERT_EQ(out.size(), 600u);
    for (size_t i = 500; i < 550; ++i)
        EXPECT_EQ(out[i], 0.0) << i;
    EXPECT_EQ(out[550], channelRamp(0, 500));
}

// Sink and latency publisher at the end of a graph: the instance's output.
class OutputReader {
public:
    explicit OutputReader(CModOutput& output) : m_output(output) {}
    void read()
    {
        while (m_output.prepareInputs()) {
            const CAudioProcessPort* port = m_output.mainPort();
            const int32_t n = m_output.stepCount();
            const double* data = m_output.context()->slotSamples(port->currentChunks[0]->handle);
            samples.insert(samples.end(), data, data + n);
            m_output.advanceTime(n);
            if (m_output.consumeInputs())
                return;
        }
    }
    Samples samples;

private:
    CModOutput& m_output;
};

struct ImpulseCase {
    const char* graph;
    double rate;
    int32_t inputLatency;
    // Output samples per input sample.
    double ratio;
    // Of the impulse: a halving keeps it only at a position that the path's delay makes even.
    int32_t position;
};

// An impulse through a described graph, fed with a path latency of its
// own, reaches the output exactly at the latency the output publishes.
TEST_F(LatencyUniformer, TheLatencyThatTheOutputPublishesIsTheMeasuredOne)
{
    const ImpulseCase cases[] = {
        {"oversampled", 44100.0, 150, 1.0, 101}, {"oversampled", 44100.0, 600, 1.0, 101},
        {"oversampled", 400000.0, 40, 1.0, 101}, {"halved", 88200.0, 7, 0.5, 101},
        {"halved", 88200.0, 1200, 0.5, 100},     {"halved", 88200.0, 0, 0.5, 100},
    };
    for (const ImpulseCase& c : cases) {
        m_slots[0].clear();
        m_slots[1].clear();
        CAudioProcess* graph = make<CAudioProcess>(c.graph, "plugin.modMain", 0);
        auto* output = make<CModOutput>("output", "plugin.modOutput", 1);
        ASSERT_TRUE(graph && output);
        m_env->latency = -1;
        expectNoError(graph->connect(output, 0, 0));
        OutputReader reader(*output);
        Feeder feeder(*graph, m_ctx, 1, c.rate, 0, c.inputLatency);
        const int32_t position = c.position;
        int32_t fed = 0;
        for (int32_t n : {64, 512, 512, 512, 512}) {
            feeder.write(n, [&](int32_t, int32_t i) { return fed + i == position ? 1.0 : 0.0; });
            fed += n;
            graph->processBlock();
            reader.read();
        }
        int32_t found = -1;
        for (size_t i = 0; i < reader.samples.size(); ++i)
            if (reader.samples[i] != 0.0) {
                found = int32_t(i);
                break;
            }
        const std::string name = std::string(c.graph) + " " + std::to_string(c.inputLatency);
        ASSERT_GE(found, 0) << name;
        const double measured = found - position * c.ratio + c.inputLatency * c.ratio;
        EXPECT_EQ(double(m_env->latency), measured) << name;
        graph->disconnect(output, 0, 0);
    }
}

} // namespace
} // namespace zul::test
