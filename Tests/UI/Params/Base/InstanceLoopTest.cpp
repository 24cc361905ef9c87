#include "UI/Params/Base/InstanceLoop.h"

#include "Audio/Viz/CAudioVizData.h"
#include "Core/CObjectDefinition.h"
#include "UI/Params/CVizExchange.h"
#include "UI/Params/CVizListener.h"

#include <cmath>

namespace zul::uiparams_test {

namespace {

class CStampListener : public CVizListener {
public:
    void clearVizData() override {}
    void handleVizData(const CString&, CAudioVizData* item) override
    {
        stamps.push_back(item->time);
        kinds.push_back(item->kind);
    }
    std::vector<double> stamps;
    std::vector<int32_t> kinds;
};

} // namespace

// The bridge gets the instance's own definition and values; a write changes
// what it reads only through the audio side's echo, inside one undo step
// named after the parameter and the group's real name.
TEST_F(InstanceLoop, aBridgeFollowsTheRealParameterAndWritesShowAfterTheEcho)
{
    CParamBridgeAudio* bridge = editorBridge("plugin.modMain.io-params.in-routing");
    ASSERT_NE(bridge, nullptr);
    ASSERT_TRUE(bridge->isActive());
    EXPECT_EQ(text(bridge->getParamInfo().visualName), "Input routing");
    EXPECT_TRUE(bridge->isDiscrete());
    ASSERT_GE(editorProbe->events.size(), 8u);
    EXPECT_EQ(editorProbe->events[0], "0 0 0 -");
    double before[4] = {};
    bridge->getValues(0, 1, before);
    EXPECT_EQ(before[0], 2.0);
    editorProbe->events.clear();
    bridge->beginChange(0, false, -1, nullptr);
    CUIParamValue written;
    written[0] = 1.0;
    bridge->setValue(0, 1, written);
    bridge->commitChange();
    ASSERT_FALSE(editorProbe->events.empty());
    EXPECT_EQ(editorProbe->events.back(), "0 1 1 0");
    double after[4] = {};
    bridge->getValues(0, 1, after);
    EXPECT_EQ(after[0], 1.0);
    ASSERT_GT(realClient->undoNames().count(), 0);
    CString groupName;
    realClient->getGroupName(groupName, 0);
    const std::string last = text(*realClient->undoNames().at(realClient->undoNames().count() - 1));
    EXPECT_EQ(last, "Input routing change (" + text(groupName) + ")");
}

// A drag on a band gain (three writes between one begin and one end) is one
// entry of the instance's undo history, named after the parameter and the
// group it changed.
TEST_F(InstanceLoop, aDragOnABandGainIsOneNamedUndoStep)
{
    CParamBridgeAudio* bridge = realBridge("gain-bridge", "plugin.modMain.modTavelEQ.eq-params.gain");
    ASSERT_NE(bridge, nullptr);
    auto* owner = built<CTestParamOwner>(editorUi, "test:param-owner", "knob");
    auto* gain = built<CUIParam>(owner, "ui:ui-param", "gain", {{"bridge", "ui.gain-bridge"}, {"element", "1"}});
    ASSERT_NE(gain, nullptr);
    ASSERT_TRUE(gain->isActive());
    const int undoSteps = realClient->undoNames().count();
    owner->calls.clear();
    gain->beginChange(false, -1, nullptr);
    for (double db : {1.5, 3.0, 4.5}) {
        CUIParamValue written;
        written[0] = db;
        gain->setValue(0, written, -1);
    }
    gain->endChange();
    EXPECT_EQ(gain->getValue(0, -1)[0], 4.5);
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"update gain 1 1", "update gain 1 1", "update gain 1 1"}));
    ASSERT_EQ(realClient->undoNames().count(), undoSteps + 1);
    CString groupName;
    realClient->getGroupName(groupName, 0);
    EXPECT_EQ(text(*realClient->undoNames().at(undoSteps)), "Filter gain change (" + text(groupName) + ")");
}

// A sine through the instance gives meter items, handed over in stamp
// order on the audio side's clock.
TEST_F(InstanceLoop, aPlayingInstanceGivesMeterItemsInStampOrder)
{
    CObject* templ = nullptr;
    ASSERT_EQ(firstLine(editorUi->addChild(templ, CString("core:object"), CString("timer-template"), false)), "");
    templ->setDefinition(new CTimerTemplate);
    editorUi->addTemplate(CString("viz-timer"), templ);
    CObject* made = nullptr;
    ASSERT_EQ(
        (build(editorUi, "ui:viz-exchange", "viz-exchange",
               {{"interface-client", "ui.interface-client"}, {"viz-fps", "30"}, {"timer-tag", "viz-timer"}}, &made)),
        "");
    auto* exchange = dynamic_cast<CVizExchange*>(made);
    ASSERT_NE(exchange, nullptr);
    CStampListener meter;
    exchange->addListener(&meter, CString("plugin.modMain.modMeterOut"), -1, -1, -1);
    for (int frame = 0; frame < 20; ++frame) {
        play(0.05);
        ASSERT_EQ(firstLine(exchange->runEvent(CString("on-timer"))), "");
    }
    ASSERT_GT(meter.stamps.size(), 2u);
    for (size_t i = 1; i < meter.stamps.size(); ++i)
        EXPECT_LE(meter.stamps[i - 1], meter.stamps[i]) << i;
    for (int32_t kind : meter.kinds)
        EXPECT_EQ(kind, CAudioVizData::kKindMeter);
    exchange->removeListener(&meter, CString("plugin.modMain.modMeterOut"));
}

} // namespace zul::uiparams_test
