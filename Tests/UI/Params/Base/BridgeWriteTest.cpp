#include "UI/Params/Base/UIParamsTestSupport.h"

#include "Audio/Interface/CAudioInterfaceBase.h"
#include "Core/CAttrMap.h"
#include "Core/CDataBlock.h"
#include "Core/CMemoryReader.h"
#include "UI/Params/Base/EditorOnInstance.h"

#include <algorithm>

namespace zul::uiparams_test {

namespace {

// A bridge on an active definition with defaults 1, 2 and, unless told
// otherwise, group 0 holding three elements 10, 11, 12.
class BridgeWrite : public UIParamsTest {
protected:
    CParamBridgeAudio* activeBridge(const ParamDesc& desc = ParamDesc(), bool cached = true)
    {
        ParamDesc used = desc;
        used.defaults = {1.0, 2.0};
        CParamBridgeAudio* bridge = makeBridge("gain-bridge");
        sendInfo(bridge->listenerId(), used);
        if (cached)
            sendValues(bridge->listenerId(), 0, 0, {10.0, 11.0, 12.0}, true, used);
        clearSent();
        return bridge;
    }

    CUIParamValue value(double v)
    {
        CUIParamValue result;
        result[0] = v;
        return result;
    }

    // The fields of message type, after the type: ints read in order.
    std::vector<int32_t> ints(const Bytes& message, int count)
    {
        CMemoryReader reader(message.data(), static_cast<int32_t>(message.size()));
        std::vector<int32_t> fields(size_t(count + 1), 0);
        for (int32_t& field : fields)
            EXPECT_EQ(firstLine(reader.readInt(field)), "");
        fields.erase(fields.begin());
        return fields;
    }

