#pragma once

#include "Core/CStringList.h"
#include "Core/CStringMap.h"
#include "Core/CTarget.h"

namespace zul {

// The owner's subscriptions to the object a listened target resolves to:
// which events to hear under which of the owner's handlers, and what is
// subscribed now. Subscriptions name the object by full name, so dropping
// them needs no pointer to it and is safe after it is gone.
class CTargetSubscription {
public:
    // Adds or replaces the handler for an event of the target.
    void setEvent(const CString& eventName, const CString& handlerName);
    // Withdraws every current subscription of owner.
    void drop(CObject* owner);
    // Subscribes owner to every listed event of target, in event-name order.
    void take(CObject* owner, CObject* target);

    const CString& subscribedName() const { return m_subscribedName; }
    const CStringList& subscribedEvents() const { return m_subscribedEvents; }

private:
    CStringMap m_events;            // event of the target -> handler of the owner
    CString m_subscribedName;       // full name of the object subscribed to
    CStringList m_subscribedEvents; // in subscription order
};

// A target whose object the owner listens to: when the resolved object
// changes, the owner's subscriptions move from the old object to the new one.
template <class P> class CTargetListened : public CTarget<P> {
public:
    using T = typename CTarget<P>::T;

    // Owners are still whole when their member targets are destroyed.
    ~CTargetListened() override { m_subscription.drop(this->owner()); }

    // Forgets the resolved object (running the change with null, which drops
    // every subscription) and lists the event; the next resolution subscribes
    // to all listed events again, the new one included.
    // The event is listed first: a change handler that resolves the target
    // again subscribes inside the change, and must find the event there.
    void listenEvent(const CString& eventName, const CString& handlerName)
    {
        m_subscription.setEvent(eventName, handlerName);
        if (this->m_target) {
            this->m_target = nullptr;
            onTargetChange(nullptr);
        }
    }

    const CTargetSubscription& subscription() const { return m_subscription; }

protected:
    // The change event may resolve the target again, inside this call: the
    // subscription follows what is resolved when it returns.
    void onTargetChange(T* newTarget) override
    {
        CTarget<P>::onTargetChange(newTarget);
        m_subscription.drop(this->owner());
        if (this->m_target)
            m_subscription.take(this->owner(), this->m_target);
    }

private:
    CTargetSubscription m_subscription;
};

} // namespace zul
