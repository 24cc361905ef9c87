#include "MetersTestSupport.h"

#include "Audio/Viz/CAudioVizDataMeter.h"
#include "Core/CClassInfo.h"
#include "Support/UI/CHeadlessRenderer.h"
#include "UI/Params/Base/EditorOnInstance.h"
#include "UI/Params/CValueList.h"
#include "UI/Views/CRenderClock.h"
#include "UI/Views/CWindowSharedData.h"

namespace zul::meters_test {

CodeNode node(const char* tag, const char* name, Attrs attrs, std::vector<CodeNode> children)
{
    return CodeNode{tag, name, std::move(attrs), std::move(children)};
}

CodeNode listenerNode(const char* name, Attrs attrs, std::vector<CodeNode> children)
{
    // The default goes in front, so a viz-name given by the caller comes after it in the list.
    attrs.insert(attrs.begin(), {"viz-name", "meter"});
    return node("ui:level-meter-listener", name, std::move(attrs), std::move(children));
}

std::vector<std::string> textsOf(const CValueList& list)
{
    std::vector<std::string> texts;
    for (const CString* item : list.texts())
        texts.push_back(text(*item));
    return texts;
}

CError* CTestMeterOwner::init()
{
    if (CError* error = CObject::init())
        return error;
    // Both answers are fixed here at init: raw defaults to true, multiband to false when the
    // attribute is absent.
    raw = getAttrBool(CString("is-raw-data"), true);
    multiband = getAttrBool(CString("is-multiband-display"), false);
    return nullptr;
}

CError* CTestMeterOwner::initChilds()
{
    if (CError* error = CObject::initChilds())
        return error;
    // Listeners are attached only once the base has initialised the children without an error.
    return initListeners(*this);
}

CError* CTestMeterOwner::updateLevels()
{
    calls.push_back("update");
    return nullptr;
}

// The call is logged before any check, so resets and outdated items show up in calls too. The
// listener index is used unchecked and must be one that initListeners set up.
void CTestMeterOwner::setBandLevel(int32_t listener, int32_t band, double time)
{
    calls.push_back("band " + std::to_string(band));
    const CLevelMeterListener& source = *listeners[listener];
    if (band < 0) {
        // A reset puts the gains back to 1.0 but keeps their number and leaves bandTimes alone, so
        // an item older than the last one is still ignored afterwards.
        gains.assign(gains.size(), 1.0);
        return;
    }
    // The filler lies far below real item times, so the first item of a band passes the check
    // below. Band 2 on an empty vector makes three entries.
    if (size_t(band) >= bandTimes.size())
        bandTimes.resize(size_t(band) + 1, -1e300);
    // Only a strictly older time is dropped; a second item with the same time overwrites the gain.
    if (time < bandTimes[size_t(band)])
        return;
    bandTimes[size_t(band)] = time;
    // The vector grows to the listener's band count and does not shrink. The band has to be below
    // that count for the write that follows.
    if (gains.size() < size_t(source.bandCount()))
        gains.resize(size_t(source.bandCount()), 1.0);
    gains[size_t(band)] = source.bandValues[band];
}

void CTestMeterOwner::setChannelLevel(int32_t, int32_t channel, double)
{
    calls.push_back("channel " + std::to_string(channel));
}

void CTestMeterOwner::listenerUpdated(int32_t listener)
{
    calls.push_back("updated " + std::to_string(listener));
}

void CTestMeterOwner::updateThresholds()
{
    calls.push_back("thresholds");
}

void CUpdateCounter::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    // The message name here must match the one listenTo passes, or updates stays at 0.
    ZUL_MESSAGE_HANDLER(info, CUpdateCounter, "on-update", onUpdate);
}

CError* CUpdateCounter::onUpdate()
{
    ++updates;
    return nullptr;
}

void CUpdateCounter::listenTo(const CObject& source)
{
    // The source is bound by its full name, so it needs its name and place in the tree before this
    // call.
    listenObject(source.fullName(), CString("update"), CString("on-update"));
}

// Returns null when the renderer, the shared data or the root view could not be built. The EXPECT
// checks only report and do not stop the function, hence the null checks on the casts.
CView* buildWindow(CObject& ui)
{
    CObject* made = nullptr;
    EXPECT_EQ(firstLine(buildCodeNode(ui, node("ui:window-shared-data", "window-shared-data"))), "");
    EXPECT_EQ(firstLine(buildCodeNode(ui, node("test:headless-renderer", "window"), &made)), "");
    auto* renderer = dynamic_cast<CHeadlessRenderer*>(made);
    auto* shared = dynamic_cast<CWindowSharedData*>(ui.findChild(CString("window-shared-data")));
    EXPECT_EQ(firstLine(buildCodeNode(ui, node("ui:dynamic-palette", "palette"))), "");
    if (!renderer || !shared)
        return nullptr;
    shared->registerRenderer(renderer->fullName());
    // Cleared so that a failed build of the root view cannot leave the renderer behind as the
    // result.
    made = nullptr;
    EXPECT_EQ(firstLine(buildCodeNode(
                  ui,
                  node("ui:view", "root",
                       {{"is-root-view", "1"}, {"window", "ui.window"}, {"width", "200"}, {"height", "200"}}),
                  &made)),
              "");
    auto* root = dynamic_cast<CView*>(made);
    if (root)
        renderer->setRootView(root);
    return root;
}

