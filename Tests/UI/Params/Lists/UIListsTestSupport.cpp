/*
 * Runs the product application once for the whole suite and builds a fresh object tree from
 * Lists.xml for each test. The suite setup registers the probe and view classes, so that the tree
 * can create them by name. While the tree is built the probe subscribes to the lists named in its
 * attribute, and from then on it collects their events as text lines. Teardown goes the other way:
 * tree, pending messages and log per test, then application and data folder for the suite.
 */
#include "UI/Params/Lists/UIListsTestSupport.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CCompiledTreeBuilder.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CNotifyServer.h"
#include "Platform/CWindowSystem.h"
#include "Support/AppDataFolder.h"
#include "Support/ProductApplication.h"
#include "UI/CWindowClass.h"
#include "UI/Params/CDynListValueList.h"
#include "uiListsTestResources.h"

namespace zul::uilists_test {

namespace {

// Made before the application starts and released after it has stopped, so the folder is there for
// the application's whole life.
std::unique_ptr<test::AppDataFolder> g_folder;

// Success reads as an empty text, so comparing with "" both checks the call and prints the error's
// text when it fails.
std::string firstLine(CError* error)
{
    CString line;
    CError::extractText(error, line, false);
    return text(line);
}

} // namespace

std::unique_ptr<CApplicationHolder> UIListsTest::s_holder;

std::vector<std::string> strings(const CStringList& list)
{
    std::vector<std::string> result;
    for (int i = 0; i < list.count(); ++i)
        result.push_back(text(*list[i]));
    return result;
}

void CListProbe::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CListProbe, "on-event", onEvent);
}

CError* CListProbe::init()
{
    if (CError* error = CObject::init())
        return error;
    CStringList senders;
    getAttrString(CString("listen")).split(senders, ' ', true);
    for (int i = 0; i < senders.count(); ++i) {
        // Each name is subscribed to all three events, so two names in the attribute make six
        // subscriptions with one handler.
        for (const char* event : {"values-changed", "value-list-ready", "dynamic-list-updated"})
            listenObject(senders[i]->trim(), CString(event), CString("on-event"));
    }
    return nullptr;
}

CError* CListProbe::onEvent(CAttrMap& attrs)
{
    const CString* sender = attrs.findValue(CString("sender"))->readString();
    const CString* event = attrs.findValue(CString("event-name"))->readString();
    events.push_back(text(*sender) + " " + text(*event));
    return nullptr;
}

std::vector<std::string> CListProbe::eventsOf(const std::string& sender) const
{
    std::vector<std::string> result;
    for (const std::string& event : events) {
        // The blank is part of the comparison, so asking for "ui.low" does not also return the
        // events of "ui.low-high". The cut then starts behind that blank and leaves the event name
        // alone.
        if (event.compare(0, sender.size() + 1, sender + " ") == 0)
            result.push_back(event.substr(sender.size() + 1));
    }
    return result;
}

void CListView::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_HANDLER(info, CListView, "item-list-updated", onItemListUpdated);
}

CError* CListView::onItemListUpdated()
{
    ++updates;
    return nullptr;
}

CError* CListView::bindList(bool listening)
{
    // Without listening the event name is passed empty; the list is still resolved into the same
    // member.
    return CDynListValueList::resolveList(*this, list, CString("item-list"),
                                          listening ? CString("item-list-updated") : CString());
}

void UIListsTest::SetUpTestSuite()
{
    g_folder = std::make_unique<test::AppDataFolder>("ui-lists-");
    s_holder = test::startProductApplication(uiListsTestResources);
    ASSERT_EQ(firstLine(s_holder->takeError()), "");
    static const CCreatorRecord table[] = {
        ZUL_CREATOR("test:list-probe", CListProbe),
        ZUL_CREATOR("test:list-view", CListView),
        ZUL_CREATOR_TABLE_END,
    };
    // Has to come before the first SetUp, which expects to find a CListProbe in the tree it
    // builds.
    ASSERT_EQ(firstLine(CCreatorRegistry::registerTable(table)), "");
    ASSERT_EQ(firstLine(CWindowClass::instance().init(CString("Test UI Lists "))), "");
}

void UIListsTest::TearDownTestSuite()
{
    test::stopProductApplication(s_holder);
    g_folder.reset();
}

void UIListsTest::SetUp()
{
    log = std::make_unique<test::LogLines>();
    root = new CObject;
    root->makeRoot();
    // Set before the tree is built, because the probe subscribes in its init and the first events
    // of the lists are to be recorded.
    root->setNotifyServer(new CNotifyServer);
    ASSERT_EQ(firstLine(CCompiledTreeBuilder::createFromResource(*root, CString("Lists.xml"), false)), "");
    probe = dynamic_cast<CListProbe*>(root->findObject(CString("ui.probe")));
    ASSERT_NE(probe, nullptr);
}

void UIListsTest::TearDown()
{
    // SetUp can fail early, but the root made so far still has to be destroyed. Messages left over
    // are then handled while the log still exists.
    if (root)
        root->destroyTree();
    root = nullptr;
    CWindowSystem::pumpMessages();
    log.reset();
}

CValueList* UIListsTest::valueList(const char* name)
{
    auto* list = dynamic_cast<CValueList*>(root->findObject(CString((std::string("ui.") + name).c_str())));
    EXPECT_NE(list, nullptr) << name;
    return list;
}

CListView* UIListsTest::view(const char* name)
{
    auto* found = dynamic_cast<CListView*>(root->findObject(CString((std::string("ui.") + name).c_str())));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

std::vector<std::string> UIListsTest::fetch(CDynList& list, int32_t listId)
{
    CStringList out;
    // The last argument asks for the long form of the texts.
    EXPECT_EQ(firstLine(list.requestListItems(listId, out, false)), "");
    return strings(out);
}

} // namespace zul::uilists_test