    std::vector<std::string> undoTexts()
    {
        std::vector<std::string> texts;
        for (const Bytes& message : sentOfType(0))
            texts.push_back(beginText(message));
        return texts;
    }
};

} // namespace

// A write past the cached end first fills the gap from the defaults
// (element e from default e, beyond them default 0), outside the edit that
// is open: neither its undo step nor the host names elements the edit never
// wrote. Inside the cache a write covers exactly the written element.
TEST_F(BridgeWrite, writesFillTheHoleAfterTheCachedEndFromTheDefaultsOutsideTheEdit)
{
    CParamBridgeAudio* bridge = activeBridge();
    bridge->beginChange(0, false, -1, nullptr);
    const int32_t edit = bridge->transactionId();
    ASSERT_NE(edit, -1);
    bridge->setValue(0, 5, value(7.0));
    bridge->setValue(0, 1, value(8.0));
    bridge->setValue(2, 1, value(9.0));
    const std::vector<Bytes> sent = sentOfType(7);
    ASSERT_EQ(sent.size(), 5u);
    const SentValues hole = readSentValues(sent[0]);
    EXPECT_EQ((std::vector<int32_t>{hole.group, hole.first, hole.count}), (std::vector<int32_t>{0, 3, 2}));
    EXPECT_EQ(hole.values, (std::vector<double>{1.0, 1.0}));
    EXPECT_FALSE(hole.replace);
    EXPECT_EQ(hole.listenerId, bridge->listenerId());
    EXPECT_EQ(hole.transactionId, -1);
    const SentValues written = readSentValues(sent[1]);
    EXPECT_EQ((std::vector<int32_t>{written.group, written.first, written.count}), (std::vector<int32_t>{0, 5, 1}));
    EXPECT_EQ(written.values, std::vector<double>{7.0});
    EXPECT_EQ(written.transactionId, edit);
    const SentValues inside = readSentValues(sent[2]);
    EXPECT_EQ((std::vector<int32_t>{inside.first, inside.count}), (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(inside.values, std::vector<double>{8.0});
    EXPECT_EQ(inside.transactionId, edit);
    const SentValues uncachedHole = readSentValues(sent[3]);
    EXPECT_EQ((std::vector<int32_t>{uncachedHole.group, uncachedHole.first, uncachedHole.count}),
              (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(uncachedHole.values, std::vector<double>{1.0});
    EXPECT_EQ(uncachedHole.transactionId, -1);
    const SentValues uncached = readSentValues(sent[4]);
    EXPECT_EQ((std::vector<int32_t>{uncached.group, uncached.first, uncached.count}), (std::vector<int32_t>{2, 1, 1}));
    EXPECT_EQ(uncached.values, std::vector<double>{9.0});
    EXPECT_TRUE(bridge->isChanged());
    EXPECT_EQ(bridge->getElementCount(0), 3);
}

// Normalized writes go through the converter; replace ends the group, which
// shows only once the audio side echoes the change.
TEST_F(BridgeWrite, normalizedWritesReplaceOnlyAfterTheEcho)
{
    CParamBridgeAudio* bridge = activeBridge();
    sendValues(bridge->listenerId(), 0, 0, {10.0, 11.0, 12.0, 13.0}, true);
    clearSent();
    const CUIParamValue values[] = {value(0.5), value(0.75)};
    bridge->setNormalizedValues(0, 0, 2, values, true);
    ASSERT_EQ(sentOfType(7).size(), 1u);
    const SentValues sent = readSentValues(sentOfType(7)[0]);
    EXPECT_EQ((std::vector<int32_t>{sent.first, sent.count}), (std::vector<int32_t>{0, 2}));
    EXPECT_TRUE(sent.replace);
    EXPECT_EQ(sent.values, (std::vector<double>{0.0, 5.0}));
    EXPECT_EQ(bridge->getElementCount(0), 4);
    sendValues(bridge->listenerId(), 0, 0, sent.values, true);
    EXPECT_EQ(bridge->getElementCount(0), 2);
}

TEST_F(BridgeWrite, inactiveBridgesSendNoValues)
{
    CParamBridgeAudio* bridge = makeBridge("gain-bridge");
    clearSent();
    bridge->setValue(0, 0, value(1.0));
    bridge->setValueText(0, 0, 0, CString("1"));
    bridge->copyGroup(0, 1, -1);
    bridge->beginChange(0, false, -1, nullptr);
    EXPECT_TRUE(connector->sent.empty());
    EXPECT_FALSE(bridge->isChanged());
}

// A copy takes the source's cached elements into the given transaction; a
// source the cache does not hold would empty the target and is refused.
TEST_F(BridgeWrite, copyGroupCopiesCachedGroupsAndRefusesUncachedOnes)
{
    CParamBridgeAudio* bridge = activeBridge();
    bridge->copyGroup(0, 1, 77);
    ASSERT_EQ(sentOfType(7).size(), 1u);
    const SentValues sent = readSentValues(sentOfType(7)[0]);
    EXPECT_EQ((std::vector<int32_t>{sent.group, sent.first, sent.count, sent.transactionId}),
              (std::vector<int32_t>{1, 0, 3, 77}));
    EXPECT_TRUE(sent.replace);
    EXPECT_EQ(sent.values, (std::vector<double>{10.0, 11.0, 12.0}));
    EXPECT_FALSE(bridge->isChanged());
    clearSent();
    bridge->copyGroup(3, 0, 77);
    bridge->copyGroup(-1, 0, 77);
    EXPECT_TRUE(connector->sent.empty());
}

// The bridge's own transaction is named after the parameter and its
// groups: by number until the client has the group names, then by name.
TEST_F(BridgeWrite, undoTextsNameTheParameterAndItsGroups)
{
    struct Case {
        bool singleGroup;
        int group;
        std::vector<int> groups;
        const char* text;
        bool named;
    } cases[] = {
        {true, 1, {}, "Gain change", false},
        {false, 1, {}, "Gain change (2)", false},
        {false, 1, {0, 2}, "Gain change (1, 3)", false},
        {false, 0, {4}, "Gain change (5)", false},
        {true, 1, {}, "Gain change", true},
        {false, 1, {}, "Gain change (Side)", true},
        {false, 1, {0, 2}, "Gain change (Main, Aux)", true},
        {false, 0, {2}, "Gain change (Aux)", true},
    };
    for (const Case& c : cases) {
        if (c.named)
            sendGroupNames({"Main", "Side", "Aux"});
        ParamDesc desc;
        desc.singleGroup = c.singleGroup;
        CParamBridgeAudio* bridge = activeBridge(desc);
        CArray<int> groups;
        for (int g : c.groups)
            groups.add(g);
        bridge->beginChange(c.group, true, 12, c.groups.empty() ? nullptr : &groups);
        ASSERT_EQ(sentOfType(0).size(), 1u);
        EXPECT_EQ(beginText(sentOfType(0)[0]), c.text);
        bridge->commitChange();
        bridge->destroyTree();
    }
}

// Writes of a gesture go into its transaction; a second begin cancels the
// first; commit without a transaction sends nothing.
TEST_F(BridgeWrite, ownTransactionsCarryTheWritesAndEndOnce)
{
    CParamBridgeAudio* bridge = activeBridge();
    bridge->beginChange(0, false, -1, nullptr);
    const int32_t first = bridge->transactionId();
    bridge->beginChange(0, false, -1, nullptr);
    const int32_t second = bridge->transactionId();
    bridge->setValue(0, 0, value(3.0));
    bridge->commitChange();
    bridge->commitChange();
    EXPECT_EQ(sentTypes(), (std::vector<int32_t>{0, 1, 0, 7, 2}));
    EXPECT_EQ(ints(sentOfType(1)[0], 1)[0], first);
    EXPECT_EQ(readSentValues(sentOfType(7)[0]).transactionId, second);
    EXPECT_EQ(ints(sentOfType(2)[0], 1)[0], second);
    EXPECT_EQ(bridge->transactionId(), -1);
}

// A caller's transaction is the caller's to end: letting go of it, taking
// another, beginning an own one or leaving the tree never cancels it, and
// the changed flag survives the detach.
TEST_F(BridgeWrite, attachedTransactionsAreNeverCancelledByTheBridge)
{
    CParamBridgeAudio* bridge = activeBridge();
    bridge->attachTransaction(500);
    bridge->setValue(0, 0, value(3.0));
    EXPECT_EQ(readSentValues(sentOfType(7)[0]).transactionId, 500);
    bridge->attachTransaction(-1);
    EXPECT_TRUE(bridge->isChanged());
    bridge->attachTransaction(501);
    EXPECT_FALSE(bridge->isChanged());
    bridge->attachTransaction(502);
    bridge->beginChange(0, false, -1, nullptr);
    bridge->attachTransaction(503);
    EXPECT_EQ(sentTypes(), (std::vector<int32_t>{7, 0, 1}));
    EXPECT_EQ(ints(sentOfType(1)[0], 1)[0], ints(sentOfType(0)[0], 1)[0]);
    clearSent();
    bridge->destroyTree();
    EXPECT_EQ(sentTypes(), std::vector<int32_t>{6});
}

TEST_F(BridgeWrite, leavingTheTreeCancelsTheOwnTransaction)
{
    CParamBridgeAudio* bridge = activeBridge();
    bridge->beginChange(0, false, -1, nullptr);
    const int32_t id = bridge->transactionId();
    clearSent();
    bridge->destroyTree();
    EXPECT_EQ(sentTypes(), (std::vector<int32_t>{6, 1}));
    EXPECT_EQ(ints(sentOfType(1)[0], 1)[0], id);
}

// A reset with undo and no transaction is wrapped in one of its own; with a
// transaction it joins it; the "reset" message fills in its defaults.
TEST_F(BridgeWrite, resetsAreNamedAndTheMessageTakesItsDefaults)
{
    CParamBridgeAudio* bridge = activeBridge();
    const int32_t listener = bridge->listenerId();
    bridge->reset(-1, -1, -1, true, false);
    bridge->reset(2, -1, -1, true, true);
    EXPECT_EQ(undoTexts(), (std::vector<std::string>{"Gain reset", "Gain reset (3)"}));
    EXPECT_EQ(sentTypes(), (std::vector<int32_t>{0, 8, 2, 0, 8, 2}));
    const std::vector<int32_t> wrapped = ints(sentOfType(8)[1], 5);
    EXPECT_EQ(wrapped, (std::vector<int32_t>{listener, 2, -1, ints(sentOfType(0)[1], 1)[0], 1}));
    clearSent();
    bridge->reset(1, 3, 40, true, false);
    bridge->reset(1, 3, -1, false, false);
    CAttrMap none;
    ASSERT_EQ(firstLine(bridge->runEvent(CString("reset"), none)), "");
    CAttrMap attrs;
    attrs.findOrInsert("group")->setFromChars("1");
    attrs.findOrInsert("undo-id")->setFromChars("x");
    attrs.findOrInsert("do-create-undo")->setFromChars("true");
    ASSERT_EQ(firstLine(bridge->runEvent(CString("reset"), attrs)), "");
    EXPECT_EQ(sentTypes(), (std::vector<int32_t>{8, 8, 8, 0, 8, 2}));
    EXPECT_EQ(ints(sentOfType(8)[0], 5), (std::vector<int32_t>{listener, 1, 3, 40, 0}));
    EXPECT_EQ(ints(sentOfType(8)[1], 5), (std::vector<int32_t>{listener, 1, 3, -1, 0}));
    EXPECT_EQ(ints(sentOfType(8)[2], 5), (std::vector<int32_t>{listener, 0, 0, -1, 0}));
    EXPECT_EQ(undoTexts(), std::vector<std::string>{"Gain reset (2)"});
    sendGroupNames({"Main", "Side", "Aux"});
    clearSent();
    bridge->reset(2, 0, -1, true, false);
    EXPECT_EQ(undoTexts(), std::vector<std::string>{"Gain reset (Aux)"});
}

// Text writes read in the display unit; a text that does not read sends
// nothing.
TEST_F(BridgeWrite, valueTextsOfFloatParametersSendOnlyNumbers)
{
    CParamBridgeAudio* bridge = activeBridge();
    bridge->setValueText(0, 1, 0, CString("abc"));
    bridge->setValueText(0, 1, 1, CString("3"));
    EXPECT_TRUE(connector->sent.empty());
    bridge->setValueText(0, 1, 0, CString("3.5"));
    ASSERT_EQ(sentOfType(7).size(), 1u);
    EXPECT_EQ(readSentValues(sentOfType(7)[0]).values, std::vector<double>{3.5});
    bridge->setDataItem(0, 1, 0, CDataBlock());
    EXPECT_EQ(sentOfType(7).size(), 1u);
}

// A string or raw write carries its own item alone and leaves the cache's
// items as the audio side last sent them, however many writes are made.
TEST_F(BridgeWrite, stringAndRawWritesSendOnlyTheWrittenItem)
{
    ParamDesc desc;
    desc.converters = {"shared::audio.paramcvt.text"};
    desc.dataType = CAudioParamInfo::kDataString;
    CParamBridgeAudio* bridge = activeBridge(desc);
    const int itemsBefore = bridge->cachedValues().items().count();
    for (const char* written : {"Kick", "Snare", "Hat"})
        bridge->setValueText(0, 1, 0, CString(written));
    EXPECT_EQ(bridge->cachedValues().items().count(), itemsBefore);
    const std::vector<Bytes> sent = sentOfType(7);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(readSentValues(sent[2]).texts, std::vector<std::string>{"Hat"});
    EXPECT_EQ(sent[0].size() + 1, sent[1].size());
    CString shown;
    bridge->getValueText(0, 1, 0, shown, 0);
    EXPECT_EQ(text(shown), "11.000000");
}

// A gesture left open by a bridge that goes after its client (here a child
// of the client connector, which goes after the client) is cancelled when
// the client goes: no transaction stays open on the audio side, whose
// teardown would otherwise end the host edits of an instance half gone.
class BridgeOnInstance : public UIParamsTest {};

TEST_F(BridgeOnInstance, aGestureOfABridgeThatOutlivesItsClientIsCancelledWithTheClient)
{
    EditorOnInstance instance;
    ASSERT_EQ(instance.open(), "");
    CObject* connector = instance.ui->findChild(CString("interface-client-connector"));
    ASSERT_NE(connector, nullptr);
    auto* bridge = built<CParamBridgeAudio>(
        connector, "ui:param-bridge", "gain-bridge",
        {{"interface-client", "ui.interface-client"}, {"param", "plugin.modMain.modTavelEQ.eq-params.gain"}});
    ASSERT_NE(bridge, nullptr);
    ASSERT_TRUE(bridge->isActive());
    bridge->beginChange(0, false, -1, nullptr);
    CUIParamValue written;
    written[0] = 4.5;
    bridge->setValue(0, 1, written);
    instance.editor->destroyTree();
    instance.editor = nullptr;
    EXPECT_EQ(instance.wrapper->interfaceBase->transactionCount(), 0);
    instance.close();
}

// A plain value the editor writes outside the parameter's range is kept at
// the range's end by the instance (a gain of 1e6 is not played).
TEST_F(BridgeOnInstance, writtenValuesOutsideTheRangeAreClampedToIt)
{
    EditorOnInstance instance;
    ASSERT_EQ(instance.open(), "");
    auto* bridge = built<CParamBridgeAudio>(
        instance.ui, "ui:param-bridge", "gain-bridge",
        {{"interface-client", "ui.interface-client"}, {"param", "plugin.modMain.modTavelEQ.eq-params.gain"}});
    ASSERT_NE(bridge, nullptr);
    ASSERT_TRUE(bridge->isActive());
    const double low = bridge->getMinValue(0);
    const double high = bridge->getMaxValue(0);
    ASSERT_LT(low, high);
    for (const double written : {1e6, -1e6, (low + high) / 2}) {
        bridge->beginChange(0, false, -1, nullptr);
        CUIParamValue value;
        value[0] = written;
        bridge->setValue(0, 1, value);
        bridge->commitChange();
        double read[4] = {};
        bridge->getValues(0, 1, read);
        EXPECT_EQ(read[0], std::clamp(written, low, high)) << written;
    }
}

} // namespace zul::uiparams_test
