/*
 * Builds the object tree each state switch test runs in, drives its bridges and turns the results
 * into strings that a test can compare. The fixture's SetUp registers the classes, makes the roots
 * and places the bridges, so that a switch built afterwards by buildSwitch can find the names in
 * its conditions. That call leaves its result in m_switch, which dynamicParams reads, while log
 * lines arrive through an observer and gather in m_log for logged to search.
 */
#include "StateSwitchTestSupport.h"

#include "Core/CAttrMap.h"
#include "Platform/CWindowSystem.h"
#include "UI/CWindowClass.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/UIParamsCreators.h"
#include "UI/Views/StateSwitch/StateSwitchCreators.h"

namespace zul::stateswitch_test {

void CValueBridge::change(int element, double value)
{
    // The value is stored before the event goes out, because a listener that calls getValues in
    // response reads this map. For change(3, 7), values[3] is 7 and the event names offset 3 with
    // a count of 1.
    values[element] = value;
    CAttrMap attrs;
    attrs.findOrInsert("group")->setInt(0);
    attrs.findOrInsert("element-offset")->setInt(element);
    attrs.findOrInsert("element-count")->setInt(1);
    CError* error = sendEvent(CString("param-change"), attrs, false);
    EXPECT_EQ(error, nullptr);
    delete error;
}

namespace {

void registerClasses()
{
    static bool registered = false;
    if (registered)
        return;
    // SetUp comes here for each test, but the creator tables and the window class are set up once
    // per process.
    registered = true;
    static const CCreatorRecord testCreators[] = {
        ZUL_CREATOR("test:value-bridge", CValueBridge),
        ZUL_CREATOR_TABLE_END,
    };
    EXPECT_EQ(CCreatorRegistry::registerTable(kCoreCreators), nullptr);
    EXPECT_EQ(CCreatorRegistry::registerTable(kUIParamsCreators), nullptr);
    EXPECT_EQ(CCreatorRegistry::registerTable(kStateSwitchCreators), nullptr);
    EXPECT_EQ(CCreatorRegistry::registerTable(testCreators), nullptr);
    CError* error = CWindowClass::instance().init(CString("Test State Switch "));
    EXPECT_EQ(error, nullptr);
    delete error;
}

CObject* built(CObject& parent, const char* tag, const char* name,
               std::vector<std::pair<std::string, std::string>> attrs = {})
{
    CObject* made = nullptr;
    CError* error = buildCodeNode(parent, CodeNode{tag, name, std::move(attrs), {}}, &made);
    // A failure is recorded without stopping the caller, so SetUp checks the pointers it needs
    // itself.
    EXPECT_EQ(error, nullptr) << name;
    delete error;
    return made;
}

} // namespace

void StateSwitchTest::SetUp()
{
    registerClasses();
    m_shared = new CObject;
    m_shared->makeRoot();
    m_shared->setNotifyServer(nullptr);
    CObject::setSharedRoot(m_shared);
    m_root = new CObject;
    m_root->makeRoot();
    m_root->setNotifyServer(new CNotifyServer);
    m_ui = built(*m_root, "ui:ui-event-bridge", "ui");
    ASSERT_NE(m_ui, nullptr);
    addCodeTemplate(*m_ui, "ui:ui-param", "ui:ui-param", CodeNode{"ui:ui-param", "", {}, {}});
    m_a = dynamic_cast<CValueBridge*>(built(*m_root, "test:value-bridge", "a"));
    m_b = dynamic_cast<CValueBridge*>(built(*m_root, "test:value-bridge", "b"));
    m_c = dynamic_cast<CValueBridge*>(built(*m_ui, "test:value-bridge", "c"));
    // The name ends in '!' so that "a![2]=3" can be read as bridge "a!" with '=', not as a
    // negation. No pointer is kept, as no test changes its value.
    built(*m_root, "test:value-bridge", "a!");
    ASSERT_TRUE(m_a && m_b && m_c);
    // Installed last, so m_log leaves out whatever building the tree logs.
    CLog::setObserver(&StateSwitchTest::captureLine, this);
}

void StateSwitchTest::TearDown()
{
    // The observer holds a pointer to this fixture, so it is removed before the fixture goes away.
    CLog::setObserver(nullptr, nullptr);
    m_root->destroyTree();
    m_shared->destroyTree();
    // Drains what is still posted, so that it does not run during the next test.
    CWindowSystem::pumpMessages();
}

std::string StateSwitchTest::buildSwitch(std::vector<std::pair<std::string, std::string>> attrs,
                                         std::vector<std::vector<std::pair<std::string, std::string>>> states)
{
    CodeNode description{"ui:state-switch", "sw", std::move(attrs), {}};
    for (auto& state : states)
        description.children.push_back(CodeNode{"ui:state-data", "state", std::move(state), {}});
    CObject* made = nullptr;
    CError* error = buildCodeNode(*m_ui, description, &made);
    // Replaced on each call, even after an error, and null when no switch was made.
    m_switch = dynamic_cast<CStateSwitch*>(made);
    std::string line = error && error->lineCount() ? textOf(error->line(0)) : "";
    delete error;
    return line;
}

CObject* StateSwitchTest::addPlain(const char* name, std::vector<std::pair<std::string, std::string>> attrs)
{
    return built(*m_ui, "core:object", name, std::move(attrs));
}

std::string StateSwitchTest::attr(const char* path, const char* name)
{
    CObject* object = m_root->findObject(CString(path));
    // Two different fallbacks tell a missing attribute from a missing object.
    return object ? textOf(object->getAttrStringCopy(CString(name), CString("<none>"))) : "<no object>";
}

std::string StateSwitchTest::describe(const CStateSwitch::CStateEntry& entry)
{
    std::string text;
    for (const CStateSwitch::CCondGroup* group : entry.groups) {
        if (!text.empty())
            text += "|";
        std::string conditions;
        for (const CStateSwitch::CCondition* condition : group->conditions) {
            if (!conditions.empty())
                conditions += "&";
            // The offset is written even when the condition gave none, and values come out in
            // decimal: "a!=!1&b=0X1f" reads back as "a[0]!=1&b[0]=31".
            conditions += textOf(condition->bridge) + "[" + std::to_string(condition->elementOffset) + "]" +
                          (condition->negate ? "!=" : "=");
            for (int i = 0; i < condition->values.count(); ++i)
                conditions += (i ? " " : "") + std::to_string(condition->values[i]);
        }
        text += conditions;
    }
    return text;
}

bool StateSwitchTest::logged(const std::string& part) const
{
    for (const std::string& line : m_log) {
        if (line.find(part) != std::string::npos)
            return true;
    }
    return false;
}

int StateSwitchTest::dynamicParams() const
{
    int count = 0;
    // Without a switch the loop ends at once and the count is 0.
    for (int i = 0; m_switch && i < m_switch->childCount(); ++i)
        count += dynamic_cast<CUIParam*>(m_switch->childAt(i)) != nullptr;
    return count;
}

void StateSwitchTest::captureLine(const CString& line, void* context)
{
    // The context is the fixture that SetUp passed along with this function.
    static_cast<StateSwitchTest*>(context)->m_log.push_back(textOf(line));
}

} // namespace zul::stateswitch_test
