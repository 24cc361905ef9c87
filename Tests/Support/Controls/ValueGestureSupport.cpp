#include "ValueGestureSupport.h"

#include "Core/CCreatorRegistry.h"
#include "Core/CStringList.h"
#include "Core/CTimerClass.h"
#include "Support/LogLines.h"
#include "UI/Controls/Values/CUIParamController.h"
#include "UI/Controls/Values/ValuesCreators.h"
#include "UI/Params/UIParamsCreators.h"
#include "UI/Text/TextCreators.h"

#include "StandInInput.h"

#include <sstream>

namespace zul::controls_test {

namespace {

void registerValueClasses()
{
    // SetUp runs for each test but the registry is static, so the tables go in on the first call
    // only.
    static bool registered = false;
    if (registered)
        return;
    // Set before the tables go in: a failed registration is reported by the first test and not
    // tried again.
    registered = true;
    static const CCreatorRecord testCreators[] = {
        ZUL_CREATOR("test:value-bridge", CValueTestBridge),
        {"test:value-holder", &createObjectOf<CValueHolderView>, &CView::registerMembers},
        ZUL_CREATOR_TABLE_END,
    };
    EXPECT_EQ(CCreatorRegistry::registerTable(kUIParamsCreators), nullptr);
    EXPECT_EQ(CCreatorRegistry::registerTable(kTextCreators), nullptr);
    EXPECT_EQ(CCreatorRegistry::registerTable(kValuesCreators), nullptr);
    EXPECT_EQ(CCreatorRegistry::registerTable(testCreators), nullptr);
    delete CTimerClass::instance().init(CString("Test Values "));
}

// Consumes the rest of the step, so it has to be the last read. It looks for a substring, which
// means a longer word containing the wanted one matches too.
bool hasWord(std::istringstream& words, const char* word)
{
    std::string rest;
    std::getline(words, rest);
    return rest.find(word) != std::string::npos;
}

} // namespace

void ValueControlsTest::SetUp()
{
    // The base comes first, since the lines below use m_ui and the shared pointer record.
    views_test::ViewsTest::SetUp();
    registerValueClasses();
    addCodeTemplate(*m_ui, "timer", "core:timer", node("core:timer", "timer", {}));
    globalSettings = views_test::addObject(*m_ui, "ui:global-settings", "global-settings");
    setPointer(100, 100);
    // Drops what was logged during the set-up, so the first takeWarps of a test returns only its
    // own calls.
    takeWarps();
}

void ValueControlsTest::TearDown()
{
    // The order matters: calls logged while the tree is torn down or messages are pumped are in
    // the logs before these are emptied, and so don't reach the next test.
    views_test::ViewsTest::TearDown();
    CWindowSystem::pumpMessages();
    takeWarps();
    resetStandInPointer();
}

CValueTestBridge* ValueControlsTest::addBridge(const char* name, int count)
{
    auto* bridge = dynamic_cast<CValueTestBridge*>(views_test::addObject(*m_ui, "test:value-bridge", name));
    if (bridge) {
        // The count must not be negative, as size_t would turn it into a huge number. A count of 3
        // gives the values 0.5, 0.5, 0.5 from element 0 on.
        bridge->setValues(0, std::vector<double>(size_t(count), 0.5));
        bridge->info.visualName = CString(name);
    }
    return bridge;
}

CodeNode ValueControlsTest::paramNode(const char* name, const std::string& bridge, Attrs more)
{
    Attrs attrs{{"name", name}, {"bridge", "ui." + bridge}, {"element", "0"}};
    // The extra attributes are appended, not merged: a name that is already among the fixed ones
    // stands in the list twice.
    attrs.insert(attrs.end(), more.begin(), more.end());
    return node("ui:ui-param", name, std::move(attrs));
}

std::string ValueControlsTest::buildRoot(std::vector<CodeNode> children)
{
    return build(views_test::rootNode({{"width", "400"}, {"height", "200"}}, std::move(children)));
}

std::string ValueControlsTest::buildController(const char* bridge, Attrs controllerAttrs, const char* name)
{
    Attrs attrs{{"ui-param", "^ui-param"}, {"timer-tag", "timer"}, {"update-fps", "0"}};
    attrs.insert(attrs.end(), controllerAttrs.begin(), controllerAttrs.end());
    return buildRoot({node(
        "test:value-holder", name, {{"width", "40"}, {"height", "40"}},
        {paramNode("ui-param", bridge), node("ui:ui-param-controller", "ui-param-controller", std::move(attrs))})});
}

CUIParamController* ValueControlsTest::controller(const char* holder) const
{
    const std::string path = std::string("ui.root.") + holder + ".ui-param-controller";
    // Null when the object at the path is of another class. The tree has to be built first,
    // because the search starts at m_root.
    return dynamic_cast<CUIParamController*>(m_root->findObject(CString(path.c_str())));
}

void ValueControlsTest::setPointer(double x, double y)
{
    CHIDInfo& record = m_sharedData->pointer();
    // Current, previous and drag position all get the same value, so no distance is left over from
    // an earlier move.
    record.x = record.previousX = record.dragX = x;
    record.y = record.previousY = record.dragY = y;
}

void ValueControlsTest::pointer(double& x, double& y) const
{
    x = m_sharedData->pointer().dragX;
    y = m_sharedData->pointer().dragY;
}

void ValueControlsTest::run(CUIParamController& target, const std::string& script)
{
    CStringList steps;
    CString(script.c_str()).split(steps, ';', true);
    for (int i = 0; i < steps.count(); ++i) {
        std::istringstream words(test::text(steps[i]->trim()));
        std::string verb;
        words >> verb;
        if (verb == "begin") {
            int mode = 0, first = 0, count = 0;
            words >> mode >> first >> count;
            target.beginGesture(mode, first, count, nullptr);
        } else if (verb == "move") {
            double dy = 0, x = 0, y = 0;
            words >> dy;
            pointer(x, y);
            CHIDInfo& record = m_sharedData->pointer();
            // The step is relative to the drag position, and x and previousY stay as they are.
            // From (100, 100), "move -20" puts y and dragY at 80 while previousY remains 100.
            record.y = record.dragY = y + dy;
            std::string flags;
            // The flags are searched for in the rest of the step, so their order doesn't matter
            // and an absent one counts as false.
            std::getline(words, flags);
            target.dragMove(flags.find("shift") != std::string::npos, flags.find("invert") != std::string::npos,
                            flags.find("limit") != std::string::npos);
        } else if (verb == "value") {
            double value = 0;
            words >> value;
            target.setGestureValue(value);
        } else if (verb == "end") {
            target.endGesture();
        } else if (verb == "wheel") {
            double delta = 0;
            int first = 0, count = 0;
            words >> delta >> first >> count;
            target.wheelStep(delta, first, count, hasWord(words, "shift"));
        } else if (verb == "reset") {
            int first = 0, count = 0;
            words >> first >> count;
            target.resetValues(first, count);
        } else if (verb == "scale") {
            double factor = 0;
            int first = 0, count = 0;
            words >> factor >> first >> count;
            target.scaleValues(factor, first, count);
        } else if (verb == "tick") {
            // A failed ASSERT or FAIL leaves only this function: the remaining steps are skipped,
            // but the calling test goes on.
            ASSERT_NE(target.updateTimer, nullptr) << script;
            // Raises the timer's event directly, so this step doesn't advance the virtual clock.
            // The returned object is owned here and deleted.
            delete target.runEvent(CString("update-timer"));
        } else {
            FAIL() << "unknown step '" << verb << "' in " << script;
        }
    }
}

std::vector<std::string> ValueControlsTest::takeWarps()
{
    return takePointerCalls();
}

void ValueControlsTest::advance(uint32_t milliseconds)
{
    advanceVirtualClock(milliseconds);
}

} // namespace zul::controls_test
