#include "UI/Params/Base/ControlArrayTestSupport.h"
#include "UI/Params/Base/EditorOnInstance.h"

namespace zul::uiparams_test {

namespace {

using Shown = std::vector<std::string>;

const std::pair<std::string, std::string> kEditTag{"object-tag", "routing-button"};
const std::pair<std::string, std::string> kEditValues{"object-value-list", "ui.values"};

CodeNode valuesParam(const char* bridge)
{
    return codeNode("ui:ui-param", "ui-param-values", {{"bridge", bridge}});
}

std::string textAttr(CAttrMap& attrs, const char* name)
{
    CAttrValue* value = attrs.findValue(CString(name));
    const CString* shown = value ? value->readString() : nullptr;
    return shown ? text(*shown) : "<none>";
}

// The value each write message gave an element, in order: "element=value".
std::vector<std::string> writtenElements(const std::vector<Bytes>& writes, const std::vector<int32_t>& elements)
{
    std::vector<std::string> written;
    for (const Bytes& write : writes) {
        const SentValues sent = readSentValues(write);
        for (int32_t element : elements) {
            if (element >= sent.first && element < sent.first + sent.count)
                written.push_back(std::to_string(element) + "=" +
                                  std::to_string(int(sent.values[size_t(element - sent.first)])));
        }
    }
    return written;
}

class ControlArrayEdit : public ControlArrayTest {
protected:
    CError* popup(CObject* source, int32_t index, CAttrMap& attrs)
    {
        attrs.findOrInsert("source")->setFromCString(source->fullName());
        attrs.findOrInsert("index")->setInt(index);
        return array->runEvent(CString("popup-result"), attrs);
    }
};

} // namespace

// A pop-up position stands for its item's value (the position itself when
// the item has none), written above the parameter's minimum; a result that
// did not come from an object changes nothing.
TEST_F(ControlArrayEdit, aPopupResultWritesTheChosenValue)
{
    CParamBridgeAudio* bridge = elementsBridge("routing", {1, 1, 1}, 1, 33, {1});
    ASSERT_EQ(makeArray({kEditTag, kEditValues, {"object-count", "3"}}, {valuesParam("ui.routing")}), "");
    struct Case {
        std::vector<std::pair<std::string, int32_t>> items;
        int32_t position;
        int expected;
    };
    for (const Case& c : std::vector<Case>{
             {{{"---", 0}, {"A", 1}, {"B", 2}}, 2, 3}, {{{"---", 0}, {"A", 1}, {"E", 5}}, 2, 6}, {{}, 4, 5}}) {
        ASSERT_EQ(firstLine(values->setItems(c.items)), "");
        clearSent();
        CAttrMap attrs;
        ASSERT_EQ(firstLine(popup(array->object(1), c.position, attrs)), "");
        EXPECT_EQ(writtenElements(sentOfType(7), {1}), (Shown{"1=" + std::to_string(c.expected)})) << c.expected;
        EXPECT_EQ(sentOfType(0).size(), 1u);
    }
    clearSent();
    for (CObject* source : {static_cast<CObject*>(array), static_cast<CObject*>(rootView)}) {
        CAttrMap attrs;
        ASSERT_EQ(firstLine(popup(source, 1, attrs)), "");
    }
    EXPECT_TRUE(sentOfType(7).empty());
    EXPECT_EQ(bridge->getElementCount(0), 3);
}

// With unique values, the element that held the chosen value gives it up
// to the parameter's lowest value (not to 0, which lies outside this range),
// in the same change.
TEST_F(ControlArrayEdit, aUniqueValueIsTakenFromTheElementThatHeldIt)
{
    ASSERT_EQ(firstLine(values->setItems({{"---", 0}, {"A", 1}, {"B", 2}})), "");
    elementsBridge("routing", {3, 1, 1}, 1, 33, {1});
    ASSERT_EQ(makeArray({kEditTag, kEditValues, {"object-count", "3"}, {"is-unique-values-only", "1"}},
                        {valuesParam("ui.routing")}),
              "");
    clearSent();
    CAttrMap attrs;
    ASSERT_EQ(firstLine(popup(array->object(2), 2, attrs)), "");
    EXPECT_EQ(writtenElements(sentOfType(7), {0, 2}), (Shown{"2=3", "0=1"}));
    EXPECT_EQ(sentOfType(0).size(), 1u);
    EXPECT_EQ(sentOfType(2).size(), 1u);
}

// Attribute mode keeps the chosen item's value in the array's own
// "object-value", shows that item on every object and hands the value and
// its text to the message and to the array's commands for "popup-result";
// a value no item has gives the empty text.
TEST_F(ControlArrayEdit, attributeModeKeepsTheValueAndNamesItsItem)
{
    ASSERT_EQ(firstLine(values->setItems({{"---", 0}, {"Four", 4}, {"Nine", 9}})), "");
    auto* recorder = built<CCommandRecorder>(ui, "test:command-recorder", "recorder");
    ASSERT_EQ(makeArray({kEditTag, kEditValues, {"object-count", "2"}, {"is-attr-mode", "1"}, {"object-value", "0"}},
                        {codeNode("ui:view-command", "chosen",
                                  {{"on-event", "popup-result"},
                                   {"run-event", "record"},
                                   {"run-event-target", "/ui.recorder"},
                                   {"run-event-forward-params", "object-value object-value-string"}})}),
              "");
    CAttrMap attrs;
    ASSERT_EQ(firstLine(popup(array->object(0), 2, attrs)), "");
    EXPECT_EQ(recorder->records, (Shown{"object-value=9 object-value-string=Nine"}));
    EXPECT_EQ(attr(array, "object-value"), "9");
    EXPECT_EQ(textAttr(attrs, "object-value"), "9");
    EXPECT_EQ(textAttr(attrs, "object-value-string"), "Nine");
    EXPECT_EQ(shownObjects(), (Shown{"?|2|Nine", "?|2|Nine"}));
    CAttrMap outside;
    ASSERT_EQ(firstLine(popup(array->object(1), 7, outside)), "");
    EXPECT_EQ(textAttr(outside, "object-value"), "7");
    EXPECT_EQ(textAttr(outside, "object-value-string"), "");
    EXPECT_EQ(shownObjects(), (Shown{"?|-1|?|e", "?|-1|?|e"}));
}

// A text picks the first item that equals it exactly; a text that none
// equals only refreshes.
TEST_F(ControlArrayEdit, aValueIsSetByItsText)
{
    ASSERT_EQ(firstLine(values->setItems({{"---", 0}, {"L", 1}, {"R", 2}, {"Dup", 3}, {"x", 4}, {"Dup", 5}})), "");
    ASSERT_EQ(makeArray({kEditTag, kEditValues, {"object-count", "1"}, {"is-attr-mode", "1"}, {"object-value", "1"}}),
              "");
    for (const auto& [wanted, expected] : std::vector<std::pair<const char*, const char*>>{
             {"Dup", "3"}, {"dup", "3"}, {"R", "2"}, {"", "2"}, {"R ", "2"}}) {
        CAttrMap attrs;
        attrs.findOrInsert("string")->setFromChars(wanted);
        ASSERT_EQ(firstLine(array->runEvent(CString("set-object-value-by-string"), attrs)), "");
        EXPECT_EQ(attr(array, "object-value"), expected) << wanted;
        EXPECT_EQ(attr(button(0), "object-value"), expected) << wanted;
    }
}

namespace {

// The routing buttons of a real instance: one per input, their values the
// instance's input routing (internal channel, 0 for none).
class ControlArrayOnInstance : public ControlArrayTest {
protected:
    void SetUp() override
    {
        ControlArrayTest::SetUp();
        ASSERT_EQ(instance.open(), "");
        buildWindow(instance.ui);
        ASSERT_EQ(
            build(instance.ui, "ui:param-bridge", "routing-bridge",
                  {{"interface-client", "ui.interface-client"}, {"param", "plugin.modMain.io-params.in-routing"}}),
            "");
        ASSERT_EQ(firstLine(values->setItems({{"---", 0}, {"A", 1}, {"B", 2}, {"C", 3}})), "");
        ASSERT_EQ(makeArray({kEditTag, kEditValues, {"object-count", "2"}, {"is-unique-values-only", "1"}},
                            {valuesParam("ui.routing-bridge")}),
                  "");
        routing = dynamic_cast<CUIParam*>(array->findChild(CString("ui-param-values")));
        ASSERT_NE(routing, nullptr);
    }

