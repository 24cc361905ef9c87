#pragma once

// Trees of probes below event bridges, the message loop of the test thread
// and a log capture, shared by the event, timer and target tests.

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CStdEventBridge.h"
#include "Core/CTimer.h"
#include "Platform/CSystemClock.h"
#include "Platform/CWindowSystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zul::events_test {

std::string text(const CString& string);
// The string value of an attribute ("" when absent or not text).
std::string attrText(CAttrMap& attrs, const char* name);
// The first line of a report, freeing it; "" for null.
std::string firstLine(CError* error);

// One handler call as a probe saw it.
struct Call {
    std::string probe;   // the probe's full name
    std::string handler; // which of its handlers ran
    std::string sender;  // "sender" of the map
    uint32_t thread;
    int32_t listenerId; // "listener-id" of the map, -2 when absent
};

// An object with message handlers that record their calls and then run a
// per-object action (which may unsubscribe, destroy, raise or fail).
class CProbe : public CObject {
public:
    static void declareMembers(CClassInfo* info);

    CError* onPing(CAttrMap& attrs) { return record("on-ping", attrs); }
    CError* onOther(CAttrMap& attrs) { return record("on-other", attrs); }
    CError* onTick(CAttrMap& attrs) { return record("on-tick", attrs); }
    CError* onChange(CAttrMap& attrs) { return record("on-change", attrs); }
    CError* onRequestViewAreaUpdates(CAttrMap& attrs) { return record("request-view-area-updates", attrs); }

    std::function<CError*(CAttrMap&)> action;

    // Every call of every probe, in order; cleared by the fixture.
    static std::vector<Call>& calls();

private:
    CError* record(const char* handler, CAttrMap& attrs);
};

// The event the tests send most; probes hear it with "on-ping".
inline const CString kPing("ping");

// Tags and window classes for the tests, registered once per process.
void registerTestClasses();

// Runs the calling thread's message loop until done() or the time is up.
bool pumpUntil(const std::function<bool()>& done, uint32_t milliseconds = 5000);

// The lines written to the log while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines;
    bool contains(const std::string& line) const;
};

// A root with its own notify server, an event bridge "ui" below it and helpers
// to add and find objects.
class EventTree : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    template <class T = CProbe> T* add(CObject* parent, const char* tag, const char* name)
    {
        CObject* child = nullptr;
        CError* error = parent->addChild(child, CString(tag), CString(name), false);
        EXPECT_EQ(firstLine(error), "");
        return dynamic_cast<T*>(child);
    }
    CProbe* probe(const char* name, CObject* parent = nullptr)
    {
        return add<CProbe>(parent ? parent : ui, "test:probe", name);
    }
    // Subscribes listener's handler to an event of sender.
    static void listen(CObject* listener, CObject* sender, const char* event, const char* handler)
    {
        listener->listenObject(sender->fullName(), CString(event), CString(handler));
    }
    static std::vector<std::string> probesCalled();

    CObject* root = nullptr;
    CStdEventBridge* ui = nullptr;
};

} // namespace zul::events_test
