/*
 * Event tests run on the pieces here. Probe handlers append each call to one process-wide list and
 * then run their own action, EventTree builds a fresh root with a notify server and an event
 * bridge for each test, and pumpUntil drives the calling thread's message loop until a condition
 * holds. Registration has to come before the bridge is added, because the bridge is created by its
 * tag. LogCapture receives log lines through a static observer for as long as it lives.
 */
#include "Core/Events/EventsTestSupport.h"

#include "Core/CCreatorRegistry.h"
#include "Core/CTimerClass.h"
#include "UI/CWindowClass.h"

namespace zul::events_test {

std::string text(const CString& string)
{
    std::string result;
    for (int i = 0; i < string.length(); ++i)
        result += static_cast<char>(string.at(i));
    return result;
}

std::string attrText(CAttrMap& attrs, const char* name)
{
    CAttrValue* value = attrs.findValue(CString(name));
    const CString* string = value ? value->readString() : nullptr;
    return string ? text(*string) : std::string();
}

std::string firstLine(CError* error)
{
    CString line;
    return CError::extractText(error, line, false) ? text(line.trim()) : std::string();
}

void CProbe::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CProbe, "on-ping", onPing);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CProbe, "on-other", onOther);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CProbe, "on-tick", onTick);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CProbe, "on-change", onChange);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CProbe, "request-view-area-updates", onRequestViewAreaUpdates);
}

std::vector<Call>& CProbe::calls()
{
    static std::vector<Call> all;
    return all;
}

CError* CProbe::record(const char* handler, CAttrMap& attrs)
{
    int32_t listenerId = -2;
    if (CAttrValue* id = attrs.findValue(CString("listener-id")))
        id->readInt(listenerId);
    // Recorded before the action runs, because the action may destroy this probe or fail; the name
    // is read while the object still exists.
    calls().push_back(
        {text(fullName()), handler, attrText(attrs, "sender"), CSystemClock::currentThreadId(), listenerId});
    return action ? action(attrs) : nullptr;
}

void registerTestClasses()
{
    static bool done = false;
    if (done)
        return;
    // Set before the assertions: a failing ASSERT_EQ only leaves this function, so a failure is
    // reported once and later calls return at once.
    done = true;
    static const CCreatorRecord table[] = {
        ZUL_CREATOR("core:timer", CTimer),
        ZUL_CREATOR("test:probe", CProbe),
        ZUL_CREATOR("ui:ui-event-bridge", CStdEventBridge),
        ZUL_CREATOR_TABLE_END,
    };
    ASSERT_EQ(firstLine(CCreatorRegistry::registerTable(table)), "");
    CString prefix("Test Events ");
    ASSERT_EQ(firstLine(CTimerClass::instance().init(prefix)), "");
    ASSERT_EQ(firstLine(CWindowClass::instance().init(prefix)), "");
}

bool pumpUntil(const std::function<bool()>& done, uint32_t milliseconds)
{
    uint32_t start = CSystemClock::tickCount();
    for (;;) {
        // Pumping comes before the first check, so even a limit of 0 handles the messages already
        // waiting.
        CWindowSystem::pumpMessages();
        if (done())
            return true;
        // Unsigned subtraction survives a wrap of the counter: from 0xFFFFFFF0 to 0x10 gives 32.
        uint32_t spent = CSystemClock::tickCount() - start;
        if (spent >= milliseconds)
            return false;
        // Waits 50 ms at most, so done() is checked again even when no message arrives; with 4980
        // of 5000 ms spent it waits 20.
        CWindowSystem::waitForMessages(milliseconds - spent < 50 ? milliseconds - spent : 50);
    }
}

namespace {

void observe(const CString& line, void* context)
{
    static_cast<LogCapture*>(context)->lines.push_back(text(line));
}

} // namespace

LogCapture::LogCapture()
{
    CLog::setObserver(&observe, this);
}

LogCapture::~LogCapture()
{
    CLog::setObserver(nullptr, nullptr);
}

bool LogCapture::contains(const std::string& line) const
{
    for (const std::string& written : lines)
        if (written == line)
            return true;
    return false;
}

void EventTree::SetUp()
{
    registerTestClasses();
    // The list is static and outlives each test, so calls of the previous test would otherwise be
    // counted here.
    CProbe::calls().clear();
    root = new CObject;
    root->makeRoot();
    root->setNotifyServer(new CNotifyServer);
    ui = add<CStdEventBridge>(root, "ui:ui-event-bridge", "ui");
    ASSERT_NE(ui, nullptr);
}

void EventTree::TearDown()
{
    root->destroyTree();
    // Whatever the tree left queued goes with its windows.
    CWindowSystem::pumpMessages();
}

std::vector<std::string> EventTree::probesCalled()
{
    std::vector<std::string> names;
    for (const Call& call : CProbe::calls())
        names.push_back(call.probe);
    return names;
}

} // namespace zul::events_test
