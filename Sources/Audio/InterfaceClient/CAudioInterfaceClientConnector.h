#pragma once

#include "Core/CObject.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zul {

class CAudioInterfaceClient;
class CAudioInterfaceClientQueue;
class CDataBlock;

// The editor's end of an instance's message transport. Client messages go
// to the audio side synchronously (sendClientData, the host form's job);
// base messages arrive on any thread, are queued and are drained on the
// thread that owns the editor's tree: at once when they arrive on that thread
// (answers to a message the editor is sending), otherwise when the event that
// the first message of a batch posts through the editor's event bridge comes
// in.
class CAudioInterfaceClientConnector : public CObject {
public:
    CAudioInterfaceClientConnector();
    ~CAudioInterfaceClientConnector() override;

    static void declareMembers(CClassInfo* info);

    // Subscribes the drain to the connector's own event.
    CError* init() override;

    // Any thread: queues the message (its bytes are taken over, the block
    // left empty) and drains at once when called on the editor's thread.
    void queueBaseData(CDataBlock& message);
    // The queueing part alone, for callers that must drain outside their own
    // locks: true when the caller, on the editor's thread, has to run
    // onProcessBaseData itself.
    bool appendBaseData(CDataBlock& message);

    // The drain, handler of "process-base-data". Runs every pending message
    // through the client. A handler may tear the editor's tree down: the drain
    // then stops and nothing of this object is touched afterwards.
    CError* onProcessBaseData();

    // Delivers one client message; true when the audio side handled it
    // without error.
    virtual bool sendClientData(CDataBlock& message) = 0;

    int32_t clientId() const { return m_clientId; }
    void setClientId(int32_t id) { m_clientId = id; }
    // The client attaches and detaches on the editor's thread under the
    // client lock.
    CCriticalSection& clientLock();
    CAudioInterfaceClient* client() const;
    void setClient(CAudioInterfaceClient* client);
    int pendingCount();

private:
    // True when this thread owns the editor's tree; false also without an
    // event bridge above the connector (nothing can be drained then).
    bool isOnEditorThread() const;
    void raiseDrainEvent();

    int32_t m_clientId = -1;
    CAudioInterfaceClientQueue* m_queue;
};

} // namespace zul
