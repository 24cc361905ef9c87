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
// thread that owns the editor's tree: what comes during a call into the audio
// side on that thread (the editor's own message, a host's call) as the call
// returns, once the audio side has released its locks
// (CAudioInterfaceDrainScope), anything else when the event that the first
// message of a batch posts through the editor's event bridge comes in. So the
// editor's handlers never run under a lock of the audio side.
class CAudioInterfaceClientConnector : public CObject {
public:
    CAudioInterfaceClientConnector();
    ~CAudioInterfaceClientConnector() override;

    static void declareMembers(CClassInfo* info);

    // Subscribes the drain to the connector's own event.
    CError* init() override;

    // Any thread, as the audio side sends, under its own locks: queues the
    // message (its bytes are taken over, the block left empty) and sees to
    // its drain, which never runs inside this call: on the editor's thread
    // as the call into the audio side returns, elsewhere (and on the editor's
    // thread outside such a call) through the connector's posted event.
    void queueFromAudioSide(CDataBlock& message);
    // Any thread: queues the message and drains at once when called on the
    // editor's thread, for callers that hold no lock a handler could take.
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
    // Posts the connector's event, also on the editor's thread.
    void raiseDrainEvent();

    int32_t m_clientId = -1;
    CAudioInterfaceClientQueue* m_queue;
};

} // namespace zul
