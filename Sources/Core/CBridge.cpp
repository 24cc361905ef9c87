#include "Core/CBridge.h"

#include "Core/CBridgeBase.h"

namespace zul {

// Lock order: this bridge, then the bucket of the base concerned, then that
// base. A base found alive under its bucket lock cannot finish dying before
// the lock is released, so it may be used until then.
void CBridge::leaveBase()
{
    if (CBridgeBase* old = base()) {
        CCriticalSection::CLock bucket(CBridgeBase::bucketLock(old));
        if (CBridgeBase::isAliveLocked(old))
            old->detachBridge(this, m_channel);
    }
}

void CBridge::attach(CBridgeBase* newBase, const void* key)
{
    CCriticalSection::CLock hold(m_lock);
    leaveBase();
    m_base.store(newBase, std::memory_order_relaxed);
    if (!newBase)
        return;
    CCriticalSection::CLock bucket(CBridgeBase::bucketLock(newBase));
    if (!CBridgeBase::isAliveLocked(newBase))
        return;
    m_channel = newBase->getBridgeChannel(key);
    newBase->attachBridge(this, m_channel);
}

CBridge::~CBridge()
{
    CCriticalSection::CLock hold(m_lock);
    leaveBase();
    m_base.store(nullptr, std::memory_order_relaxed);
}

} // namespace zul