    void TearDown() override
    {
        instance.close();
        ControlArrayTest::TearDown();
    }

    std::vector<int> routed() const { return {int(routing->getValue(0, -1)[0]), int(routing->getValue(1, -1)[0])}; }

    CError* toggle(int32_t index)
    {
        CAttrMap attrs;
        attrs.findOrInsert("object-index")->setInt(index);
        return array->runEvent(CString("toggle-default-value"), attrs);
    }

    EditorOnInstance instance;
    CUIParam* routing = nullptr;
};

} // namespace

// Choosing for one input the channel the other plays moves it there and
// the other to the lowest value, in one undo step of the instance; the
// buttons show the values the instance sends back.
TEST_F(ControlArrayOnInstance, uniqueValuesMoveTogetherInOneUndoStep)
{
    ASSERT_EQ(routed(), (std::vector<int>{1, 2}));
    EXPECT_EQ(shownObjects(), (Shown{"?|1|A", "?|2|B"}));
    const int steps = instance.client->undoNames().count();
    CAttrMap attrs;
    attrs.findOrInsert("source")->setFromCString(array->object(1)->fullName());
    attrs.findOrInsert("index")->setInt(1);
    ASSERT_EQ(firstLine(array->runEvent(CString("popup-result"), attrs)), "");
    EXPECT_EQ(routed(), (std::vector<int>{0, 1}));
    EXPECT_EQ(shownObjects(), (Shown{"?|0|---", "?|1|A"}));
    ASSERT_EQ(instance.client->undoNames().count(), steps + 1);
    EXPECT_EQ(text(*instance.client->undoNames().at(steps)).rfind("Input routing change", 0), 0u);
}

// A toggle sets a moved input to its default and remembers the move; the
// next brings the move back. Each "element" remembers on its own, and only
// the objects' indices are toggled.
TEST_F(ControlArrayOnInstance, togglesSwitchBetweenTheDefaultAndTheRememberedValue)
{
    CUIParamValue three;
    three[0] = 3.0;
    routing->setValue(1, three, -1);
    ASSERT_EQ(routed(), (std::vector<int>{1, 3}));
    for (const std::vector<int>& expected : {std::vector<int>{1, 2}, {1, 3}, {1, 2}}) {
        ASSERT_EQ(firstLine(toggle(1)), "");
        EXPECT_EQ(routed(), expected);
    }
    ASSERT_EQ(firstLine(array->setAttrString(CString("element"), CString("1"), true)), "");
    ASSERT_EQ(firstLine(toggle(1)), "");
    EXPECT_EQ(routed(), (std::vector<int>{1, 2}));
    ASSERT_EQ(firstLine(array->setAttrString(CString("element"), CString("0"), true)), "");
    ASSERT_EQ(firstLine(toggle(1)), "");
    EXPECT_EQ(routed(), (std::vector<int>{1, 3}));
    EXPECT_EQ(shownObjects(), (Shown{"?|1|A", "?|3|C"}));
    for (int32_t outside : {-1, 2, 1000000}) {
        ASSERT_EQ(firstLine(toggle(outside)), "");
        EXPECT_EQ(routed(), (std::vector<int>{1, 3}));
        EXPECT_EQ(routing->getElementCount(-1), 2) << outside;
    }
}

} // namespace zul::uiparams_test
