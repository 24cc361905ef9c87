#pragma once

namespace zul {

class CAudioInterfaceClientConnector;
class CAudioInterfaceClientQueue;

// A call into the audio side made on the calling thread by an editor (one of
// its messages) or by the host (a dispatcher or parameter call), open while
// it runs. The audio side sends to the editors under its own locks, and an
// editor's handlers may take any lock, so what it sends to an editor of this
// thread meanwhile is drained only when the thread's outermost call ends,
// every lock of the audio side released: the editor still hears of it before
// the call returns.
class CAudioInterfaceDrainScope {
public:
    CAudioInterfaceDrainScope();
    // The outermost scope drains the connectors it kept, each once, in the
    // order they were kept. A drain may tear an editor's tree down.
    ~CAudioInterfaceDrainScope();
    CAudioInterfaceDrainScope(const CAudioInterfaceDrainScope&) = delete;
    CAudioInterfaceDrainScope& operator=(const CAudioInterfaceDrainScope&) = delete;

    // Keeps the connector, which lives on this thread, for the drain at the
    // end of the thread's outermost scope; false when no scope is open or it
    // cannot keep more (the caller then posts the drain).
    static bool keep(CAudioInterfaceClientConnector& connector, CAudioInterfaceClientQueue& queue);

private:
    // False when the thread found no room in the table.
    bool m_open = false;
};

} // namespace zul
