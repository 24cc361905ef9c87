/*
 * Keeps one owner's event subscriptions to one named object: setEvent fills the wanted list, take
 * subscribes to it, and drop withdraws what take recorded. Only one name is held, so drop must run
 * before the next take.
 */
#include "Core/CTargetListened.h"

#include "Core/CError.h"

namespace zul {

void CTargetSubscription::setEvent(const CString& eventName, const CString& handlerName)
{
    m_events.set(eventName, handlerName);
}

void CTargetSubscription::drop(CObject* owner)
{
    if (owner) {
        for (int i = 0; i < m_subscribedEvents.count(); ++i)
            owner->unlistenObject(m_subscribedName, *m_subscribedEvents[i]);
    }
    m_subscribedName = CString();
    m_subscribedEvents.clear();
}

void CTargetSubscription::take(CObject* owner, CObject* target)
{
    if (!owner)
        return;
    m_subscribedName = target->fullName();
    for (auto entry = m_events.begin(); entry; ++entry) {
        owner->listenObject(m_subscribedName, entry.key(), entry.value());
        // Objects that publish their view area only do so once asked.
        if (entry.key() == "view-area-update")
            CError::logAndDelete(target->runEvent(CString("request-view-area-updates")));
        // Recorded separately from m_events, which setEvent may extend before drop runs.
        m_subscribedEvents.add(entry.key());
    }
}

} // namespace zul