// The group alone picks the text; a group without an entry gives an empty string, and find keeps
// the map from gaining one.
void CGroupTextBridge::getValueText(int group, int, int, CString& out, int)
{
    const auto found = groupTexts.find(group);
    out = CString(found == groupTexts.end() ? "" : found->second.c_str());
}

void MetersTest::SetUpTestSuite()
{
    UIParamsTest::SetUpTestSuite();
    static const CCreatorRecord table[] = {
        ZUL_CREATOR("test:headless-renderer", CHeadlessRenderer),
        ZUL_CREATOR("test:meter-owner", CTestMeterOwner),
        ZUL_CREATOR("test:update-counter", CUpdateCounter),
        ZUL_CREATOR("test:list-bridge", uiparams_test::CListBridge),
        ZUL_CREATOR("test:group-text-bridge", CGroupTextBridge),
        ZUL_CREATOR_TABLE_END,
    };
    ASSERT_EQ(firstLine(CCreatorRegistry::registerTable(table)), "");
}

void MetersTest::SetUp()
{
    UIParamsTest::SetUp();
    // The clock is set by hand and starts each test at 0, whatever time the previous test left.
    CRenderClock::set(0.0);
    // The exchange built next names its timer by tag, so the template goes in first.
    ASSERT_EQ(uiparams_test::addVizTimerTemplate(*ui), "");
    CObject* made = nullptr;
    ASSERT_EQ(firstLine(buildCodeNode(
                  *ui,
                  node("ui:viz-exchange", "viz-exchange",
                       {{"interface-client", "ui.interface-client"}, {"viz-fps", "30"}, {"timer-tag", "viz-timer"}}),
                  &made)),
              "");
    exchange = dynamic_cast<CVizExchange*>(made);
    ASSERT_NE(exchange, nullptr);
    rootView = buildWindow(*ui);
    ASSERT_NE(rootView, nullptr);
}

void MetersTest::TearDown()
{
    // Both pointers refer into the tree that the base tears down, so they are dropped before it
    // goes.
    exchange = nullptr;
    rootView = nullptr;
    UIParamsTest::TearDown();
}

CTestMeterOwner* MetersTest::makeOwner(const char* name, Attrs attrs, std::vector<CodeNode> children,
                                       std::string* error)
{
    CObject* made = nullptr;
    const std::string line =
        firstLine(buildCodeNode(*ui, node("test:meter-owner", name, std::move(attrs), std::move(children)), &made));
    // A caller that expects a failure passes error and checks the line itself; without it, a
    // non-empty line fails the test. The result can be null either way.
    if (error)
        *error = line;
    else
        EXPECT_EQ(line, "") << name;
    return dynamic_cast<CTestMeterOwner*>(made);
}

CLevelMeterBase* MetersTest::makeMeter(const char* name, Attrs attrs, std::vector<CodeNode> children,
                                       std::string* error)
{
    // Width and height end up in front, in that order, and the caller's attributes follow them.
    attrs.insert(attrs.begin(), {"height", "100"});
    attrs.insert(attrs.begin(), {"width", "20"});
    CObject* made = nullptr;
    const std::string line = firstLine(
        buildCodeNode(*rootView, node("ui:level-meter-base", name, std::move(attrs), std::move(children)), &made));
    if (error)
        *error = line;
    else
        EXPECT_EQ(line, "") << name;
    return dynamic_cast<CLevelMeterBase*>(made);
}

CValueList* MetersTest::makeList(const char* name, const std::vector<std::string>& items)
{
    CObject* made = nullptr;
    EXPECT_EQ(
        firstLine(buildCodeNode(*ui,
                                node("ui:value-list-manual", name,
                                     {{"add-empty-value", "0"}, {"is-add-manual-items", "0"}, {"separator-char", ""}}),
                                &made)),
        "");
    auto* list = dynamic_cast<CValueList*>(made);
    if (!list)
        return nullptr;
    // The texts are set through setItems after the build, not as attributes of the node.
    CStringList texts;
    for (const std::string& item : items)
        texts.add(CString(item.c_str()));
    EXPECT_EQ(firstLine(list->setItems(texts)), "");
    return list;
}

void MetersTest::deliver(const char* vizName, int32_t channel, double value, double peak, int32_t band, int32_t group,
                         double time)
{
    auto* item = new CAudioVizDataMeter;
    item->channel = channel;
    item->band = band;
    item->group = group;
    item->time = time;
    item->level1 = value;
    item->level2 = peak;
    exchange->dispatchVizItem(CString(vizName), item);
    // Gives up the reference held here since new; the item must not be touched after this.
    item->release();
}

} // namespace zul::meters_test
