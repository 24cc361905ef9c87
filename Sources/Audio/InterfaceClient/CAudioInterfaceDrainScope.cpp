#include "Audio/InterfaceClient/CAudioInterfaceDrainScope.h"

#include "Audio/InterfaceClient/CAudioInterfaceClientConnector.h"
#include "Audio/InterfaceClient/CAudioInterfaceClientQueue.h"
#include "Core/CError.h"

namespace zul {

namespace {

// A thread has few editors; a fixed table keeps the scopes from taking
// memory on every message.
constexpr int kMaxKept = 16;

struct KeptDrain {
    CAudioInterfaceClientConnector* connector;
    // Referenced while kept: it tells whether the connector is still there.
    CAudioInterfaceClientQueue* queue;
};

struct ThreadScopes {
    int depth = 0;
    int count = 0;
    KeptDrain kept[kMaxKept];
};

thread_local ThreadScopes t_scopes;

} // namespace

CAudioInterfaceDrainScope::CAudioInterfaceDrainScope()
{
    ++t_scopes.depth;
}

// The table is taken whole before the drains run: a handler's own sends open
// scopes of their own, which drain what they keep themselves.
CAudioInterfaceDrainScope::~CAudioInterfaceDrainScope()
{
    if (--t_scopes.depth > 0 || t_scopes.count == 0)
        return;
    KeptDrain drains[kMaxKept];
    const int count = t_scopes.count;
    for (int i = 0; i < count; ++i)
        drains[i] = t_scopes.kept[i];
    t_scopes.count = 0;
    for (int i = 0; i < count; ++i) {
        if (drains[i].queue->isConnected())
            CError::logAndDelete(drains[i].connector->onProcessBaseData());
        drains[i].queue->release();
    }
}

bool CAudioInterfaceDrainScope::keep(CAudioInterfaceClientConnector& connector, CAudioInterfaceClientQueue& queue)
{
    if (t_scopes.depth == 0)
        return false;
    for (int i = 0; i < t_scopes.count; ++i)
        if (t_scopes.kept[i].queue == &queue)
            return true;
    if (t_scopes.count == kMaxKept)
        return false;
    queue.addRef();
    t_scopes.kept[t_scopes.count++] = {&connector, &queue};
    return true;
}

} // namespace zul
