#pragma once

#include "Core/CDataBlock.h"
#include "Core/CObject.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>

namespace zul {

class CAudioInterfaceBase;
class CAudioInterfaceHostCalls;
class CAudioInterfaceMessage;
class CAudioParamRegistry;
class CError;
class CInputStream;

// The audio-side transport of an instance's editor protocol: it carries out
// every client message, one at a time under its dispatch lock, on the base
// object, and declares how the base's messages reach the clients (a host
// layer's subclass delivers them).
//
// Every message names its sender, the id that the subclass gave the sending
// client. Ids in a message that belong to another client (a client id, or
// the upper half of a transaction, listener or subscription id) are treated
// as unknown: a client can neither act on another client's objects nor have
// answers sent to another client.
class CAudioInterfaceBaseConnector : public CObject {
public:
    CAudioInterfaceBaseConnector() = default;

    // Under the dispatch lock, so a message being carried out never sees its
    // base go. Null detaches: every later message fails.
    void setBase(CAudioInterfaceBase* base);
    CAudioInterfaceBase* base();
    // A client went for good: the base lets go of what it kept for it. On
    // the client's thread, under the dispatch lock.
    void removeClient(int32_t clientId);

    // Delivers one base message to a client, or to every client for -1; an
    // unknown client id drops it. The block may be taken over. Any thread,
    // never under the dispatch lock's protection alone.
    virtual void sendBaseData(int32_t clientId, CDataBlock& message) = 0;
    // Reads and carries out one client message; null on success. Calls to
    // the host that it gives rise to are made after the dispatch lock is
    // released.
    virtual CError* processClientData(CInputStream& stream, int32_t senderClientId);

    // The registry of a registry listener of the sender, from a u32 listener
    // id read from the stream or given: "No param registry object '%1'
    // found." for an id of no listener, of a listener without registry, or
    // of another client.
    CError* getRegistry(CInputStream& stream, int32_t senderClientId, uint32_t& listenerId,
                        CAudioParamRegistry*& registry);
    CError* getRegistry(uint32_t listenerId, int32_t senderClientId, CAudioParamRegistry*& registry);

    CCriticalSection& dispatchLock() { return m_dispatchLock; }

private:
    CError* dispatch(CInputStream& stream, uint32_t type, int32_t sender, CAudioInterfaceHostCalls& calls);
    CError* dispatchBase(CAudioInterfaceMessage& message, CInputStream& stream, int32_t sender,
                         CAudioInterfaceHostCalls& calls);
    CError* dispatchRegistry(CAudioInterfaceMessage& message, CInputStream& stream, int32_t sender);
    CError* answerWithRecord(CAudioInterfaceMessage& message, int32_t sender);
    CError* sendAcquired(CAudioInterfaceMessage& message, int32_t sender, bool preset);
    CError* sendVizData(int32_t sender);

    CCriticalSection m_dispatchLock;
    // The answers to the editors' requests for visualisation data, written
    // under the dispatch lock; its storage stays for the next answer.
    CDataBlock m_vizAnswer;
    CAudioInterfaceBase* m_base = nullptr;
};

} // namespace zul
