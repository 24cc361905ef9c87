#include "MetersTestSupport.h"

#include "UI/Controls/Meters/CSampleRateMonitor.h"

namespace zul::meters_test {
namespace {

class SampleRateMonitor : public MetersTest {
protected:
    // A list bridge "ui.<name>" whose element 0 is value.
    uiparams_test::CListBridge* valueBridge(const std::string& name, double value, bool active = true)
    {
        auto* bridge = uiparams_test::built<uiparams_test::CListBridge>(ui, "test:list-bridge", name.c_str());
        if (bridge) {
            bridge->values = {value};
            bridge->active = active;
        }
        return bridge;
    }

    // A monitor "ui.<name>" on the test client, its parameters bound to the
    // bridges named (none when empty), and a counter of its "update".
    CSampleRateMonitor* makeMonitor(const std::string& name, const std::string& quality, const std::string& hostQuality)
    {
        std::vector<CodeNode> params;
        if (!quality.empty())
            params.push_back(node("ui:ui-param", "quality-param", {{"bridge", "ui." + quality}}));
        if (!hostQuality.empty())
            params.push_back(node("ui:ui-param", "host-quality-param", {{"bridge", "ui." + hostQuality}}));
        CObject* made = nullptr;
        EXPECT_EQ(firstLine(buildCodeNode(*ui,
                                          node("ui:sample-rate-monitor", name.c_str(),
                                               {{"interface-client", "ui.interface-client"}}, std::move(params)),
                                          &made)),
                  "");
        auto* monitor = dynamic_cast<CSampleRateMonitor*>(made);
        counter = uiparams_test::built<CUpdateCounter>(ui, "test:update-counter", (name + "-counter").c_str());
        if (monitor && counter)
            counter->listenTo(*monitor);
        return monitor;
    }

    CUpdateCounter* counter = nullptr;
};

// The processing rate is the host rate doubled once per level: the quality
// choice 0 follows the host's level, k selects level k - 1, halves round
// away from zero, a negative level keeps the host rate and no level goes
// beyond 3 (8 times).
TEST_F(SampleRateMonitor, theLevelComesFromTheQualityChoice)
{
    struct Case {
        double quality;
        double hostLevel;
        double processing;
    };
    const Case cases[] = {
        {0.0, 2.0, 192000.0}, {1.0, 2.0, 48000.0}, {3.0, 0.0, 192000.0},  {0.0, -1.0, 48000.0}, {1.5, 0.0, 96000.0},
        {-1.5, 0.0, 48000.0}, {0.0, 0.5, 96000.0}, {10.0, 0.0, 384000.0}, {0.0, 7.0, 384000.0}, {0.0, 1e300, 384000.0},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string name = "m" + std::to_string(index++);
        ASSERT_NE(valueBridge(name + "-q", c.quality), nullptr);
        ASSERT_NE(valueBridge(name + "-h", c.hostLevel), nullptr);
        CSampleRateMonitor* monitor = makeMonitor(name, name + "-q", name + "-h");
        ASSERT_NE(monitor, nullptr);
        client->handleSampleRate(48000.0);
        EXPECT_EQ(monitor->hostSampleRate, 48000.0) << name;
        EXPECT_EQ(monitor->processingSampleRate, c.processing) << "quality " << c.quality << " host " << c.hostLevel;
    }
}

// Without both parameters active the processing rate is the host rate, and
// the same rates reported again raise no second "update".
TEST_F(SampleRateMonitor, missingOrInactiveParametersFollowTheHostAndRepeatsAreQuiet)
{
    ASSERT_NE(valueBridge("q", 0.0), nullptr);
    ASSERT_NE(valueBridge("h-off", 2.0, false), nullptr);
    CSampleRateMonitor* inactive = makeMonitor("inactive", "q", "h-off");
    ASSERT_NE(inactive, nullptr);
    CSampleRateMonitor* bare = makeMonitor("bare", "", "");
    ASSERT_NE(bare, nullptr);
    client->handleSampleRate(96000.0);
    client->handleSampleRate(96000.0);
    for (CSampleRateMonitor* monitor : {inactive, bare}) {
        EXPECT_EQ(monitor->hostSampleRate, 96000.0);
        EXPECT_EQ(monitor->processingSampleRate, 96000.0);
    }
    EXPECT_EQ(counter->updates, 1) << "one change, one update";
}

// The rates the client gives while init resolves it are kept, not reset to
// the default.
TEST_F(SampleRateMonitor, initKeepsTheClientsRate)
{
    client->handleSampleRate(48000.0);
    CSampleRateMonitor* monitor = makeMonitor("fresh", "", "");
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->hostSampleRate, 48000.0);
    EXPECT_EQ(monitor->processingSampleRate, 48000.0);
}

// The audio side's message 38 reaches the monitor through the client: one
// "update" with the new host rate and the oversampled rate.
TEST_F(SampleRateMonitor, theSampleRateMessageUpdatesTheRates)
{
    ASSERT_NE(valueBridge("q2", 2.0), nullptr);
    ASSERT_NE(valueBridge("h0", 0.0), nullptr);
    CSampleRateMonitor* monitor = makeMonitor("reported", "q2", "h0");
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->processingSampleRate, 88200.0);
    const int before = counter->updates;
    queue(uiparams_test::Message(38).f64(96000.0));
    EXPECT_EQ(monitor->hostSampleRate, 96000.0);
    EXPECT_EQ(monitor->processingSampleRate, 192000.0);
    EXPECT_EQ(counter->updates, before + 1);
}

} // namespace
} // namespace zul::meters_test
