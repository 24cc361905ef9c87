#pragma once

namespace zul {

// Told by the notify server when the first listener of a watched sender's
// event arrives and when the last one leaves, so that a source of events
// (a timer) can work only while someone listens.
class CListenerWatcher {
public:
    virtual void onListenersPresent(bool present) = 0;

protected:
    ~CListenerWatcher() = default;
};

} // namespace zul
