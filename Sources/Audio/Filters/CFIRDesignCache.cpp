#include "Audio/Filters/CFIRDesignCache.h"

namespace zul {

CFIRDesignCache::CFIRDesignCache(int32_t maxBases, uint64_t maxBytes) : m_maxBases(maxBases), m_maxBytes(maxBytes) {}

CFIRDesignCache::~CFIRDesignCache()
{
    while (CFIRDesignBasis* basis = m_head) {
        m_head = basis->next;
        basis->next = nullptr;
        basis->dropRef();
    }
}

CFIRDesignCache& CFIRDesignCache::shared()
{
    static CFIRDesignCache cache;
    return cache;
}

CFIRDesignBasis* CFIRDesignCache::acquire(const CFIRDesignKey& key)
{
    if (!key.isValid())
        return nullptr;
    MissObserver observer;
    void* observerContext;
    {
        CCriticalSection::CLock lock(m_lock);
        if (CFIRDesignBasis* found = findAndTouch(key))
            return found;
        observer = m_observer;
        observerContext = m_observerContext;
    }
    if (observer)
        observer(observerContext, key);
    CFIRDesignBasis* made = CFIRDesignBasis::create(key);
    if (!made)
        return nullptr;
    CFIRDesignBasis* result = made;
    CFIRDesignBasis* evicted = nullptr;
    {
        CCriticalSection::CLock lock(m_lock);
        if (CFIRDesignBasis* found = findAndTouch(key)) {
            result = found;
        } else {
            made->addRef(); // the list's reference
            insertFront(made);
            made = nullptr;
            evicted = takeOverflow();
        }
    }
    // Freeing, which may give back tens of megabytes, happens outside the lock.
    CFIRDesignBasis::release(made);
    while (evicted) {
        CFIRDesignBasis* next = evicted->next;
        evicted->next = nullptr;
        evicted->dropRef();
        evicted = next;
    }
    return result;
}

CFIRDesignBasis* CFIRDesignCache::findAndTouch(const CFIRDesignKey& key)
{
    CFIRDesignBasis* before = nullptr;
    for (CFIRDesignBasis* basis = m_head; basis; before = basis, basis = basis->next) {
        if (!(basis->key() == key))
            continue;
        if (before) {
            before->next = basis->next;
            basis->next = m_head;
            m_head = basis;
        }
        basis->addRef();
        return basis;
    }
    return nullptr;
}

void CFIRDesignCache::insertFront(CFIRDesignBasis* basis)
{
    basis->next = m_head;
    m_head = basis;
    ++m_count;
    m_bytes += basis->byteSize();
}

// Unlinks least recently used bases while the list is over its bounds; the
// newest basis stays even when it alone is over the byte bound. Returns the
// unlinked ones as a list.
CFIRDesignBasis* CFIRDesignCache::takeOverflow()
{
    CFIRDesignBasis* taken = nullptr;
    while (m_count > 1 && (m_count > m_maxBases || m_bytes > m_maxBytes)) {
        CFIRDesignBasis* before = m_head;
        while (before->next->next)
            before = before->next;
        CFIRDesignBasis* last = before->next;
        before->next = nullptr;
        --m_count;
        m_bytes -= last->byteSize();
        last->next = taken;
        taken = last;
    }
    return taken;
}

int32_t CFIRDesignCache::count()
{
    CCriticalSection::CLock lock(m_lock);
    return m_count;
}

uint64_t CFIRDesignCache::bytes()
{
    CCriticalSection::CLock lock(m_lock);
    return m_bytes;
}

void CFIRDesignCache::setMissObserver(MissObserver observer, void* context)
{
    CCriticalSection::CLock lock(m_lock);
    m_observer = observer;
    m_observerContext = context;
}

bool CFIRDesignCache::isLockFree()
{
    if (!m_lock.tryEnter())
        return false;
    m_lock.leave();
    return true;
}

} // namespace zul
