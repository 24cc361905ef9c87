#pragma once

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/CStringList.h"
#include "UI/Views/CWindowCloserBase.h"

#include <cstdint>

namespace zul {

// One close request: the root views to ask, in the order they were added,
// each with whether it has answered and whether that answer allowed the
// close, and the object that performs the close once all of them have.
struct CWindowCloseQueue {
    int32_t id = 0;
    CStringList windows;
    CArray<bool> answered;
    CArray<bool> allowed;
    CString target;
};

// Tag ui:window-closer, the child "window-closer" of the window shared data:
// a window is closed only after the root view of every window that goes
// with it has agreed. Each root view gets "pre-close-window" with the queue
// id and the closer's full name and answers, at once or later, with
// "confirm-close-window" or "deny-close-window"; when every window has
// confirmed, the target gets "perform-close-window". A denial ends the
// queue and closes nothing. Answers run nested inside the question, so a
// queue is always looked up again by id after an event.
class CWindowCloser : public CWindowCloserBase {
public:
    static void declareMembers(CClassInfo* info);

    // A new, empty queue for target (a full name); ids count from 1 and are
    // never reused.
    int32_t createQueue(const CString& target) override;
    // Adds a root view by full name; one already in the queue is asked once.
    void addQueueWindow(int32_t queueId, const CString& window) override;
    // Asks every root view of the queue; a queue without windows completes
    // here.
    CError* startQueue(int32_t queueId) override;

    virtual CError* onConfirmCloseWindow(CAttrMap& attrs);
    virtual CError* onDenyCloseWindow(CAttrMap& attrs);

    bool hasQueue(int32_t queueId) const { return m_queues.contains(queueId); }
    int openQueueCount() const { return m_queues.count(); }

private:
    CWindowCloseQueue* queue(int32_t queueId) const;
    // Asks window i of the queue; false when the queue is over (ended by an
    // answer inside the event, or by the failure of the event).
    bool askWindow(int32_t queueId, int i, CError*& error);
    void setWindowAnswer(int32_t queueId, const CString& window, bool allowed);
    bool isQueueDenied(int32_t queueId) const;
    CError* checkQueue(int32_t queueId);

    int32_t m_nextQueueId = 1;
    CMap<int32_t, CWindowCloseQueue> m_queues;
};

} // namespace zul
