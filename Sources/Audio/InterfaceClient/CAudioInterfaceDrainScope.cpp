#include "Audio/InterfaceClient/CAudioInterfaceDrainScope.h"

#include "Audio/InterfaceClient/CAudioInterfaceClientConnector.h"
#include "Audio/InterfaceClient/CAudioInterfaceClientQueue.h"
#include "Core/CError.h"
#include "Platform/CCriticalSection.h"
#include "Platform/CSystemClock.h"

#include <cstdint>

namespace zul {

namespace {

// A thread has few editors; a fixed table keeps the scopes from taking
// memory on every message.
constexpr int kMaxKept = 16;
// Threads with a call open at once: the host's, its audio threads' and the
// editors'. A thread that finds no room opens no scope, and what is sent to
// its editors meanwhile is posted to them, as outside any call.
constexpr int kMaxThreads = 32;

struct KeptDrain {
    CAudioInterfaceClientConnector* connector;
    // Referenced while kept: it tells whether the connector is still there.
    CAudioInterfaceClientQueue* queue;
};

// The calls open on one thread. The table is the library's own, not a
// thread-local: a thread-local takes a slot of the process that an unloaded
// library never gives back.
struct ThreadScopes {
    uint32_t thread;
    int depth;
    int count;
    KeptDrain kept[kMaxKept];
};

CCriticalSection& tableLock()
{
    static CCriticalSection lock;
    return lock;
}

ThreadScopes g_threads[kMaxThreads];

// The calling thread's entry, or null; under the table's lock.
ThreadScopes* findThread(uint32_t thread)
{
    for (ThreadScopes& entry : g_threads)
        if (entry.depth > 0 && entry.thread == thread)
            return &entry;
    return nullptr;
}

ThreadScopes* openThread(uint32_t thread)
{
    if (ThreadScopes* entry = findThread(thread))
        return entry;
    for (ThreadScopes& entry : g_threads)
        if (entry.depth == 0) {
            entry.thread = thread;
            entry.count = 0;
            return &entry;
        }
    return nullptr;
}

} // namespace

CAudioInterfaceDrainScope::CAudioInterfaceDrainScope()
{
    CCriticalSection::CLock hold(tableLock());
    if (ThreadScopes* entry = openThread(CSystemClock::currentThreadId())) {
        ++entry->depth;
        m_open = true;
    }
}

// The table is taken whole and the thread's entry given back before the
// drains run: a handler's own sends open scopes of their own, which drain
// what they keep themselves.
CAudioInterfaceDrainScope::~CAudioInterfaceDrainScope()
{
    if (!m_open)
        return;
    KeptDrain drains[kMaxKept];
    int count = 0;
    {
        CCriticalSection::CLock hold(tableLock());
        ThreadScopes* entry = findThread(CSystemClock::currentThreadId());
        if (!entry || --entry->depth > 0)
            return;
        count = entry->count;
        for (int i = 0; i < count; ++i)
            drains[i] = entry->kept[i];
        entry->count = 0;
    }
    for (int i = 0; i < count; ++i) {
        if (drains[i].queue->isConnected())
            CError::logAndDelete(drains[i].connector->onProcessBaseData());
        drains[i].queue->release();
    }
}

bool CAudioInterfaceDrainScope::keep(CAudioInterfaceClientConnector& connector, CAudioInterfaceClientQueue& queue)
{
    CCriticalSection::CLock hold(tableLock());
    ThreadScopes* entry = findThread(CSystemClock::currentThreadId());
    if (!entry)
        return false;
    for (int i = 0; i < entry->count; ++i)
        if (entry->kept[i].queue == &queue)
            return true;
    if (entry->count == kMaxKept)
        return false;
    queue.addRef();
    entry->kept[entry->count++] = {&connector, &queue};
    return true;
}

} // namespace zul
